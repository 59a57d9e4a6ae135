// The access library failing under the component, end to end through the C interface: the
// component answers, says what failed, and keeps working once the library is sound again.
#include <functional>

#include "fault_host.h"

namespace faults {
namespace {

constexpr char kStartFailure[] = "Failure starting xrbriis dispatch";
constexpr char kRackDataMissing[] = "Required rack configuration data is missing";

class AccessLibraryFaultsTest : public ::testing::Test {
  protected:
    void SetUp() override { Host::Get().Reset(); }
    void TearDown() override { UseSimulator(); }

    // After the fault: the sound simulator gives the whole rack back to the same component.
    static void ExpectRecovery(const Session& session) {
        UseSimulator();
        const XmlObject again = session.Identify();
        const std::vector<const XmlObject*> devices = Devices(again);
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(ErrorCodeOf(*devices[0]), "");
        EXPECT_EQ(devices[0]->FindObjects(xmldef::structure).size(), 3u);
        EXPECT_TRUE(session.HasRack());
    }
};

TEST_F(AccessLibraryFaultsTest, UnreachableRackIsAnAnswerWithTheReason) {
    const std::string notALibrary = TempPath("not-a-library.so");
    WriteText(notALibrary, "#!/bin/sh\n");
    struct Case {
        const char* label;
        std::function<void()> arrange;
        std::vector<std::string> reason;  // what the error's content says, in this order
    };
    const std::vector<Case> cases = {
        {"library missing",
         [] { UseAccessLibrary("/nonexistent/libxrbipmb.so"); },
         {"Cannot open /nonexistent/libxrbipmb.so (", "No such file or directory",
          "); XRBIPMB_LIBRARY names it"}},
        {"file is no library",
         [&] { UseAccessLibrary(notALibrary); },
         {"Cannot open " + notALibrary + " (" + notALibrary + ": ", "XRBIPMB_LIBRARY names it"}},
        {"library lacks set_cached_fru",
         [] { UseAccessLibrary(BuildPath("lib/libxrbipmb_lacking_symbol.so")); },
         {BuildPath("lib/libxrbipmb_lacking_symbol.so") +
          " lacks the access library operations set_cached_fru; XRBIPMB_LIBRARY names it"}},
        {"empty setting: the default path",
         [] { UseAccessLibrary(""); },
         {"Cannot open /usr/lib/libxrbipmb.so (", "the default path: XRBIPMB_LIBRARY is empty"}},
        {"dispatch client does not start",
         [] {
             UseSimulator(
                 ExampleRackWith("nostart", "<faults><fault type=\"startFailure\"/></faults>"));
         },
         {"start_dispatch_client answered "}},
        {"start operation fails",
         [] {
             UseSimulator(ExampleRackWith("startop",
                                          "<faults><fault type=\"operation\" "
                                          "operation=\"start_dispatch_client\"/></faults>"));
         },
         {"start_dispatch_client answered "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (std::string(c.label).find("default path") != std::string::npos &&
            access("/usr/lib/libxrbipmb.so", F_OK) == 0)
            continue;  // a machine with the real access library installed
        Host::Get().Reset();
        c.arrange();
        Session session;
        const XmlObject answer = session.Identify();
        EXPECT_EQ(answer.GetTag(), xmldef::idResult);
        EXPECT_TRUE(Devices(answer).empty());
        const std::vector<const XmlObject*> found = answer.FindObjects(xmldef::error);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->GetAttributeValue(xmldef::errorCode, ""), kStartFailure);
        EXPECT_EQ(found[0]->GetAttributeValue(xmldef::key, ""), "RackTestComponent.ID");
        const std::string detail = found[0]->GetContent();
        size_t at = 0;
        for (const std::string& part : c.reason) {
            at = detail.find(part, at);
            ASSERT_NE(at, std::string::npos) << "\"" << part << "\" in: " << detail;
        }
        // The "Error" event describes it as every answered error is: code - key;content.
        const std::vector<std::string> errors = Host::Get().ErrorEvents();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], std::string(kStartFailure) + " - RackTestComponent.ID;" + detail);
        // Runs on the missing device are answered, not crashed.
        EXPECT_EQ(ErrorCodeOf(session.Run("NoFaultsFoundTest")), "Device not found");
        ExpectRecovery(session);
    }
}

// The bus stops by itself (the library calls the termination handler) after a number of
// transactions: first during identification, then in the middle of a test run.
TEST_F(AccessLibraryFaultsTest, BusStoppingDuringIdentificationIsReported) {
    UseSimulator(
        ExampleRackWith("dies-early", "<faults><fault type=\"busDies\" after=\"50\"/></faults>"));
    Session session;
    const XmlObject answer = session.Identify();
    const std::vector<const XmlObject*> devices = Devices(answer);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(ErrorCodeOf(*devices[0]), "IPMB API failure");
    EXPECT_NE(devices[0]->FindObjects(xmldef::error)[0]->GetContent().find("dispatch client ended"),
              std::string::npos);
    // The tests are there and answer; the one that needs the bus says it could not reach it.
    const XmlObject run = session.Run("NoFaultsFoundTest", "chassisNo=\"2\"");
    EXPECT_EQ(run.GetAttributeValue(xmldef::currentState, ""), "failed");
    EXPECT_NE(ErrorCodeOf(run), "");
    // The tests that read the chassis values cached at identification say they are missing
    // rather than reading zeros, for a chassis of the rack and for one past it alike.
    for (const char* test :
         {"chassisPowerZoneTest", "serialNumberFormatTest", "firmwareValidationTest"}) {
        SCOPED_TRACE(test);
        EXPECT_EQ(ErrorCodeOf(session.Run(test, "chassisNo=\"0\"")), kRackDataMissing);
    }
    EXPECT_EQ(
        ErrorCodeOf(session.Run("chassisPowerZoneTest", "chassisNo=\"5\" chassisPowerZone=\"0\"")),
        kRackDataMissing);
    ExpectRecovery(session);
}

// The bus stops after the rack record was read: the report holds what was read before, and
// says that the rest is missing, although every chassis lacking records is a normal case.
TEST_F(AccessLibraryFaultsTest, BusStoppingAfterTheRackRecordIsReported) {
    struct Case {
        int after;                         // transactions the bus carries
        std::vector<std::string> chassis;  // the chassis structures reported
    };
    // Identification of the example rack: 58 transactions start the rack, the 60th reads
    // the rack record, the 63rd asks the server's own chassis for its management processor
    // (without an answer that chassis is left out), the 80th is the last.
    const Case cases[] = {
        {60, {"rackChassis1", "rackChassis2"}},
        {79, {"rackChassis0", "rackChassis1", "rackChassis2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        UseSimulator(ExampleRackWith("dies-" + std::to_string(c.after),
                                     "<faults><fault type=\"busDies\" after=\"" +
                                         std::to_string(c.after) + "\"/></faults>"));
        Session session;
        const XmlObject answer = session.Identify();
        const std::vector<const XmlObject*> devices = Devices(answer);
        ASSERT_EQ(devices.size(), 1u);
        std::vector<std::string> chassis;
        for (const XmlObject* structure : devices[0]->FindObjects(xmldef::structure))
            chassis.push_back(structure->GetAttributeValue(xmldef::name, ""));
        EXPECT_EQ(chassis, c.chassis);
        const std::vector<const XmlObject*> errors = devices[0]->FindObjects(xmldef::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0]->GetAttributeValue(xmldef::errorCode, ""), "IPMB API failure");
        EXPECT_EQ(errors[0]->GetAttributeValue("key", ""), "RackDevice.DoID");
        EXPECT_NE(errors[0]->GetContent().find("dispatch client ended"), std::string::npos);
        // A chassis left out has no cached values; one reported keeps those read.
        const XmlObject zone0 = session.Run("chassisPowerZoneTest", "chassisNo=\"0\"");
        EXPECT_EQ(ErrorCodeOf(zone0), c.chassis.size() == 3 ? "" : kRackDataMissing);
        const XmlObject zone1 =
            session.Run("chassisPowerZoneTest", "chassisNo=\"1\" chassisPowerZone=\"2\"");
        EXPECT_EQ(zone1.GetAttributeValue(xmldef::currentState, ""), "passed");
        ExpectRecovery(session);
    }
}

