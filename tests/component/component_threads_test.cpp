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
#include <vector>

#include "component/entry_points.h"
#include "component_fixture.h"
#include "util/thread.h"
#include "vex/trace.h"

namespace {

using OverlappingCalls = ComponentApiTest;

// Runs body on a thread of its own; a body that has not returned after 20 s ends the
// program with `what` on standard output (standard error may be captured), since a hang
// would otherwise stop the whole run.
template <typename Body>
void EndsOrExit(const char* what, Body&& body) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        body();
        done = true;
    });
    for (int i = 0; i < 20000 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!done) {
        std::printf("%s\n", what);
        std::fflush(stdout);
        std::_Exit(1);
    }
    worker.join();
}

// The device a command names in its answer, or "" for an answer that is not XML.
std::string DeviceOf(const std::string& answer) {
    try {
        return Parse(answer).GetAttributeValue("device");
    } catch (...) {
        return "";
    }
}

TEST_F(OverlappingCalls, ACancelReachesTheRunningTest) {
    InitializeWithDevice();
    ScriptedTest::waiting.store(false);
    std::string runAnswer;
    std::thread runner([&] {
        // Results are copied at once and given back only when both calls are over: the
        // frees then run on this test's thread, which holds none of the runner's.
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

// Each thread copies its answer and then frees one: the free takes the newest answer of
// the calling thread, so no thread frees an answer that another is still copying.
TEST_F(OverlappingCalls, FourThreadsCopyingThenFreeingEachGetTheirOwnAnswers) {
    InitializeWithDevice();
    constexpr int kThreads = 4;
    constexpr int kCommands = 500;
    std::atomic<int> garbled{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCommands; ++i) {
                // An unknown device answers at once with its name in the answer.
                const std::string device = "dev-" + std::to_string(t) + "-" + std::to_string(i);
                const char* answer = api.ExecuteXMLCommand(
                    ("<runTest device=\"" + device + "\" test=\"pass\"/>").c_str());
                const std::string copy = answer;
                api.FreeLastExecuteXMLCommandResult();
                if (DeviceOf(copy) != device)
                    ++garbled;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(garbled.load(), 0);
}

// The rule itself: a thread frees its own newest answer even when another thread's is
// newer; a thread that holds none frees the newest of all. SetCallback's answers alike.
TEST_F(OverlappingCalls, AFreeTakesTheCallingThreadsNewestAnswerElseTheNewest) {
    InitializeWithDevice();
    api.ExecuteXMLCommand("<getDiagVersion/>");
    api.SetCallback(&EventRecorder::Callback);
    const char* theirs = nullptr;
    const char* theirCallbackAnswer = nullptr;
    std::thread([&] {
        theirs = api.ExecuteXMLCommand("<runTest device=\"none\" test=\"pass\"/>");
        theirCallbackAnswer = api.SetCallback(&EventRecorder::Callback);
    }).join();

    api.FreeLastExecuteXMLCommandResult();
    api.FreeLastSetCallbackResult();
    ASSERT_EQ(executeXMLCommandResultStack.size(), 1u);
    EXPECT_EQ(executeXMLCommandResultStack.top(), theirs);
    ASSERT_EQ(setCallbackResultStack.size(), 1u);
    EXPECT_EQ(setCallbackResultStack.top(), theirCallbackAnswer);
    EXPECT_EQ(DeviceOf(theirs), "none");

    // This thread holds none now: the newest of all goes.
    api.FreeLastExecuteXMLCommandResult();
    api.FreeLastSetCallbackResult();
    EXPECT_TRUE(executeXMLCommandResultStack.empty());
    EXPECT_TRUE(setCallbackResultStack.empty());
}

// Every event takes the host a while (an operator console), so two threads' runs keep
// overlapping: there is always a run in progress.
char* SlowHost(const char*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return nullptr;
}

// Once Uninitialize waits, runs from other threads queue behind it: each thread finishes the
// run it had begun (and at most one that began before Uninitialize did), and the next ones
// find the component gone.
TEST_F(OverlappingCalls, RunsAlternatingOnTwoThreadsDoNotPutOffUninitialize) {
    InitializeWithDevice();
    api.RegisterCallback(&SlowHost);
    constexpr int kMaxRuns = 300;  // bounds the test when Uninitialize is put off
    std::atomic<bool> uninitializing{false};
    std::atomic<int> started{0};
    std::atomic<int> ranAfter{0};
    std::vector<std::thread> hosts;
    // Two tests: a second run of a running test would be answered blocked at once.
    for (const char* test : {"pass", "fail"}) {
        hosts.emplace_back([&, test] {
            const std::string command =
                std::string("<runTest device=\"dev0\" test=\"") + test + "\" retries=\"0\"/>";
            for (int i = 0; i < kMaxRuns; ++i) {
                ++started;
                const std::string state =
                    Parse(api.Execute(command)).GetAttributeValue("currentState");
                if (state.empty())  // the component is gone
                    return;
                EXPECT_NE(state, "blocked");
                if (uninitializing)
                    ++ranAfter;
            }
        });
    }
    while (started < 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    uninitializing = true;
    api.Uninitialize(nullptr);
    for (std::thread& host : hosts)
        host.join();
    EXPECT_FALSE(api.IsInitialized());
    EXPECT_LE(ranAfter.load(), 4);
}

// Sends Uninitialize and Initialize from inside the callback of the first event.
std::atomic<bool> replacedFromCallback{false};
char* ReplaceOnFirstEvent(const char* document) {
    if (!replacedFromCallback.exchange(true)) {
        LoadedComponent().Uninitialize(nullptr);
        LoadedComponent().Initialize("<configuration/>");
    }
    return EventRecorder::Callback(document);
}

// From inside the callback both would wait for the command they interrupt: they return at
// once, do nothing, and the trace says why.
TEST_F(OverlappingCalls, UninitializeFromInsideTheCallbackReturnsDoingNothing) {
    WriteStateWithDevice(statePath);
    api.Initialize(Config(statePath, "1").c_str());
    api.RegisterCallback(&ReplaceOnFirstEvent);
    replacedFromCallback = false;
    std::string runAnswer;
    ::testing::internal::CaptureStderr();
    EndsOrExit("Uninitialize from inside the callback did not return", [&] {
        runAnswer = api.Execute("<runTest device=\"dev0\" test=\"pass\" retries=\"0\"/>");
    });
    const std::string trace = ::testing::internal::GetCapturedStderr();
    EnableDebugOutput(false);
    EXPECT_TRUE(replacedFromCallback.load());
    EXPECT_EQ(Parse(runAnswer).GetAttributeValue("currentState"), "passed") << runAnswer;
    EXPECT_TRUE(api.IsInitialized());
    EXPECT_EQ(Parse(api.Execute("<runTest device=\"dev0\" test=\"pass\"/>"))
                  .GetAttributeValue("currentState"),
              "passed");
    for (const char* entryPoint : {"Uninitialize", "Initialize"})
        EXPECT_NE(trace.find(std::string(entryPoint) +
                             " ignored: called from inside the callback of a command in progress"),
                  std::string::npos)
            << trace;
}

// A concurrent prompt's thread belongs to the command that started it: a command sent from
// inside the callback there passes an Uninitialize that waits for that command.
char* VersionFromInsideThePrompt(const char* document) {
    char* reply = EventRecorder::Callback(document);
    if (std::string(document).rfind("<diagPrompt", 0) == 0) {
        // Uninitialize is called meanwhile and waits for the run.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        LoadedComponent().Execute("<getDiagVersion/>");
    }
    return reply;
}

TEST_F(OverlappingCalls, ACommandFromAPromptThreadsCallbackPassesAWaitingUninitialize) {
    InitializeWithDevice();
    auto* test = static_cast<ScriptedTest*>(pTestComponent->FindDevice("dev0")->FindTest("pass"));
    std::atomic<bool> prompting{false};
    test->SetInteractive(true);
    test->onTry = [&prompting](ScriptedTest& self) {
        std::vector<std::string> options{"Yes", "No"};
        Thread* prompt = self.ConcurrentPromptUser("Lit?", options, "button", "500", "200");
        prompting = true;
        prompt->join();
    };
    EventRecorder::reply = "<reply value=\"0\"/>";
    api.RegisterCallback(&VersionFromInsideThePrompt);
    std::string runAnswer;
    EndsOrExit("a command from a prompt thread waited behind Uninitialize", [&] {
        std::thread run([&] {
            runAnswer = api.Execute("<runTest device=\"dev0\" test=\"pass\" retries=\"0\"/>");
        });
        while (!prompting)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        api.Uninitialize(nullptr);
        run.join();
    });
    EXPECT_EQ(Parse(runAnswer).GetAttributeValue("currentState"), "passed") << runAnswer;
    EXPECT_FALSE(api.IsInitialized());
}

}  // namespace
