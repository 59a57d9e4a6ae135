// Overlapping calls as the host makes them: a cancel (and other commands) on a second
// thread while a test runs inside the first thread's ExecuteXMLCommand, and a command sent
// from inside the callback on its own thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "component/entry_points.h"
#include "component_fixture.h"

namespace {

using OverlappingCalls = ComponentApiTest;

TEST_F(OverlappingCalls, ACancelReachesTheRunningTest) {
    InitializeWithDevice();
    ScriptedTest::waiting.store(false);
    std::string runAnswer;
    std::thread runner([&] {
        // Results are copied at once and given back only when both calls are over: the
        // free function frees the newest result, which may be the other thread's.
        runAnswer = api.ExecuteXMLCommand("<runTest device=\"dev0\" test=\"wait\" retries=\"0\"/>");
    });
    for (int i = 0; i < 2000 && !ScriptedTest::waiting.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(ScriptedTest::waiting.load());

    const std::string version = api.ExecuteXMLCommand("<getDiagVersion/>");
    const std::string cancel = api.ExecuteXMLCommand("<cancelTest device=\"dev0\" test=\"wait\"/>");
    runner.join();
    for (int i = 0; i < 3; ++i)
        api.FreeLastExecuteXMLCommandResult();

    EXPECT_EQ(version, "<diagVersion>8.2.0.3058A</diagVersion>");
    EXPECT_EQ(Parse(cancel).GetAttributeValue("status"), "Success");
    EXPECT_EQ(Parse(runAnswer).GetAttributeValue("currentState"), "canceled");
}

TEST_F(OverlappingCalls, UninitializeWaitsForTheRunningCommand) {
    InitializeWithDevice();
    ScriptedTest::waiting.store(false);
    std::string runAnswer;
    std::thread runner([&] {
        runAnswer = api.ExecuteXMLCommand("<runTest device=\"dev0\" test=\"wait\" retries=\"0\"/>");
    });
    for (int i = 0; i < 2000 && !ScriptedTest::waiting.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        api.ExecuteXMLCommand("<cancelTest device=\"dev0\" test=\"wait\"/>");
    });
    api.Uninitialize(nullptr);  // must not delete the component under the running test
    runner.join();
    canceller.join();
    EXPECT_FALSE(api.IsInitialized());
    EXPECT_FALSE(runAnswer.empty());
    while (!executeXMLCommandResultStack.empty())
        api.FreeLastExecuteXMLCommandResult();
}

// Records, and on the first event sends a catalogue from inside the callback.
std::atomic<bool> nestedSent{false};
std::string nestedAnswer;
char* CatalogueOnFirstEvent(const char* document) {
    char* reply = EventRecorder::Callback(document);
    if (!nestedSent.exchange(true))
        nestedAnswer = LoadedComponent().Execute("<catalog/>");
    return reply;
}

// The nested command is part of the run it interrupts: its "Building Catalog" event comes
// back on the same thread, inside the run's call of the callback, without deadlock.
TEST_F(OverlappingCalls, ACommandSentFromInsideTheCallbackSendsItsEvents) {
    InitializeWithDevice();
    api.RegisterCallback(&CatalogueOnFirstEvent);
    nestedSent = false;
    std::atomic<bool> answered{false};
    std::string runAnswer;
    std::thread host([&] {
        runAnswer = api.Execute("<runTest device=\"dev0\" test=\"pass\" retries=\"0\"/>");
        answered = true;
    });
    for (int i = 0; i < 5000 && !answered; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!answered) {
        std::fprintf(stderr, "an event of a command sent from inside the callback waited\n");
        std::_Exit(1);
    }
    host.join();
    EXPECT_EQ(Parse(runAnswer).GetAttributeValue("currentState"), "passed") << runAnswer;
    EXPECT_EQ(Parse(nestedAnswer).GetTag(), "catResult") << nestedAnswer;
    const auto lines = EventRecorder::EventLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Building Catalog|"), lines.end());
}

}  // namespace
