// The test framework across threads: cancel during a try, concurrent prompts answered later
// and in their command's turn at the callback, and destroying a test whose concurrent prompt
// still waits.
#include <atomic>
#include <chrono>
#include <thread>

#include "framework_fixture.h"
#include "test/prompt.h"
#include "util/thread.h"

namespace {

using std::chrono::milliseconds;

class ThreadedTest : public FrameworkTest {
  protected:
    // Polls the way a test body does; false on time-out.
    static bool WaitUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 5000 && !done(); ++i)
            std::this_thread::sleep_for(milliseconds(1));
        return done();
    }
    FakeDevice device;
};

TEST_F(ThreadedTest, CancelFromAnotherThreadEndsTheRun) {
    ScriptedTest test(&device);
    std::atomic<bool> inTry{false};
    test.outcomes = {Outcome::Fail};
    test.onTry = [&](ScriptedTest& t) {
        inTry = true;
        while (!t.IsCanceled())
            std::this_thread::sleep_for(milliseconds(1));
    };
    std::thread canceller([&] {
        while (!inTry)
            std::this_thread::sleep_for(milliseconds(1));
        test.Cancel();
    });
    XmlObject request = Request({{xmldef::retries, "5"}});
    XmlObject result(test.Run(request));
    canceller.join();
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::canceled);
    EXPECT_EQ(test.Tries(), 1);
}

TEST_F(ThreadedTest, SuperLedPromptAnsweredAfterADelay) {
    ScriptedTest test(&device);
    test.SetInteractive(true);
    host.HoldPrompts();
    host.Reply(ReplyWithValue("3"));
    auto* prompt = static_cast<ConcurrentPrompt*>(test.startSuperLEDPrompt());
    host.WaitForWaitingPrompt();
    EXPECT_EQ(test.GetStatus(), xmldef::waitingForPrompt);
    EXPECT_FALSE(prompt->IsFinished());
    EXPECT_EQ(test.SuperLEDResponseString(prompt), "");  // not answered yet

    std::this_thread::sleep_for(milliseconds(20));
    host.Release();
    ASSERT_TRUE(WaitUntil([&] { return prompt->IsFinished(); }));
    EXPECT_EQ(prompt->GetResult(), 3);
    EXPECT_EQ(test.SuperLEDResponseString(prompt), "Floppy Drive");
    XmlObject sent = host.Documents(xmldef::diagPrompt).back();
    EXPECT_EQ(sent.GetContent(), "Select the device that its LED is blinking");
    EXPECT_EQ(sent.GetObjectCount(), 12u);
}

TEST_F(ThreadedTest, DestroyingATestWaitsForItsWaitingPrompt) {
    auto* test = new ScriptedTest(&device);
    test->SetInteractive(true);
    host.HoldPrompts();
    std::vector<std::string> options{"Yes", "No"};
    Thread* prompt = test->ConcurrentPromptUser("Still there?", options, "button", "500", "200");
    host.WaitForWaitingPrompt();

    std::atomic<bool> released{false};
    std::thread operatorAnswers([&] {
        std::this_thread::sleep_for(milliseconds(50));
        released = true;
        host.Release();
    });
    delete test;  // must wait: the prompt thread still uses the test
    EXPECT_TRUE(released);
    operatorAnswers.join();
    (void)prompt;
}

// A prompt thread calls the host in the turn of the command that started it: that command's
// next event waits for the operator's answer, another command's does not.
TEST_F(ThreadedTest, APromptThreadKeepsItsCommandsTurnAtTheCallback) {
    ScriptedTest test(&device);
    test.SetInteractive(true);
    host.HoldPrompts();
    CallbackGate command(CallbackGate::ForCommand());
    std::vector<std::string> options{"OK"};
    Thread* prompt = test.ConcurrentPromptUser("Q", options, "button", "500", "200");
    host.WaitForWaitingPrompt();

    std::atomic<bool> otherSent{false};
    std::thread otherCommand([&] {
        CallbackGate other(CallbackGate::ForCommand());
        component->WriteEventLog("Other command", "");
        otherSent = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return otherSent.load(); }));

    std::atomic<bool> released{false};
    std::thread operatorAnswers([&] {
        std::this_thread::sleep_for(milliseconds(50));
        released = true;
        host.Release();
    });
    component->WriteEventLog("Same command", "");
    EXPECT_TRUE(released);
    operatorAnswers.join();
    otherCommand.join();
    prompt->join();
}

TEST_F(ThreadedTest, PromptThatFailsEndsUnfinishedAndIdle) {
    ScriptedTest test(&device);  // not interactive: the prompt throws on its thread
    std::vector<std::string> options{"OK"};
    Thread* prompt = test.ConcurrentPromptUser("Q", options, "button", "500", "200");
    ASSERT_TRUE(
        WaitUntil([&] { return prompt->GetManager()->GetState() == ThreadPhoManager::Idle; }));
    prompt->join();
    EXPECT_FALSE(prompt->IsFinished());
    EXPECT_EQ(static_cast<ConcurrentPrompt*>(prompt)->GetResult(), ConcurrentPrompt::kNoAnswer);
}

}  // namespace
