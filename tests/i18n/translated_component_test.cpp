// The component in the language the host chooses through InitializeTCTranslator, with the
// shipped catalogues: prompts, events and captions in German, states and replies unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "component_host.h"
#include "support/component_api.h"

namespace {

using racktest::RunResult;

// Guards eventCaptions; the hook appends and the test reads under it, so events may arrive on
// another thread.
std::mutex eventsMutex;
// Lives as long as the process. Another test that records events must clear it first, or it could
// find captions from an earlier run.
std::vector<std::string> eventCaptions;

void RecordEvent(const XmlObject& event) {
    if (event.GetTag() != xmldef::diagEvent)
        return;
    std::lock_guard<std::mutex> lock(eventsMutex);
    eventCaptions.push_back(event.GetAttributeValue(xmldef::caption));
}

// Finds the test by its name, which is not translated, among the device's direct children. The
// text returned when there is none equals no expected caption, so the comparison fails with a
// readable message.
std::string CaptionOf(const XmlObject& device, const std::string& testName) {
    for (const XmlObject* test : device.FindObjects(xmldef::test))
        if (test->GetAttributeValue(xmldef::name) == testName)
            return test->GetAttributeValue(xmldef::caption);
    return "(no such test)";
}

// Language and event hook are set on the loaded component and the test host, not on a session, so
// they would outlast the test that set them. TearDown resets both, also after a failed assertion.
class TranslatedComponent : public ::testing::Test {
  protected:
    void SetUp() override { racktest::UseRack(""); }
    void TearDown() override {
        racktest::SetEventHook(nullptr);
        LoadedComponent().InitializeTCTranslator("");
    }
};

TEST_F(TranslatedComponent, GermanPromptsAnsweredByPosition) {
    LoadedComponent().InitializeTCTranslator("de");
    // Hooked before the session identifies the rack, otherwise the two captions about device
    // detection would be missed.
    racktest::SetEventHook(&RecordEvent);
    racktest::Session session;
    const XmlObject rack = session.Identify();
    EXPECT_EQ(rack.GetAttributeValue(xmldef::category), "Rack-Topologie");
    EXPECT_EQ(CaptionOf(rack, "UIDTest"), "UID-Tastentest");

    const std::string press =
        "Drücken Sie die UID-Taste auf der Rückseite des Stromversorgungsgehäuses";
    const std::vector<std::string> ok = {"OK"};
    const std::vector<std::string> yesNo = {"Ja", "Nein"};
    // Answers are positions in the option list, so they work in any language. The second answer,
    // 1, picks Nein and uses the one retry; the fifth, 0, picks Ja on the second attempt, and the
    // test passes.
    const RunResult result =
        session.Run("UIDTest", "retries=\"1\"", {"0", "1", "0", "0", "0", "0"});
    EXPECT_EQ(result.state, xmldef::passed);  // the state is the protocol's word
    ASSERT_EQ(result.prompts.size(), 6u);
    const std::vector<std::string> texts = {press,
                                            "Hat die UID-LED aufgeleuchtet?",
                                            press,
                                            press + " (Versuch #2)",
                                            "Hat die UID-LED aufgeleuchtet? (Versuch #2)",
                                            press + " (Versuch #2)"};
    // Each attempt asks three prompts, and the middle one, index 1 and 4, is the yes/no question.
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(result.prompts[i].text, texts[i]);
        EXPECT_EQ(result.prompts[i].options, i % 3 == 1 ? yesNo : ok) << texts[i];
    }

    std::lock_guard<std::mutex> lock(eventsMutex);
    // Looks for each caption anywhere in the list: neither order nor additional events matter.
    for (const char* caption : {"Geräteerkennung gestartet", "Gerät erkannt", "Test gestartet",
                                "Test fordert Bedienereingabe an", "Test bestanden"})
        EXPECT_NE(std::find(eventCaptions.begin(), eventCaptions.end(), caption),
                  eventCaptions.end())
            << caption;
}

TEST_F(TranslatedComponent, GermanFailureMessage) {
    LoadedComponent().InitializeTCTranslator("de_DE.UTF-8");
    racktest::Session session;
    session.Identify();
    // These are the first three answers of the run above, but with retries at 0 the test ends as
    // failed instead of starting a second attempt.
    const RunResult result = session.Run("RackLEDTest", "retries=\"0\"", {"0", "1", "0"});
    EXPECT_EQ(result.state, xmldef::failed);
    EXPECT_EQ(result.message, "Die UID-LED hat sich nicht eingeschaltet");
}

// The language counts from the next component on; a null name keeps the one chosen.
TEST_F(TranslatedComponent, LanguageSwitchedBetweenComponents) {
    // The order of the rows matters, as each language replaces the one before. The null row
    // follows German to show that German is kept, and French, which yields the English text,
    // follows German to show that nothing of it is left over.
    const struct {
        const char* language;
        const char* caption;
    } cases[] = {
        {"de", "UID-Tastentest"},
        {nullptr, "UID-Tastentest"},
        {"fr_FR.UTF-8", "UID Button Test"},
        {"de_DE", "UID-Tastentest"},
        {"en", "UID Button Test"},
        {"de_CH.UTF-8", "UID-Tastentest"},
        {"", "UID Button Test"},
    };
    for (const auto& c : cases) {
        LoadedComponent().InitializeTCTranslator(c.language);
        racktest::Session session;
        const XmlObject answer = session.Execute("<catalog/>");
        const XmlObject* device = answer.FindFirstMatch(xmldef::device);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(CaptionOf(*device, "UIDTest"), c.caption)
            << (c.language != nullptr ? c.language : "(null)");
    }
}

// One component keeps running while the host switches languages: each command's texts are in
// the language chosen before it.
TEST_F(TranslatedComponent, LanguageSwitchedBetweenCommandsOfOneComponent) {
    // The rack is identified once, before the first switch, so texts fixed at that time would show
    // up in the wrong language below.
    racktest::Session session;
    session.Identify();
    const struct {
        const char* language;
        const char* catalogCaption;
        const char* failure;
    } cases[] = {
        {"de", "UID-Tastentest", "Die UID-LED hat sich nicht eingeschaltet"},
        {"", "UID Button Test", "UID LED failed to turn ON"},
        {"de_DE.UTF-8", "UID-Tastentest", "Die UID-LED hat sich nicht eingeschaltet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        LoadedComponent().InitializeTCTranslator(c.language);
        const XmlObject answer = session.Execute("<catalog/>");
        const XmlObject* device = answer.FindFirstMatch(xmldef::device);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(CaptionOf(*device, "UIDTest"), c.catalogCaption);
        // A run's message is checked besides the catalog's caption, as the two are texts of
        // different commands; the state must stay the same word in every round.
        const RunResult result = session.Run("RackLEDTest", "retries=\"0\"", {"0", "1", "0"});
        EXPECT_EQ(result.state, xmldef::failed);
        EXPECT_EQ(result.message, c.failure);
    }
}

}  // namespace
