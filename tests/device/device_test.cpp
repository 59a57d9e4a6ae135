/*
 * Exercises devices against the FakeComponent that the fixture installs as pTestComponent: how a
 * device picks its name, how devices and tests are found and owned, what ID returns and how tests
 * are run. Results are checked in the returned XML, and side effects through the events
 * EventRecorder collects and the Initialize and Uninitialize counts of FakeDevice. One naming test
 * uses no fixture, because it needs pTestComponent to be null.
 */
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "vex/trace.h"

namespace {

using DeviceTest = LiveComponentTest;

// The existing devices are added first; then a device is constructed with the requested name and
// the uniquify flag, and its resulting name is compared with expected.
struct NamingCase {
    std::vector<std::string> existing;
    std::string requested;
    bool uniquify;
    bool catalogue;
    std::string expected;
};

class DeviceNaming : public LiveComponentTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(DeviceNaming, PicksTheSmallestFreeNumber) {
    const NamingCase& c = GetParam();
    for (const std::string& name : c.existing)
        component.Add(new FakeDevice(name));
    if (c.catalogue) {
        // The catalogue flag is only set while a catalog command is answered.
        struct CatalogueProbe : FakeComponent {
            // Constructs the device while the command is being answered, which is the only time
            // the naming code can see the catalogue flag set.
            std::string Catalog() override { return FakeDevice(requested, true).GetName(); }
            std::string requested;
        } probe;
        probe.requested = c.requested;
        // The probe has to be the installed component, since device naming consults
        // pTestComponent.
        pTestComponent = &probe;
        probe.SetCallback(&EventRecorder::Callback);
        EXPECT_EQ(probe.ExecuteXMLCommand("<catalog/>"), c.expected);
        // The probe is destroyed at the end of this block, so the pointer must stop referring to
        // it first.
        pTestComponent = &component;
        return;
    }
    EXPECT_EQ(FakeDevice(c.requested, c.uniquify).GetName(), c.expected);
}

// With disk0 and disk1 taken, disk7 loses its 7 and gets the lowest free number, giving disk2.
// Gaps are filled, so disk0 and disk2 leave disk1. A name made only of digits is kept whole, and
// 123 becomes 1230. Without uniquify the name stays as given, and in a catalogue the number is
// dropped and none is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceNaming,
    ::testing::Values(NamingCase{{"disk0", "disk1"}, "disk7", true, false, "disk2"},
                      NamingCase{{}, "disk7", true, false, "disk0"},
                      NamingCase{{"disk0", "disk2"}, "disk", true, false, "disk1"},
                      NamingCase{{}, "123", true, false, "1230"},
                      NamingCase{{"disk0"}, "disk7", false, false, "disk7"},
                      NamingCase{{}, "rack0", true, true, "rack"}));

TEST(DeviceNamingWithoutComponent, DropsTheNumberAndTracesTheChange) {
    // Guards against a component left installed by an earlier test, with which the name would get
    // a number.
    ASSERT_EQ(pTestComponent, nullptr);
    EnableDebugOutput(true);
    ::testing::internal::CaptureStderr();
    FakeDevice device("rack12", true);
    const std::string trace = ::testing::internal::GetCapturedStderr();
    // Debug output is a global setting, so it is switched off before the checks and cannot leak
    // into later tests.
    EnableDebugOutput(false);
    EXPECT_EQ(device.GetName(), "rack");
    EXPECT_NE(trace.find("Device name changed from rack12 to rack"), std::string::npos) << trace;
}

TEST_F(DeviceTest, FindDeviceMatchesTheWholeNameInNaturalOrder) {
    // Added in the reverse of the expected order. Plain text order would also put disk10 first,
    // because '1' sorts before '2', so only a numeric comparison passes.
    component.Add(new FakeDevice("disk10"));
    component.Add(new FakeDevice("disk2"));
    ASSERT_NE(component.FindDevice("disk2"), nullptr);
    EXPECT_EQ(component.FindDevice("disk2")->GetName(), "disk2");
    // A prefix of existing names is not a match.
    EXPECT_EQ(component.FindDevice("disk"), nullptr);
    EXPECT_EQ((*component.BeginDevices())->GetName(), "disk2");  // 2 sorts before 10
}

