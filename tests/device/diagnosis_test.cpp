/*
 * Runs diagnoses with scripted outcomes, either through a device's RunDiagnosis or directly
 * through Run, and checks the XML that comes back and the events sent on the way. The fakes supply
 * the outcome: a state to report, or a kind of exception to throw. EventRecorder keeps what the
 * callback received in static members, so a test that counts documents over several runs has to
 * reset it between them.
 */
#include <gtest/gtest.h>

#include "device_fixture.h"

namespace {

using DiagnosisTest = LiveComponentTest;

// The table fixes the order of precedence: unavailable outranks failed, and failed outranks
// passed. A device without diagnoses counts as passed.
TEST_F(DiagnosisTest, CombinedStateOfADevicesDiagnoses) {
    struct Case {
        // One diagnosis is created per entry. An empty list is a device with no diagnoses, while
        // an empty string is a diagnosis that sets no state.
        std::vector<std::string> states;
        std::string expected;
    } cases[] = {
        {{}, "passed"},
        {{"passed", "passed"}, "passed"},
        {{"passed", "unavailable"}, "unavailable"},
        {{"passed", "failed"}, "failed"},
        {{"failed", "unavailable"}, "unavailable"},
        {{"passed", ""}, "failed"},  // no state is not a pass
    };
    for (const Case& c : cases) {
        // Without this the updates of earlier cases would be counted again: the third case would
        // find four where two are expected.
        EventRecorder::Reset();
        FakeDevice device("dev0");
        for (size_t i = 0; i < c.states.size(); ++i)
            device.AddDiagnosis(new FakeDiagnosis("d" + std::to_string(i), &device, c.states[i]));
        XmlObject command("<runDiagnosis device=\"dev0\"/>");
        XmlObject result(device.RunDiagnosis(command));
        EXPECT_EQ(result.GetTag(), "diagnosisResult");
        EXPECT_EQ(result.GetAttributeValue("currentState"), c.expected);
        EXPECT_TRUE(result.HasAttribute("testTime"));
        // Each diagnosis contributes its children (here one info element), not itself.
        EXPECT_EQ(result.FindObjects("info").size(), c.states.size());
        std::vector<std::string> progress;
        for (const XmlObject& update : EventRecorder::WithTag("diagUpdate"))
            progress.push_back(update.GetAttributeValue("percentComplete"));
        // One progress update per diagnosis, hence none at all for the empty list.
        EXPECT_EQ(progress.size(), c.states.size());
        // The percentage counts finished diagnoses: one of two gives 50, two of two gives 100.
        if (c.states.size() == 2) {
            EXPECT_EQ(progress, (std::vector<std::string>{"50", "100"}));
        }
    }
}

// Both events carry the device caption and the diagnosis caption joined by a dash, and the
// comparison of whole vectors also fixes their order and that no other event is recorded.
TEST_F(DiagnosisTest, DiagnosisStartAndFinishAreAnnounced) {
    FakeDevice device("dev0");
    device.SetCaption("Fan");
    auto* diagnosis = new FakeDiagnosis("spin", &device, "passed");
    diagnosis->SetCaption("Spin check");
    device.AddDiagnosis(diagnosis);
    XmlObject command("<runDiagnosis device=\"dev0\"/>");
    XmlObject result(device.RunDiagnosis(command));
    EXPECT_EQ(result.GetAttributeValue("caption"), "Device Diagnosis for Fan");
    EXPECT_EQ(EventRecorder::EventLines(),
              (std::vector<std::string>{"Diagnosis Started|Fan - Spin check",
                                        "Diagnosis Finished|Fan - Spin check"}));
}

// Run must turn whatever the check throws into a result, since an escaping exception would fail
// the test. A VexError keeps its own message, detail and key. The others share a general message
// and key, with device, diagnosis name and any thrown text joined as the detail; Other carries no
// text, so its detail stops at "dev0, spin".
TEST_F(DiagnosisTest, RunTurnsEveryKindOfErrorIntoAFailedResult) {
    using Throws = FakeDiagnosis::Throws;
    struct Case {
        Throws throws;
        std::string message, detail, key;
    } cases[] = {
        {Throws::VexErr, "Fan stopped", "fan 2", "device.spin"},
        {Throws::Text, "Velmor Diagnostics internal error", "dev0, spin, boom",
         "frontEnd.frontEnd"},
        {Throws::String, "Velmor Diagnostics internal error", "dev0, spin, bang",
         "frontEnd.frontEnd"},
        {Throws::StdException, "Velmor Diagnostics internal error", "dev0, spin, crash",
         "frontEnd.frontEnd"},
        {Throws::Other, "Velmor Diagnostics internal error", "dev0, spin", "frontEnd.frontEnd"},
    };
    FakeDevice device("dev0");
    XmlObject command("<runDiagnosis/>");
    for (const Case& c : cases) {
        // The scripted state is "passed" in each case, so the expected "failed" can only come from
        // the exception.
        FakeDiagnosis diagnosis("spin", &device, "passed", c.throws);
        XmlObject result = diagnosis.Run(command);
        EXPECT_EQ(result.GetAttributeValue("currentState"), "failed");
        EXPECT_EQ(result.GetAttributeValue("component"), "libvorlan.so");
        EXPECT_EQ(result.GetAttributeValue("device"), "dev0");
        EXPECT_EQ(result.GetAttributeValue("diagnosis"), "spin");
        EXPECT_TRUE(result.HasAttribute("testTime"));
        const XmlObject* error = result.FindFirstMatch("error");
        // Stops the whole test, later cases included, because the lines below dereference the
        // pointer.
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->GetAttributeValue("errorCode"), c.message);
        EXPECT_EQ(error->GetContent(), c.detail);
        EXPECT_EQ(error->GetAttributeValue("key"), c.key);
    }
}

