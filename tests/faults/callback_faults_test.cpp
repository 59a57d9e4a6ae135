// A host callback that answers NULL, answers text that is not XML, or was never registered,
// during identification, a test run and a prompt. The component answers every command,
// says what went wrong, and works normally once the host behaves.
#include "fault_host.h"

namespace faults {
namespace {

constexpr char kNoCallback[] = "Event callback not registered!";

struct Case {
    const char* label;
    Answer answer;
    bool registered;
    // Expected outcome of each phase: empty errorCode means the phase passes.
    const char* identificationError;
    const char* runError;
    const char* promptState;
    const char* promptError;
};

// A NULL reply carries no answer: events ignore it, a prompt fails its test.
const Case kCases[] = {
    {"callback answers NULL", Answer::Null, true, "", "", "failed", "Prompt was not answered"},
    {"callback answers text that is not XML", Answer::NotXml, true, "", "", "failed",
     "Malformed XML"},
    {"no callback registered", Answer::Scripted, false, kNoCallback, kNoCallback, "failed",
     kNoCallback},
};

TEST(CallbackFaultsTest, EveryPhaseAnswersAndTheComponentRecovers) {
    UseSimulator();
    // Each case starts from a saved rack, as a host does after a reload: a restored
    // component has no callback until the host registers one.
    const std::string state = TempPath("callback.state");
    {
        Session saving;
        ASSERT_EQ(Devices(saving.Identify()).size(), 1u);
        saving.api.Uninitialize(("<configuration persistentFilename=\"" + state + "\"/>").c_str());
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        Host::Get().Reset(c.answer);
        Session session(state, c.registered);
        ASSERT_TRUE(session.HasRack());

        const XmlObject identified = session.Identify();
        if (*c.identificationError == '\0') {
            EXPECT_EQ(Devices(identified).size(), 1u);
        } else {
            EXPECT_EQ(identified.GetTag(), xmldef::error);
            EXPECT_EQ(identified.GetAttributeValue(xmldef::errorCode, ""), c.identificationError);
        }

        const XmlObject run = session.Run("firmwareValidationTest", "chassisNo=\"0\"");
        EXPECT_EQ(run.GetTag(), xmldef::testResult);
        if (*c.runError == '\0') {
            EXPECT_EQ(run.GetAttributeValue(xmldef::currentState, ""), "passed");
        } else {
            EXPECT_EQ(run.GetAttributeValue(xmldef::currentState, ""), "failed");
            EXPECT_EQ(ErrorCodeOf(run), c.runError);
        }

        const XmlObject prompted = session.Run("UIDTest");
        EXPECT_EQ(prompted.GetTag(), xmldef::testResult);
        EXPECT_EQ(prompted.GetAttributeValue(xmldef::currentState, ""), c.promptState);
        EXPECT_EQ(ErrorCodeOf(prompted), c.promptError);

        // The host behaves again: the same component identifies and runs normally.
        Host::Get().Reset(Answer::Scripted, {ButtonReply(0), ButtonReply(1), ButtonReply(0)});
        session.api.RegisterCallback(&Host::Callback);
        ASSERT_EQ(Devices(session.Identify()).size(), 1u);
        const XmlObject answered = session.Run("UIDTest");
        EXPECT_EQ(answered.GetAttributeValue(xmldef::currentState, ""), "failed");
        EXPECT_EQ(ErrorCodeOf(answered),
                  "Power Supply Enclosure UID button is not working properly.");
    }
    std::remove(state.c_str());
}

}  // namespace
}  // namespace faults
