// Prompts: the document a prompt sends, its log line, the answer, and their failures.
#include "test/prompt.h"
#include "framework_fixture.h"

namespace {

// Gives each prompt test a device with a caption and an interactive test named T1 on it, on top of
// the live component and recording host of FrameworkTest.
class UserPrompts : public FrameworkTest {
  protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        device.SetCaption("Rack Caption");
        // A test that is not interactive throws when it prompts, as FailuresWhileAsking shows.
        test.SetInteractive(true);
    }
    // Needs at least one prompt to have been sent, because back() on an empty vector is undefined.
    // LastLogLine has the same condition for events.
    XmlObject LastPrompt() { return host.Documents(xmldef::diagPrompt).back(); }
    std::string LastLogLine() {
        return host.Documents(xmldef::diagEvent).back().GetAttributeValue(xmldef::description);
    }
    static std::vector<std::string> OptionCaptions(const XmlObject& prompt) {
        std::vector<std::string> captions;
        for (const XmlObject* option : prompt.FindObjects(xmldef::option))
            captions.push_back(option->GetAttributeValue(xmldef::caption));
        return captions;
    }

    FakeDevice device;
    // Takes the address of device, so device has to be declared first: members are built in that
    // order and destroyed in reverse.
    ScriptedTest test{&device};
};

TEST_F(UserPrompts, ButtonPromptSendsTheGivenButtonsAndAnswersTheirPosition) {
    std::string stateWhileShown;
    // The hook runs inside the host callback, while PromptUser is still waiting for its answer, so
    // it sees the status that holds only during the prompt.
    host.onPrompt = [&] { stateWhileShown = test.GetStatus(); };
    // Replies are queued before the prompt, because the callback answers at once and does not wait
    // for one to be scripted.
    host.Reply(ReplyWithValue("1"));
    // Empty captions are dropped, so only "Yes" and "No" are sent, and the reply value "1" stands
    // for "No", counted from 0 among the buttons that remain.
    EXPECT_EQ(test.PromptUser("Press the button", "Yes", "", "No", ""), 1);

    XmlObject prompt = LastPrompt();
    EXPECT_EQ(OptionCaptions(prompt), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(prompt.GetContent(), "Press the button");
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::test), "T1");
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::device), "Rack0");
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::type), "button");
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::width), "500");
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::height), "200");
    EXPECT_EQ(AttributeNames(prompt), (std::vector<std::string>{"test", "device", "type", "width",
                                                                "height", "loop", "recordNum"}));
    EXPECT_EQ(stateWhileShown, xmldef::waitingForPrompt);
    EXPECT_EQ(test.GetStatus(), xmldef::running);
    // The caption is empty, so the log names the test.
    EXPECT_EQ(LastLogLine(), "Rack Caption - T1;Press the button");
}

TEST_F(UserPrompts, AnswerNumberIsTheReplysDecimalPrefix) {
    const struct {
        const char* reply;
        const char* text;
        int number;
    } cases[] = {{"<r value=\"2\"/>", "2", 2}, {"<r value=\"x\"/>", "x", 0}, {"<r/>", "", 0}};
    for (const auto& c : cases) {
        std::vector<std::string> options{"A"};
        // Each prompt takes one reply from the queue, so the same reply is queued again for the
        // second call. PromptUserText returns the value as text and PromptUser turns it into a
        // number, with 0 for "x" and for a missing value.
        host.Reply(c.reply);
        EXPECT_EQ(test.PromptUserText("Q", options, "button", "1", "1"), c.text);
        host.Reply(c.reply);
        EXPECT_EQ(test.PromptUser("Q", options, "button", "1", "1"), c.number);
    }
}

TEST_F(UserPrompts, NoReplyAtAllIsNotAnAnswer) {
    std::vector<std::string> options{"Yes", "No"};
    // Differs from a reply without a value such as "<r/>", which counts as the answer 0. With no
    // reply the prompt throws, and the status stays at waiting because the step back to running is
    // not reached.
    host.Reply("");  // the callback returns null
    try {
        test.PromptUser("Did it light?", options, "button", "1", "1");
        FAIL() << "an unanswered prompt must not read as the first option";
    } catch (const VexError& error) {
        EXPECT_EQ(error.GetMessage(), "Prompt was not answered");
    }
    EXPECT_EQ(test.GetStatus(), xmldef::waitingForPrompt);
}

TEST_F(UserPrompts, LaterTriesCarryTheTrySuffix) {
    test.SetCaption("Button check");
    // The failed first try makes Run start a second one, and onTry prompts in each. No replies are
    // scripted, so the host answers "<reply/>".
    test.outcomes = {Outcome::Fail, Outcome::Pass};
    test.onTry = [](ScriptedTest& t) { t.PromptUser("Press", "OK"); };
    XmlObject request = Request({});
    test.Run(request);
    std::vector<XmlObject> prompts = host.Documents(xmldef::diagPrompt);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].GetContent(), "Press");
    EXPECT_EQ(prompts[1].GetContent(), "Press (try #2)");
    // The suffix shows in the log line as well, and the caption set above now takes the place of
    // the test name.
    EXPECT_EQ(LastLogLine(), "Rack Caption - Button check;Press (try #2)");
}

TEST_F(UserPrompts, TestWithoutDeviceNamesNone) {
    // A null device is allowed: fixed texts stand in for its name in the prompt and for its
    // caption in the log.
    ScriptedTest loose(nullptr, "Loose");
    loose.SetInteractive(true);
    loose.PromptUser("Q", "OK");
    EXPECT_EQ(LastPrompt().GetAttributeValue(xmldef::device), "no device name");
    EXPECT_EQ(LastLogLine(), "no device caption - Loose;Q");
}

