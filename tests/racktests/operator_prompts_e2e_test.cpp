// The operator-guided tests: the prompts they show, the answer positions they rely on, and
// their verdicts; a failing try is retried with the prompts marked as the second try.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component_host.h"

namespace {

using racktest::RunResult;

// Replies in these tests are zero-based positions in the option lists, sent as text. The order
// therefore matters: "0" is Yes and "1" is No, and for the LEDs "1" is the lower one and "2" is
// both.
const std::vector<std::string> kOk = {"OK"};
const std::vector<std::string> kYesNo = {"Yes", "No"};
const std::vector<std::string> kLeds = {"Upper LED", "Lower LED", "Both LEDs"};

// The tests share one session, identified once before the first of them, so each test can run on
// its own or in any order.
class OperatorPrompts : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        racktest::UseRack("");
        session = new racktest::Session;
        session->Identify();
    }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }
    // Static because the suite-wide set-up and tear-down are static and run outside any single
    // test object.
    static racktest::Session* session;
};
racktest::Session* OperatorPrompts::session = nullptr;

// Compares the prompts in the order they were shown. The caller must give one option list per
// text, as options is indexed without a check of its size.
void ExpectPrompts(const RunResult& result, const std::vector<std::string>& texts,
                   const std::vector<std::vector<std::string>>& options) {
    // Stops the helper before the loop could read past the recorded prompts. A failure here leaves
    // this function but not the test that called it.
    ASSERT_EQ(result.prompts.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(result.prompts[i].text, texts[i]);
        EXPECT_EQ(result.prompts[i].options, options[i]) << texts[i];
        EXPECT_EQ(result.prompts[i].type, "button") << texts[i];
    }
}

TEST_F(OperatorPrompts, LedSequencesShowTheirPrompts) {
    // Without LedSelection the test runs the UID sequence. With retries at 0 a failing try is not
    // repeated, so three replies answer the three prompts.
    ExpectPrompts(
        session->Run("RackLEDTest", "retries=\"0\"", {"0", "0", "0"}),
        {"Please press the UID button and visually inspect if the UID LED light turn "
         "ON or OFF.",
         "Did the UID LED light turn ON?", "Please press the UID button and press OK to continue."},
        {kOk, kYesNo, kOk});
    // The last reply, "2", picks "Both LEDs", the answer that passes when the button is up.
    ExpectPrompts(
        session->Run("RackLEDTest", "retries=\"0\" LedSelection=\"PowerZoneUp\"", {"0", "0", "2"}),
        {"Please push the Power Zone button down and press OK to continue.",
         "Please push the Power Zone button up and visually inspect which Power Zone LED "
         "are ON.",
         "Which Power Zone LED is ON?"},
        {kOk, kOk, kLeds});
    // With the button down the passing answer is "1", "Lower LED": the upper one must have gone
    // off.
    ExpectPrompts(session->Run("RackLEDTest", "retries=\"0\" LedSelection=\"PowerZoneDown\"",
                               {"0", "0", "1"}),
                  {"Please push the Power Zone button up and press OK to continue.",
                   "Please push the Power Zone button down and visually inspect which Power Zone "
                   "LED are ON.",
                   "Which Power Zone LED is ON?"},
                  {kOk, kOk, kLeds});
}

TEST_F(OperatorPrompts, LedVerdictsFollowTheAnswers) {
    // For each selection one reply decides the verdict: the second for UidLed, the third for the
    // Power Zone. Both wrong choices are tried for each Power Zone direction.
    const struct {
        const char* selection;
        std::vector<std::string> replies;
        const char* message;  // null: passes
    } cases[] = {
        {"UidLed", {"0", "0", "0"}, nullptr},
        {"UidLed", {"5", "0", "7"}, nullptr},  // OK answers are not examined
        {"UidLed", {"0", "1", "0"}, "UID LED failed to turn ON"},
        {"PowerZoneUp", {"0", "0", "2"}, nullptr},
        {"PowerZoneUp", {"0", "0", "0"}, "Power Zone button failed to turn ON both LEDs."},
        {"PowerZoneUp", {"0", "0", "1"}, "Power Zone button failed to turn ON both LEDs."},
        {"PowerZoneDown", {"0", "0", "1"}, nullptr},
        {"PowerZoneDown", {"0", "0", "2"}, "Power Zone button failed to turn OFF upper LED."},
        {"PowerZoneDown", {"0", "0", "0"}, "Power Zone button failed to turn OFF upper LED."},
    };
    for (const auto& c : cases) {
        const RunResult result = session->Run(
            "RackLEDTest", std::string("retries=\"0\" LedSelection=\"") + c.selection + "\"",
            c.replies);
        // The third prompt is shown before a failure is reported.
        EXPECT_EQ(result.prompts.size(), 3u) << c.selection;
        // A null message stands for a pass, which must also leave the result's message empty.
        EXPECT_EQ(result.state, c.message ? xmldef::failed : xmldef::passed) << c.selection;
        EXPECT_EQ(result.message, c.message ? c.message : "") << c.selection;
    }
}

TEST_F(OperatorPrompts, UidButtonAsksThreeTimesThenJudges) {
    // The first and third prompts share this text.
    const std::string press = "Press the UID button on the back of the power enclosure";
    // "3" and "9" lie outside the single OK option and the run still passes, so the verdict rests
    // on the middle answer, "0" for Yes.
    const RunResult passed = session->Run("UIDTest", "retries=\"0\"", {"3", "0", "9"});
    EXPECT_EQ(passed.state, xmldef::passed);
    ExpectPrompts(passed, {press, "Did the UID LED light up?", press}, {kOk, kYesNo, kOk});

    // Here the middle answer is No. The third prompt is still shown before the failure is
    // reported.
    const RunResult failed = session->Run("UIDTest", "retries=\"0\"", {"0", "1", "0"});
    EXPECT_EQ(failed.state, xmldef::failed);
    EXPECT_EQ(failed.message, "Power Supply Enclosure UID button is not working properly.");
    EXPECT_EQ(failed.prompts.size(), 3u);
}

TEST_F(OperatorPrompts, AFailedTryIsRetried) {
    // The first three replies serve the first try, where "1" answers No and fails it. The other
    // three serve the retry, where "0" answers Yes, so the run as a whole passes.
    const RunResult result =
        session->Run("UIDTest", "retries=\"1\"", {"0", "1", "0", "0", "0", "0"});
    EXPECT_EQ(result.state, xmldef::passed);
    // Three prompts for each of two tries. Index 3 below is the first prompt of the second try,
    // and this check must stop the test before that index is read if fewer were shown.
    ASSERT_EQ(result.prompts.size(), 6u);
    EXPECT_EQ(result.prompts[3].text,
              "Press the UID button on the back of the power enclosure (try #2)");
}

}  // namespace
