// A cancel request that arrives on another host thread while a run starts.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "component_host.h"

namespace {

racktest::Session* session = nullptr;
std::string canceledTest;
std::atomic<bool> cancelSent{false};

// On the run's first progress event (state running, 0 %), cancel from a second thread.
void CancelOnStart(const XmlObject& event) {
    if (event.GetTag() != xmldef::diagUpdate || cancelSent.exchange(true))
        return;
    std::thread host(
        [] { session->Execute("<cancelTest device=\"rack0\" test=\"" + canceledTest + "\"/>"); });
    host.join();
}

racktest::RunResult RunCanceled(const std::string& test, const std::string& attributes,
                                const std::vector<std::string>& replies = {}) {
    canceledTest = test;
    cancelSent = false;
    racktest::SetEventHook(&CancelOnStart);
    racktest::RunResult result = session->Run(test, attributes, replies);
    racktest::SetEventHook(nullptr);
    return result;
}

TEST(RackTestCancel, ARunCanceledAsItStartsEndsCanceledWithoutPrompting) {
    racktest::UseRack("");
    racktest::Session live;
    session = &live;
    live.Identify();
    for (const char* test : {"RackLEDTest", "UIDTest", "VerifyUpdateFruTest"}) {
        for (const char* retries : {"retries=\"0\"", "retries=\"1\""}) {
            const racktest::RunResult result = RunCanceled(test, retries, {"0", "0", "0"});
            EXPECT_EQ(result.state, xmldef::canceled) << test << " " << retries;
            EXPECT_TRUE(result.prompts.empty()) << test << " " << retries;
        }
    }
    // The next run starts afresh.
    EXPECT_EQ(live.Run("UIDTest", "retries=\"0\"", {"0", "0", "0"}).state, xmldef::passed);
    session = nullptr;
}

}  // namespace