// With a null device the name in the result is taken from the command's attribute, and the
// scripted "passed" must not show.
TEST_F(DiagnosisTest, WithoutADeviceTheCommandNamesItAndTheRunFails) {
    FakeDiagnosis diagnosis("spin", nullptr, "passed");
    XmlObject command("<runDiagnosis device=\"fromCommand\"/>");
    XmlObject result = diagnosis.Run(command);
    EXPECT_EQ(result.GetAttributeValue("device"), "fromCommand");
    EXPECT_EQ(result.GetAttributeValue("currentState"), "failed");
    const XmlObject* error = result.FindFirstMatch("error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetAttributeValue("errorCode"), "Device not found");
    EXPECT_EQ(error->GetContent(), "");
}

// The attribute has to be absent, not present and empty. RunDiagnosis counts such a diagnosis as
// failed, as the table of combined states shows.
TEST_F(DiagnosisTest, ACheckThatSetsNoStateLeavesNone) {
    FakeDevice device("dev0");
    FakeDiagnosis diagnosis("spin", &device, "");
    XmlObject command("<runDiagnosis/>");
    EXPECT_FALSE(diagnosis.Run(command).HasAttribute("currentState"));
}

TEST_F(DiagnosisTest, ActionNamesASubDeviceOnlyWhenGiven) {
    FakeDevice device("dev0");
    FakeDevice part("part0");
    FakeDiagnosis diagnosis("spin", &device, "passed");
    XmlObject element;
    diagnosis.AddAction(element, "replace", "Replace it");
    diagnosis.AddAction(element, "reseat", "Reseat it", nullptr, &part);
    const auto actions = element.FindObjects("deviceAction");
    // Guards the indexing below, which would otherwise read past the end of the vector.
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_FALSE(actions[0]->HasAttribute("subDevice"));
    EXPECT_EQ(actions[0]->GetAttributeValue("device"), "dev0");
    EXPECT_EQ(actions[0]->GetObjects().at(0).GetTag(), "replace");
    EXPECT_EQ(actions[1]->GetAttributeValue("subDevice"), "part0");
}

}  // namespace