TEST_F(AccessLibraryFaultsTest, BusStoppingInTheMiddleOfARunFailsThatRunOnly) {
    // Identification of the example rack takes 80 transactions; the run's fourth one is the
    // last the bus carries.
    UseSimulator(
        ExampleRackWith("dies-late", "<faults><fault type=\"busDies\" after=\"84\"/></faults>"));
    Session session;
    const XmlObject answer = session.Identify();
    ASSERT_EQ(Devices(answer).size(), 1u);
    EXPECT_EQ(ErrorCodeOf(answer), "");
    const XmlObject run = session.Run("NoFaultsFoundTest", "chassisNo=\"2\"");
    EXPECT_EQ(run.GetAttributeValue(xmldef::currentState, ""), "failed");
    EXPECT_EQ(ErrorCodeOf(run), "Unable to access Blade Enclosure status bits.");
    // What was cached at identification is not lost with the bus.
    const XmlObject cached = session.Run("firmwareValidationTest", "chassisNo=\"0\"");
    EXPECT_EQ(cached.GetAttributeValue(xmldef::currentState, ""), "passed");
    ExpectRecovery(session);
}

// One operation failing for one chassis or one power supply leaves the rest of the rack
// described; the run that needs the failing record says so.
TEST_F(AccessLibraryFaultsTest, OneFailingOperationCostsOnlyItsOwnRecord) {
    UseSimulator(ExampleRackWith(
        "one-op",
        "<faults><fault type=\"operation\" operation=\"get_quon_health\" chassis=\"0x30\" "
        "instance=\"6\"/><fault type=\"operation\" operation=\"get_vorna_health\" "
        "chassis=\"0x12\"/></faults>"));
    Session session;
    const XmlObject answer = session.Identify();
    const std::vector<const XmlObject*> devices = Devices(answer);
    ASSERT_EQ(devices.size(), 1u);
    // All three chassis are described; only the failing blade enclosure controller's health
    // (voltages) and the failing supply's readings (currents) are missing.
    EXPECT_EQ(devices[0]->FindObjects(xmldef::structure).size(), 3u);
    const std::string text = answer.GetXmlString();
    auto count = [&text](const std::string& property) {
        size_t n = 0;
        for (size_t at = text.find(property); at != std::string::npos;
             at = text.find(property, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("name=\"voldA\""), 1u);
    EXPECT_EQ(count("name=\"outCur\""), 4u);
    const XmlObject run = session.Run("NoFaultsFoundTest", "chassisNo=\"2\"");
    EXPECT_EQ(run.GetAttributeValue(xmldef::currentState, ""), "failed");
    EXPECT_EQ(ErrorCodeOf(run), "Unable to access Blade Enclosure status bits.");
    ExpectRecovery(session);
}

}  // namespace
}  // namespace faults