TEST_F(UserPrompts, SuperLedRunsGetTitleHotKeysAndPictures) {
    XmlObject request = Request({{xmldef::superLedTest, "1"}, {xmldef::retries, "0"}});
    // One option more than the twelve rows of the SuperLEDPrompt table, so that the last one has
    // no row to draw from.
    std::vector<std::string> thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen.push_back("Option " + std::to_string(i));
    test.onTry = [&](ScriptedTest& t) { t.PromptUser("Which?", thirteen, "button", "500", "200"); };
    test.Run(request);
    XmlObject prompt = LastPrompt();
    EXPECT_EQ(prompt.GetAttributeValue(xmldef::titleCaption), "Super LED Test");
    auto options = prompt.FindObjects(xmldef::option);
    ASSERT_EQ(options.size(), 13u);
    // Hot keys and pictures go by position, not by caption: "Option 0" gets the key of the first
    // row, and the option at index 12 gets neither key nor picture.
    EXPECT_EQ(options[0]->GetAttributeValue(xmldef::hotkey), "k");
    EXPECT_EQ(options[11]->GetAttributeValue(xmldef::hotkey), "m");
    EXPECT_FALSE(options[11]->GetAttributeValue(xmldef::image).empty());
    EXPECT_FALSE(options[12]->HasAttribute(xmldef::hotkey));
    EXPECT_FALSE(options[12]->HasAttribute(xmldef::image));

    // The title is then two spaces and not an empty string.
    test.SetBlankPromptTitle(true);
    request = Request({{xmldef::superLedTest, "1"}, {xmldef::retries, "0"}});
    test.Run(request);
    EXPECT_EQ(LastPrompt().GetAttributeValue(xmldef::titleCaption), "  ");
}

TEST_F(UserPrompts, SuperLedTableRowsAndResponseText) {
    SuperLEDPrompt table;
    // Both sizes are checked before the rows are indexed; index 11 is the last valid one.
    ASSERT_EQ(table.captions.size(), 12u);
    ASSERT_EQ(table.pictures.size(), 12u);
    EXPECT_EQ(table.captions[0], "Keyboard");
    EXPECT_EQ(table.captions[11], "Combo Drive");
    EXPECT_EQ(table.hotkeys[8], "l");
    // Look-alike kinds share a picture.
    EXPECT_EQ(table.pictures[7], table.pictures[8]);
    EXPECT_EQ(table.pictures[6], table.pictures[10]);
    EXPECT_EQ(table.pictures[2], table.pictures[11]);
    EXPECT_NE(table.pictures[0], table.pictures[1]);

    // A null argument gives an empty text.
    EXPECT_EQ(test.SuperLEDResponseString(nullptr), "");
}

TEST_F(UserPrompts, FailuresWhileAsking) {
    std::vector<std::string> options{"OK"};
    // Never made interactive, so PromptUser throws before a document goes out; the count of 0
    // covers log events as well as prompts.
    ScriptedTest quiet(&device, "Quiet");
    EXPECT_THROW(quiet.PromptUser("Q", "OK"), VexError);
    EXPECT_EQ(host.Count(), 0u);

    // An unreadable reply leaves the test waiting for the prompt.
    host.Reply("not xml <");
    EXPECT_THROW(test.PromptUserText("Q", options, "button", "1", "1"), VexError);
    EXPECT_EQ(test.GetStatus(), xmldef::waitingForPrompt);

    // Without a component nothing is logged or sent and the answer is empty.
    pTestComponent = nullptr;
    EXPECT_EQ(test.PromptUserText("Q", options, "button", "1", "1"), "");
    // The empty answer text reads as the number 0, the same result as choosing the first button.
    EXPECT_EQ(test.PromptUser("Q", "OK"), 0);
}

// A component may send prompts its own way.
class CannedPrompt : public Prompt {
  public:
    // Keeps the document that would have gone to the host, so the test can count its options.
    std::string lastXml;
    std::string logged;
    // Replaces the logging, so the line is kept here and no event reaches the host.
    void WriteEventLog(const std::string& caption, const std::string& text) override {
        logged = text;
    }
    std::string GetPromptResponse(const std::string& promptXml) override {
        lastXml = promptXml;
        // Only the transport is replaced: the reply is still parsed by the caller, which turns the
        // value "3" into the number 3.
        return ReplyWithValue("3");
    }
};

TEST_F(UserPrompts, SwitchedPromptHandlesLogAndReply) {
    auto* canned = new CannedPrompt;
    EXPECT_EQ(test.SwitchPrompt(canned), canned);
    // If switching to the current prompt replaced it, canned would no longer be usable in the
    // checks that follow.
    EXPECT_EQ(test.SwitchPrompt(canned), canned);  // switching to itself keeps it
    EXPECT_EQ(test.PromptUser("Q", "A", "B", "C", "D"), 3);
    EXPECT_EQ(XmlObject(canned->lastXml).GetObjectCount(), 4u);
    EXPECT_EQ(canned->logged, "Rack Caption - T1;Q");
    // Neither the prompt nor its log line went through the host callback.
    EXPECT_EQ(host.Count(), 0u);
    // Comes last because canned is read above and must still be the current prompt there.
    EXPECT_NE(test.SwitchPrompt(nullptr), nullptr);  // a test always has a prompt object
}

}  // namespace