TEST_F(DeviceTest, AddTestReplacesAndDeletesItsNamesake) {
    // Other tests may have live objects, so the count is compared with this starting value and not
    // with zero.
    const int before = ScriptedTest::alive;
    FakeDevice device("dev0");
    auto* first = new ScriptedTest(&device, "t");
    device.AddTest(first);
    device.AddTest(first);  // the same object again is not held twice
    auto* second = new ScriptedTest(&device, "t");
    // The device owns its tests, so this deletes the first one and that pointer must not be used
    // again. Re-adding the same object above must not delete it.
    device.AddTest(second);
    // A null test is ignored and leaves the list as it was.
    device.AddTest(nullptr);
    ASSERT_EQ(device.GetTests().size(), 1u);
    EXPECT_EQ(device.FindTest("t"), second);
    EXPECT_EQ(ScriptedTest::alive, before + 1);
}

TEST_F(DeviceTest, IdentificationDescribesTheDeviceAndAnnouncesIt) {
    struct Case {
        std::string caption, description;
        bool withDiagnosis;
        // The label is what the discovery event shows: the caption if there is one, otherwise name
        // and description, as in "fan0 - Fan".
        std::string label, diagnosable;
    } cases[] = {
        {"Fan 2", "2", false, "Fan 2", "0"},
        {"", "Fan", true, "fan0 - Fan", "1"},
        {"Rack", "", false, "Rack", "0"},
    };
    for (const Case& c : cases) {
        // Recorded events accumulate, so they are cleared for the comparison with exactly one line
        // below.
        EventRecorder::Reset();
        FakeDevice device("fan0");
        device.SetCaption(c.caption);
        device.SetDescription(c.description);
        if (c.withDiagnosis)
            device.AddDiagnosis(new FakeDiagnosis("d", &device, "passed"));
        XmlObject element(device.ID(false));
        EXPECT_EQ(element.GetTag(), "device");
        const auto& attributes = element.GetAttributes();
        // The first four attributes are compared by position, so their order is part of what is
        // checked.
        ASSERT_GE(attributes.size(), 4u);
        EXPECT_EQ(attributes[0], XmlObject::Attribute("name", "fan0"));
        EXPECT_EQ(attributes[1], XmlObject::Attribute("class", "device"));
        EXPECT_EQ(attributes[2], XmlObject::Attribute("caption", c.caption));
        EXPECT_EQ(attributes[3], XmlObject::Attribute("description", c.description));
        EXPECT_EQ(element.GetAttributeValue("diagnosable"), c.diagnosable);
        EXPECT_EQ(EventRecorder::EventLines(),
                  std::vector<std::string>{"Device Discovered|" + c.label});
        EXPECT_EQ(device.initializeCalls, 1);
        EXPECT_EQ(device.uninitializeCalls, 1);
    }
}

TEST_F(DeviceTest, CatalogueIdentificationDoesNotInitializeTheDevice) {
    FakeDevice device("dev0");
    XmlObject element(device.ID(true));
    EXPECT_EQ(element.GetAttributeValue("catalogOnly"), "1");
    EXPECT_EQ(device.initializeCalls, 0);
    EXPECT_EQ(device.uninitializeCalls, 0);
}

