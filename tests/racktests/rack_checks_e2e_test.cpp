// The non-interactive rack tests through the C interface against the simulator: the
// identified default rack for the cache checks, small rack models for the live health
// queries.
#include <gtest/gtest.h>

#include <string>

#include "component_host.h"
#include "rack_models.h"

namespace {

using racktest::RunResult;

// The default rack: chassis 0 blade enclosure (2.10, zone 1, serial KB4102X7Q), chassis 1
// blade enclosure (2.08, zone 2, serial "KB7-2210-A" padded to 12), chassis 2 power supply
// enclosure (1.25) with a supply reporting Fail and PSON.
class DefaultRack : public ::testing::Test {
  protected:
    // One identified session serves the whole suite, so the identification runs once and the cases
    // read what it left behind. The rack is chosen before the session is created, an order the
    // other tests here keep too.
    static void SetUpTestSuite() {
        racktest::UseRack("");
        session = new racktest::Session;
        session->Identify();
    }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }
    // The blank after the retries attribute keeps it apart from the attributes appended to it.
    static RunResult Run(const std::string& test, const std::string& attributes) {
        return session->Run(test, "retries=\"0\" " + attributes);
    }
    // Owned by the suite: valid only between SetUpTestSuite and TearDownTestSuite.
    static racktest::Session* session;
};
racktest::Session* DefaultRack::session = nullptr;

// The attributes are a std::string because some cases build them at run time from a file path. The
// other members only point at text that must outlive the case.
struct Case {
    const char* test;
    std::string attributes;
    const char* message;  // null: passes
    // Looked for as a substring; "" matches whatever detail the run gives.
    const char* detail;
};

// The message must match exactly, the detail only in part. The checks are EXPECT, not ASSERT, so
// one failing case does not stop the caller's loop, and the label tells which case it was.
void ExpectOutcomes(const RunResult& result, const Case& c) {
    const std::string label = std::string(c.test) + " " + c.attributes;
    // The return matters: a null message must not reach the std::string comparison below.
    if (c.message == nullptr) {
        EXPECT_EQ(result.state, xmldef::passed) << label << ": " << result.message;
        return;
    }
    EXPECT_EQ(result.state, xmldef::failed) << label;
    EXPECT_EQ(result.message, c.message) << label;
    EXPECT_NE(result.detail.find(c.detail), std::string::npos) << label << ": " << result.detail;
}

TEST_F(DefaultRack, CacheChecksReportEachOutcome) {
    const std::string list = std::string(VORLAN_SOURCE_DIR) + "/examples/firmware-list.xml";
    // A list too large to read fails the run; ignored like a missing one, chassis 0 would pass.
    const support::TempDir folder;
    // The root element has 11 characters, so the file holds 1048576 + 11 = 1048587 bytes, just
    // over the limit named in the expected message. Newlines after the root are legal XML, which
    // leaves the size as the only thing to object to.
    const std::string large =
        folder.Write("large.xml", "<FIRMWARE/>" + std::string(1024 * 1024, '\n'));
    // Several cases come in pairs that differ in one attribute, so the attribute explains the
    // outcome: chassis 1 in zone 2 passes when 2 is asked for and fails against 1 when none is
    // given. The serial number of chassis 1 also contains hyphens, but its padded 12 characters
    // are reported first, as a length error.
    const Case cases[] = {
        {"chassisPowerZoneTest", "chassisNo=\"1\" chassisPowerZone=\"2\"", nullptr, ""},
        {"chassisPowerZoneTest", "chassisNo=\"1\"", "Incorrect Power Zone value detected.",
         "Expected Power Zone value 1 but read 2 instead."},
        {"firmwareValidationTest", "chassisNo=\"0\"", nullptr, ""},
        {"firmwareValidationTest", "chassisNo=\"1\"", "Missing Error Description", ""},
        {"firmwareValidationTest", "chassisNo=\"1\" chassisCntlrFWRev=\"2.08\"", nullptr, ""},
        {"firmwareValidationTest", "chassisNo=\"0\" firmwareFileName=\"" + list + "\"",
         "Firmware Revision version is not a valid.", ""},
        {"firmwareValidationTest", "chassisNo=\"0\" firmwareFileName=\"" + large + "\"",
         "Firmware list file is larger than 1048576 bytes.", "large.xml"},
        {"serialNumberFormatTest", "chassisNo=\"0\"", nullptr, ""},
        {"serialNumberFormatTest", "chassisNo=\"1\"",
         "Blade enclosure's serial number length is more than 10 characters.", ""},
        {"serialNumberFormatTest", "chassisNo=\"2\"",
         "It is not a blade enclosure. Serial number format test only applicable for blade "
         "enclosures.",
         ""},
        {"serialNumberFormatTest", "chassisNo=\"3\"", "Currently this chassis is not available.",
         ""},
        {"NoFaultsFoundTest", "chassisNo=\"2\"", "Faults detected on Blade Enclosure.", ""},
    };
    for (const Case& c : cases)
        ExpectOutcomes(Run(c.test, c.attributes), c);
}

