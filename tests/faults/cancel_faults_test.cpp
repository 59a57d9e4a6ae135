// A cancel from another host thread before, during and after a run. The run it meets ends
// as cancelled; one it misses is not affected; every call answers.
#include <thread>

#include "fault_host.h"

namespace faults {
namespace {

const char kCancel[] = "<cancelTest device=\"rack0\" test=\"UIDTest\"/>";

// The operator says the LED lit: the run passes unless it was cancelled.
std::deque<std::string> LitAnswers() {
    return {ButtonReply(0), ButtonReply(0), ButtonReply(0)};
}

XmlObject CancelFromAnotherThread(const Session& session) {
    std::string answer;
    std::thread other([&] { answer = session.api.Execute(kCancel); });
    other.join();
    return XmlObject(answer);
}

void ExpectCancelAnswered(const XmlObject& answer) {
    EXPECT_EQ(answer.GetTag(), xmldef::diagOutput);
    EXPECT_EQ(answer.GetAttributeValue(xmldef::type, ""), xmldef::cancelTest);
    EXPECT_EQ(answer.GetAttributeValue(xmldef::status, ""), "Success");
}

class CancelFaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseSimulator();
        Host::Get().Reset(Answer::Scripted, LitAnswers());
        ASSERT_EQ(Devices(session.Identify()).size(), 1u);
    }
    Session session;
};

TEST_F(CancelFaultsTest, CancelBeforeTheRunDoesNotStopIt) {
    ExpectCancelAnswered(CancelFromAnotherThread(session));
    const XmlObject run = session.Run("UIDTest");
    EXPECT_EQ(run.GetAttributeValue(xmldef::currentState, ""), "passed");
}

// The run's only try goes on to its end whatever the operator answers; the run is canceled
// either way, also when the answer would have failed it.
TEST_F(CancelFaultsTest, CancelDuringTheRunEndsItCancelled) {
    const std::deque<std::string> notLit = {ButtonReply(0), ButtonReply(1), ButtonReply(0)};
    for (const std::deque<std::string>& answers : {LitAnswers(), notLit}) {
        Host::Get().Reset(Answer::Scripted, answers);
        XmlObject cancelAnswer;
        bool sent = false;
        // While the run waits for the operator's first answer, another thread cancels it.
        Host::Get().OnPrompt([&] {
            if (sent)
                return;
            sent = true;
            cancelAnswer = CancelFromAnotherThread(session);
        });
        const XmlObject run = session.Run("UIDTest");
        Host::Get().OnPrompt(nullptr);
        ASSERT_TRUE(sent);
        ExpectCancelAnswered(cancelAnswer);
        EXPECT_EQ(run.GetTag(), xmldef::testResult);
        EXPECT_EQ(run.GetAttributeValue(xmldef::currentState, ""), xmldef::canceled);
        EXPECT_EQ(run.FindFirstMatch(xmldef::error), nullptr);
    }
    // The cancel belonged to that run: the next one runs to its end.
    Host::Get().Reset(Answer::Scripted, LitAnswers());
    EXPECT_EQ(session.Run("UIDTest").GetAttributeValue(xmldef::currentState, ""), "passed");
}

TEST_F(CancelFaultsTest, CancelAfterTheRunChangesNothing) {
    EXPECT_EQ(session.Run("UIDTest").GetAttributeValue(xmldef::currentState, ""), "passed");
    ExpectCancelAnswered(CancelFromAnotherThread(session));
    Host::Get().Reset(Answer::Scripted, LitAnswers());
    EXPECT_EQ(session.Run("UIDTest").GetAttributeValue(xmldef::currentState, ""), "passed");
}

}  // namespace
}  // namespace faults