TEST_F(DeviceTest, IdentificationErrorIsReportedInsideTheDeviceElement) {
    FakeDevice device("dev0");
    // Makes identification fail partway; ID then returns an element holding the error instead of
    // throwing.
    device.failDoID = true;
    XmlObject element(device.ID(false));
    const XmlObject* error = element.FindFirstMatch("error");
    ASSERT_NE(error, nullptr) << element.GetXmlString();
    EXPECT_EQ(error->GetAttributeValue("errorCode"), "DoID failed");
    EXPECT_EQ(error->GetAttributeValue("key"), "device.ID");
    // A device that could not be identified is not announced.
    EXPECT_TRUE(EventRecorder::EventLines().empty());
    // What Initialize acquired is released on the error path too.
    EXPECT_EQ(device.uninitializeCalls, 1);
}

TEST_F(DeviceTest, PropertiesThenInterfacesInOrderWithTheirRoles) {
    FakeDevice device("dev0");
    device.AddInterface("up", "Up", "parent link", Parent);
    // Added between two interfaces on purpose: the output groups properties first and then lists
    // interfaces in the order they were added.
    device.AddPropertyForTest("speed", "fast");
    device.AddInterface("down", "Down", "child link", Child);
    device.AddInterface("side", "Side", "", Sibling);
    // The value 7 is none of the three known roles, so the interface is still listed but without a
    // role attribute.
    device.AddInterface("odd", "Odd", "", 7);
    XmlObject element(device.ID(false));
    const auto& children = element.GetObjects();
    // Stops the test on a wrong count, since the lines below index up to children[4].
    ASSERT_EQ(children.size(), 5u) << element.GetXmlString();
    EXPECT_EQ(children[0].GetTag(), "property");
    EXPECT_EQ(children[0].GetAttributeValue("value"), "fast");
    const char* roles[] = {"parent", "child", "sibling"};
    // Child 0 is the property, so role i belongs to child i + 1.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(children[i + 1].GetTag(), "interface");
        EXPECT_EQ(children[i + 1].GetAttributeValue("role"), roles[i]);
    }
    EXPECT_EQ(children[4].GetAttributeValue("name"), "odd");
    EXPECT_FALSE(children[4].HasAttribute("role"));
}

TEST_F(DeviceTest, RunTestAnnouncesStartAndOutcomeAroundTheRun) {
    FakeDevice* device = component.Add(new FakeDevice("dev0"));
    device->SetCaption("Disk");
    auto* test = new ScriptedTest(device, "t1");
    test->SetCaption("t1 caption");
    device->AddTest(test);
    XmlObject command("<runTest device=\"dev0\" test=\"t1\" retries=\"0\"/>");
    XmlObject result(device->RunTest(command));
    EXPECT_EQ(result.GetAttributeValue("currentState"), "passed");
    const auto lines = EventRecorder::EventLines();
    // Exactly one event before the run and one after it; the indexing below relies on this count.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Test Started|Disk - t1 caption");
    EXPECT_EQ(lines[1], "Test passed|Disk - t1 caption;");
    // The device is initialized once for the run and released once afterwards.
    EXPECT_EQ(device->initializeCalls, 1);
    EXPECT_EQ(device->uninitializeCalls, 1);
}

TEST_F(DeviceTest, RunOrCancelOfAnUnknownTestRaisesTestNotFound) {
    FakeDevice device("dev0");
    XmlObject command("<runTest device=\"dev0\" test=\"nope\"/>");
    // Caught by hand because the message, detail and key are all compared. FAIL covers the case
    // where nothing is thrown.
    try {
        device.RunTest(command);
        FAIL() << "no error";
    } catch (const VexError& error) {
        EXPECT_EQ(error.GetMessage(), "Test not found");
        EXPECT_EQ(error.GetDetail(), "nope");
        EXPECT_EQ(error.GetKey(), "frontEnd.frontEnd");
    }
    try {
        device.CancelTest(command);
        FAIL() << "no error";
    } catch (const VexError& error) {
        EXPECT_EQ(error.GetMessage(), "Test not found");
        // Cancelling gives the same message as running but with an empty key, so the two errors
        // are not interchangeable.
        EXPECT_EQ(error.GetKey(), "");
    }
}

}  // namespace