// The default rack has three chassis. The cache's entries past them hold zeros, which are
// no answer of the rack: power zone 0 and firmware 0.0 must not pass there, whether the cache
// was filled by this identification or restored from the state file.
TEST(ChassisPastTheRack, FailsFreshAndRestored) {
    const char* const missing = "Required rack configuration data is missing";
    const char* const outside = "the rack reported 3 chassis (0 to 2) at the last identification";
    // The expected values of 0 and 0.0 equal the empty cache entries, so a plain comparison would
    // succeed. Chassis 3 is the first number past the rack's 0 to 2. The last case is the
    // counterpart: a chassis inside the rack must still pass, in both sessions.
    const Case cases[] = {
        {"chassisPowerZoneTest", "chassisNo=\"7\" chassisPowerZone=\"0\"", missing, outside},
        {"chassisPowerZoneTest", "chassisNo=\"3\" chassisPowerZone=\"0\"", missing, outside},
        {"firmwareValidationTest", "chassisNo=\"7\" chassisCntlrFWRev=\"0.0\"", missing, outside},
        {"firmwareValidationTest", "chassisNo=\"10\" chassisCntlrFWRev=\"0.0\"", missing, outside},
        {"serialNumberFormatTest", "chassisNo=\"11\"", "Currently this chassis is not available.",
         ""},
        {"chassisPowerZoneTest", "chassisNo=\"1\" chassisPowerZone=\"2\"", nullptr, ""},
    };
    // Declared before both sessions, so the folder is removed only after they are gone.
    racktest::TempDir folder;
    const std::string state = folder.Path() + "/vorlan.state";
    racktest::UseRack("");
    {
        // The enclosing block destroys this session before the next one opens the same state path.
        racktest::Session fresh(state);
        fresh.Identify();
        for (const Case& c : cases)
            ExpectOutcomes(fresh.Run(c.test, "retries=\"0\" " + c.attributes), c);
    }
    // Identify is not called here, so the chassis count and the values have to come from the state
    // file.
    racktest::Session restored(state);
    for (const Case& c : cases) {
        // Both loops produce the same labels; the trace shows which of them failed.
        SCOPED_TRACE("restored");
        ExpectOutcomes(restored.Run(c.test, "retries=\"0\" " + c.attributes), c);
    }
}

TEST(NoFaultsFound, JudgesTheLiveHealthOfAPowerSupplyEnclosure) {
    const auto faulty = [](int supply, const char* status) {
        racktest::HealthRack rack;
        // Supplies are numbered from 1 and the array from 0: supply 3 is element 2. Only 1 to 6
        // are valid.
        rack.supplyStatus[supply - 1] = status;
        return rack;
    };
    const auto withRedundancy = [](const char* bits) {
        racktest::HealthRack rack;
        rack.redundancy = bits;
        return rack;
    };
    const auto withFault = [](const char* fault) {
        racktest::HealthRack rack;
        // HealthRackModel pastes this unescaped between the faults tags, so it must be complete
        // elements.
        rack.faults = fault;
        return rack;
    };
    racktest::HealthRack local;
    local.serverInPowerEnclosure = true;
    // Neighbouring cases pin down single bits. Status 0x05 (bits 0 and 2) fails while 0x06 (bits 1
    // and 2) passes; redundancy 0x01FF sets bits 0 to 8 and passes, while 0x0200 sets bit 9 alone
    // and fails. An unanswered supply 6 fails the run, an unanswered supply 3 does not.
    const struct {
        const char* name;
        racktest::HealthRack rack;
        int chassis;
        const char* message;
        const char* detail;
    } cases[] = {
        {"healthy", racktest::HealthRack{}, 1, nullptr, ""},
        {"local chassis", local, 1, nullptr, ""},
        {"Fail with PSON", faulty(3, "0x05"), 1, "Faults detected on Blade Enclosure.", ""},
        {"Fail without PSON", faulty(3, "0x06"), 1, nullptr, ""},
        {"redundancy bits 0-8", withRedundancy("0x01FF"), 1, nullptr, ""},
        {"unknown consumption", withRedundancy("0x0200"), 1, "Faults detected on Power Supply.",
         ""},
        {"supply 6 unanswered",
         withFault("<fault type=\"operation\" operation=\"get_quon_health\" instance=\"6\"/>"), 1,
         "Unable to access Blade Enclosure status bits.", "Received error code 3."},
        {"supply 3 unanswered",
         withFault("<fault type=\"operation\" operation=\"get_quon_health\" instance=\"3\"/>"), 1,
         nullptr, ""},
        {"controller unanswered",
         withFault("<fault type=\"operation\" operation=\"get_pimbo_health\"/>"), 1,
         "Unable to access Power Supply status bits.", "Received error code 3."},
        {"blade enclosure", racktest::HealthRack{}, 0,
         "Chassis does not have a Blade enclosure or Power Supply.", ""},
    };
    // Each case has its own model, so each needs a new session and identification. The folder is
    // declared first and thus outlives the session that uses its rack file.
    for (const auto& c : cases) {
        racktest::TempDir folder;
        racktest::UseRack(folder.Write("rack.xml", racktest::HealthRackModel(c.rack)));
        racktest::Session session;
        session.Identify();
        // The case name stands in the test field only to label failures; the test that runs is
        // named in the call below.
        const Case expected{c.name, "", c.message, c.detail};
        ExpectOutcomes(session.Run("NoFaultsFoundTest",
                                   "retries=\"0\" chassisNo=\"" + std::to_string(c.chassis) + "\""),
                       expected);
    }
}

}  // namespace
