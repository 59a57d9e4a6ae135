// The built vexhost with --ipmi against OpenIPMI's BMC simulator: identification of a
// rack of two BMCs read back from the answer document, the rack tests that apply on
// standard hardware, a FRU serial update read back by ipmitool, a supply failure set on
// the simulator's console, and the faults a real rack has.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <pugixml.hpp>
#include <string>

#include "cli/vexhost_runner.h"
#include "simulated_rack.h"

namespace {

using ipmitest::RackUnderTest;

// Properties of each "rackChassisN" structure of an identification, by name (the values
// of a repeated name joined by ","); the enclosures below a chassis as "EnclosureN/name".
using Chassis = std::map<std::string, std::string>;

// Turns the answer document into nested maps, first by structure name, then by property name. A
// parse failure is recorded without ending the test: the result is then built from whatever was
// parsed, so callers assert the map's size or look up a chassis next.
std::map<std::string, Chassis> ChassisOf(const std::string& xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    std::map<std::string, Chassis> out;
    // The query matches at any depth, so it does not depend on where the answer document nests its
    // chassis.
    for (const pugi::xpath_node& s :
         doc.select_nodes("//structure[starts-with(@name,'rackChassis')]")) {
        // Indexing creates the entry on first sight, so a chassis without properties still counts
        // in size().
        Chassis& c = out[s.node().attribute("name").value()];
        for (const pugi::xml_node& p : s.node().children("property")) {
            std::string& value = c[p.attribute("name").value()];
            // A comma goes in only once there is text before it: two properties of one name with
            // values 1 and 2 give "1,2".
            value += (value.empty() ? "" : ",") + std::string(p.attribute("value").value());
        }
        // One level down only, and by assignment: a name repeated within an enclosure keeps its
        // last value, unlike the joined values above. The prefix keeps an enclosure's properties
        // apart from the chassis's own.
        for (const pugi::xml_node& e : s.node().children("structure")) {
            for (const pugi::xml_node& p : e.children("property"))
                c[std::string(e.attribute("name").value()) + "/" + p.attribute("name").value()] =
                    p.attribute("value").value();
        }
    }
    return out;
}

// Drops trailing spaces only, so a padded serial compares equal to the plan's unpadded one.
// Leading and inner spaces still count as differences.
std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Each test gets two running simulators of its own, so sensor bits, FRU contents or a stopped BMC
// do not carry over into the next test.
class IpmiVexhost : public ::testing::Test {
  protected:
    void SetUp() override {
        // The macro returns from SetUp when it skips or fails, and GoogleTest then leaves the test
        // body out, so the bodies may use rack_ without checking it.
        IPMI_SIM_REQUIRED();
        folder_ = FreshFolder("ipmi_vexhost");
        rack_ = std::make_unique<RackUnderTest>(ipmitest::TwoChassis(), folder_);
        std::string error;
        ASSERT_TRUE(rack_->Start(&error)) << error;
        // Must follow Start: the rack file records each BMC's port, which is still 0 in a
        // SimulatedBmc that has not been started.
        rackFile_ = rack_->WriteRackFile();
    }

    // Runs vexhost with the rack option placed before the given arguments. With no rack file
    // named, the one from SetUp is used; tests that need other ports, passwords or plans pass the
    // path that WriteRackFile returned.
    Outcome Vexhost(std::vector<std::string> args, const std::string& rackFile = "") {
        args.insert(args.begin(), "--ipmi=" + (rackFile.empty() ? rackFile_ : rackFile));
        return RunVexhost({args, {"XRBIPMB_TRACE=1"}, nullptr});
    }

    std::string folder_;
    // A pointer because the rack has no default constructor and can be built only after the
    // simulator check in SetUp. The simulators stop when it is destroyed.
    std::unique_ptr<RackUnderTest> rack_;
    std::string rackFile_;
};

TEST_F(IpmiVexhost, IdentifiesTheRackAsItsBmcsAndRackFileSay) {
    const Outcome id = Vexhost({"--xml", "id"});
    ASSERT_EQ(id.status, 0) << id.err;
    const auto chassis = ChassisOf(id.out);
    // Checked first because the at() calls below throw on a missing chassis.
    ASSERT_EQ(chassis.size(), 2u) << id.out;
    const Chassis& blade = chassis.at("rackChassis0");
    EXPECT_EQ(Trimmed(blade.at("serialNumber")), "ENCA000001");  // FRU device 0's chassis area
    // The plan holds major 2 and minor 0x14. The minor is BCD, so its hex digits are the decimal
    // digits shown.
    EXPECT_EQ(blade.at("chassisCtrlrFWRev"), "2.14");            // the BMC's Get Device ID
    EXPECT_EQ(blade.at("powerZone"), "1");
    EXPECT_EQ(blade.at("chassisICMBAddr"), "0x0010");
    EXPECT_EQ(blade.at("chassisType"), "k-Frame Enclosure");
    EXPECT_EQ(blade.at("chassisName"), "Blade A");
    // The management processor: Get Device ID bridged over IPMB to the satellite at 0x30.
    EXPECT_EQ(blade.at("NrvFWRev"), "3.04");
    // The satellite's default product ID 0x0101, printed in decimal: 256 + 1 = 257.
    EXPECT_EQ(blade.at("NrvProdIDName"), "257");
    EXPECT_EQ(blade.at("Enclosure0/EnclosureSerialNumber"), "BLADE00001");
    EXPECT_EQ(blade.at("Enclosure1/EnclosureSerialNumber"), "MIDPL00001");  // bridged FRU
    EXPECT_EQ(blade.count("curTemp"), 0u) << "no sensor gives the controller's health";

    const Chassis& power = chassis.at("rackChassis1");
    EXPECT_EQ(Trimmed(power.at("serialNumber")), "PSE000000002");
    EXPECT_EQ(power.at("chassisCtrlrFWRev"), "3.01");
    EXPECT_EQ(power.at("powerZone"), "2");
    EXPECT_EQ(power.at("chassisType"), "Power supply enclosure");
    // Device 13 of the mappings, read through satellite 0x32. Only two supplies appear in the
    // value below, since positions 3 to 6 are mapped as empty.
    EXPECT_EQ(power.at("Enclosure1/EnclosureSerialNumber"), "PSU0000001");
    // Supplies 1 and 2: present, not inactive (PSON), input present (ACOK), no failure.
    EXPECT_EQ(power.at("bitBucket"), "PSON,ACOK,PSON,ACOK");
}

TEST_F(IpmiVexhost, RackTestsEndAsStandardHardwareAllows) {
    // The wanted values are chosen around the plan: chassis 0 has firmware 2.14, which satisfies
    // 2.10, while chassis 1 has 3.01, which falls short of 3.02. Power zone 2 belongs to chassis
    // 1, and chassis 0 is in zone 1.
    const struct {
        std::vector<std::string> run;
        int status;
        const char* says;
    } cases[] = {
        {{"firmwareValidationTest", "chassisNo=0", "chassisCntlrFWRev=2.10"}, 0, "passed"},
        {{"firmwareValidationTest", "chassisNo=1", "chassisCntlrFWRev=3.02"}, 1, "failed"},
        {{"chassisPowerZoneTest", "chassisNo=1", "chassisPowerZone=2"}, 0, "passed"},
        {{"chassisPowerZoneTest", "chassisNo=0", "chassisPowerZone=2"}, 1, ""},
        {{"serialNumberFormatTest", "chassisNo=0"}, 0, "passed"},
        // The controller's redundancy word has no standard source: the test says so.
        {{"NoFaultsFoundTest", "chassisNo=1"}, 1, "Unable to access Power Supply status bits."},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"run", "rack0"};
        args.insert(args.end(), c.run.begin(), c.run.end());
        const Outcome run = Vexhost(args);
        EXPECT_EQ(run.status, c.status) << c.run[0] << "\n" << run.out << run.err;
        // Both streams are searched together, so a case need not say which of them carries its
        // message.
        EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << c.run[0] << "\n"
                                                                       << run.out << run.err;
    }
}

TEST_F(IpmiVexhost, AFailedSupplyIsAFaultOfTheNoFaultsTest) {
    // Supply 2's Power Supply sensor: "Power Supply Failure detected" (offset 1).
    ASSERT_TRUE(rack_->bmc(1).Console("sensor_set_bit 0x20 0 0x41 1 1 0"));
    // The mappings tie sensor 0x41 to supply position 2. The bit has to be set before this run
    // starts, as it is the simulator that holds the state.
    const Outcome run = Vexhost({"run", "rack0", "NoFaultsFoundTest", "chassisNo=1"});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    // The message is what counts here: this test also ends with status 1 on the undisturbed
    // chassis, there because the status bits cannot be accessed.
    EXPECT_NE(run.out.find("Faults detected on Blade Enclosure."), std::string::npos)
        << run.out << run.err;
}

TEST_F(IpmiVexhost, AnUpdatedSerialIsWhatIpmitoolReadsBack) {
    const std::string input = folder_ + "/fru-input.xml";
    // Both entries name the blade enclosure by its key 0x0010. Address 0E stands for device 1 and
    // 18 for device 9, so one update writes both to the BMC itself and across IPMB.
    WriteFile(input,
              "<FRU><CHASSIS value=\"0\"><Enclosure><ICMB address=\"0x0010\"/>"
              "<I2C address=\"0E\"/><SERIALNO value=\"NEWSER4242\"/></Enclosure>"
              "<Enclosure><ICMB address=\"0x0010\"/><I2C address=\"18\"/>"
              "<SERIALNO value=\"MIDPL99999\"/></Enclosure></CHASSIS></FRU>");
    const Outcome update = Vexhost(
        {"run", "rack0", "VerifyUpdateFruTest", "options=updateFRUdata", "inputFileName=" + input});
    ASSERT_EQ(update.status, 0) << update.out << update.err;
    // Device 1 is FRU device 1 of the BMC; device 9 FRU device 0 of the satellite 0x30.
    EXPECT_NE(rack_->bmc(0).Ipmitool("fru print 1").find("Board Serial          : NEWSER4242"),
              std::string::npos)
        << rack_->bmc(0).Ipmitool("fru print 1");
    // Without the update option the same input file is only compared. This also covers the
    // satellite's serial, which the ipmitool call above does not read.
    const Outcome verify =
        Vexhost({"run", "rack0", "VerifyUpdateFruTest", "inputFileName=" + input});
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
}

TEST_F(IpmiVexhost, ADeadBmcCostsItsTimeoutOnceAndTheOtherChassisIsReported) {
    // The first BMC's port is replaced by one without a listener; 0 leaves the second BMC's port
    // alone. The server is declared outside because its default place is the chassis that is dead
    // here. The call rewrites the same rack.xml that rackFile_ names.
    const std::string rack =
        rack_->WriteRackFile("<server outside=\"true\"/>", 200, {ipmitest::FreeUdpPort(), 0});
    const auto start = std::chrono::steady_clock::now();
    const Outcome id = Vexhost({"--xml", "id"}, rack);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(id.status, 0) << id.err;
    const auto chassis = ChassisOf(id.out);
    ASSERT_EQ(chassis.size(), 1u);
    // Identified by its key, so the test does not depend on which rackChassis number the surviving
    // chassis receives.
    EXPECT_EQ(chassis.begin()->second.at("chassisICMBAddr"), "0x0020");
    EXPECT_NE(id.err.find("chassis 0x0010 (127.0.0.1:"), std::string::npos) << id.err;
    EXPECT_NE(id.err.find("no answer from the BMC"), std::string::npos) << id.err;
    EXPECT_LT(seconds, 10.0);
}

TEST_F(IpmiVexhost, FaultsEndAsForAFailingAccessLibraryWithTheBmcNamed) {
    // An empty list leaves the BMCs' own ports or passwords in force, so each case breaks one
    // thing, and does so for both chassis.
    const struct {
        const char* what;
        std::vector<int> ports;
        std::vector<std::string> passwords;
        const char* says;
    } cases[] = {
        {"wrong password", {}, {"nope", "nope"}, "refused the password"},
        {"no listener",
         {ipmitest::FreeUdpPort(), ipmitest::FreeUdpPort()},
         {},
         "no answer from the BMC"},
    };
    for (const auto& c : cases) {
        const std::string rack =
            rack_->WriteRackFile("<server outside=\"true\"/>", 200, c.ports, c.passwords);
        const Outcome id = Vexhost({"id"}, rack);
        // With no chassis left to report the run fails, whereas a single dead BMC still ends with
        // status 0.
        EXPECT_EQ(id.status, 6) << c.what << "\n" << id.out << id.err;
        EXPECT_NE(id.err.find("chassis 0x0010 (127.0.0.1:"), std::string::npos) << id.err;
        EXPECT_NE(id.err.find(c.says), std::string::npos) << c.what << "\n" << id.err;
        // The word searched for is BmcSpec's default password, which WriteRackFile puts into the
        // credentials file when a case supplies none.
        EXPECT_EQ(id.err.find("secret"), std::string::npos) << "a password in the output";
    }
}

TEST_F(IpmiVexhost, ABmcKilledDuringIdentificationCostsItsPartOnly) {
    bool killed = false;
    const auto start = std::chrono::steady_clock::now();
    // Calls the runner directly because the fixture's helper passes no callback. The callback
    // watches standard error while vexhost runs and stops the second BMC once a session is
    // reported open.
    const Outcome id = RunVexhost(
        {{"--ipmi=" + rackFile_, "--xml", "id"},
         {"XRBIPMB_TRACE=1"},
         [&](const std::string& err, pid_t) {
             // The flag limits the stop to one, even if a later call sees the same text again.
             if (!killed && err.find("chassis 0x0020 (127.0.0.1:") != std::string::npos &&
                 err.find("session open") != std::string::npos) {
                 killed = true;
                 rack_->bmc(1).Stop();
             }
         }});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Without this, a run in which the callback never fired would pass the checks below
    // undisturbed.
    ASSERT_TRUE(killed) << id.err;
    EXPECT_EQ(id.status, 0) << id.err;
    // Only the untouched chassis is required in the answer; how much of the other was read depends
    // on when it stopped.
    EXPECT_EQ(ChassisOf(id.out).count("rackChassis0"), 1u) << id.out;
    EXPECT_NE(id.err.find("chassis 0x0020 (127.0.0.1:"), std::string::npos);
    // Each request to the dead BMC ends after its timeout (7 tries of 300 ms) and the
    // session is opened again once per request: bounded, not hanging.
    EXPECT_LT(seconds, 120.0);
}

TEST_F(IpmiVexhost, AnAbsentSatelliteOrACorruptImageLosesThatComponentOnly) {
    auto plan = ipmitest::TwoChassis();
    // The plan has a satellite at 0x30 only, so nothing answers for 0x3a. Plan changes must come
    // before the rack is built, since each simulator takes its specification in the constructor.
    plan[0].mappings += "    <device number=\"10\" controller=\"0x3a\" fru=\"0\"/>\n";
    plan[0].bmc.frus[1][0] = 0x02;  // the server blade's common header: version and checksum wrong
    // A second rack with simulators and ports of its own, beside the one from SetUp. Both share
    // the folder, so its rack file replaces the earlier one.
    RackUnderTest rack(plan, folder_);
    std::string error;
    ASSERT_TRUE(rack.Start(&error)) << error;
    const Outcome id = Vexhost({"--xml", "id"}, rack.WriteRackFile());
    ASSERT_EQ(id.status, 0) << id.err;
    const auto blade = ChassisOf(id.out).at("rackChassis0");
    // Enclosures are numbered without gaps: with the server blade's image lost, the midplane moves
    // from Enclosure1 to Enclosure0.
    EXPECT_EQ(blade.at("Enclosure0/EnclosureSerialNumber"), "MIDPL00001");
    EXPECT_EQ(blade.count("Enclosure1/EnclosureSerialNumber"), 0u) << id.out;
    EXPECT_NE(id.err.find("FRU device 0 of controller 0x3A: the satellite controller does not "
                          "answer on IPMB (absent?) (completion code 0x83)"),
              std::string::npos)
        << id.err;
    EXPECT_NE(id.err.find("FRU device 1 of controller 0x20: the FRU image's common header is "
                          "corrupt"),
              std::string::npos)
        << id.err;
}

TEST_F(IpmiVexhost, AStateFileKeepsTheRackBetweenRuns) {
    const std::string state = folder_ + "/rack.state";
    const Outcome id = Vexhost({"--state", state, "id"});
    ASSERT_EQ(id.status, 0) << id.err;
    // Restored from the state file: the navigator's library is started again, its cache kept.
    const Outcome run = Vexhost({"--state", state, "run", "rack0", "chassisPowerZoneTest",
                                 "chassisNo=1", "chassisPowerZone=2"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The two options exclude each other, and the run ends with status 2, distinct from the 6 of a
    // rack that cannot be accessed.
    const Outcome both = RunVexhost({{"--ipmi=" + rackFile_, "--sim", "id"}, {}, nullptr});
    EXPECT_EQ(both.status, 2) << "--ipmi with --sim: " << both.err;
}

TEST_F(IpmiVexhost, DevicesFoundThroughTheSdrRepository) {
    auto plan = ipmitest::TwoChassis();
    // Locator derives the length bytes from the name. For "NRV" the record has 5 + 10 + 1 + 3 = 19
    // bytes, so its length byte is 14 and its ID string byte 0xC3.
    plan[0].bmc.sdrs = {ipmitest::Locator(0x12, 1, 0x30, 0, "NRV"),
                        ipmitest::Locator(0x11, 2, 0x30, 0, "MIDPLANE")};
    // Assigned, not appended: the explicit 0x30 addresses are gone, so the management processor
    // and the midplane can be found only through the records above. Device 10 names a locator that
    // does not exist and must cost just itself.
    plan[0].mappings =
        "    <managementProcessor device=\"1\" locator=\"NRV\"/>\n"
        "    <device number=\"1\" fru=\"1\"/>\n"
        "    <device number=\"9\" locator=\"MIDPLANE\"/>\n"
        "    <device number=\"10\" locator=\"NO SUCH\"/>\n";
    RackUnderTest rack(plan, folder_);
    std::string error;
    ASSERT_TRUE(rack.Start(&error)) << error;
    const Outcome id = Vexhost({"--xml", "id"}, rack.WriteRackFile());
    ASSERT_EQ(id.status, 0) << id.err;
    const auto blade = ChassisOf(id.out).at("rackChassis0");
    EXPECT_EQ(blade.at("NrvFWRev"), "3.04");  // the satellite the MC locator names
    EXPECT_EQ(blade.at("Enclosure1/EnclosureSerialNumber"), "MIDPL00001");
    EXPECT_NE(id.err.find("device 10: no FRU or controller locator \"NO SUCH\" in the SDR "
                          "repository"),
              std::string::npos)
        << id.err;
}

TEST_F(IpmiVexhost, APasswordFileOthersCanReadIsRefused) {
    // Done after SetUp wrote the file with mode 0600. Calling WriteRackFile again would set that
    // mode back, so the run uses the existing rack file.
    chmod((folder_ + "/credentials").c_str(), 0644);
    const Outcome id = Vexhost({"id"});
    EXPECT_EQ(id.status, 6) << id.out << id.err;
    EXPECT_NE(id.err.find("chmod 600"), std::string::npos) << id.err;
}

}  // namespace

namespace {

// Not a fixture test, since SetUp would start the two-BMC rack as well.
TEST(IpmiVexhostTwelve, IdentifiesTwelveBmcsAsTheirConfigurationsSay) {
    IPMI_SIM_REQUIRED();
    const std::string folder = FreshFolder("ipmi_twelve");
    // Each chassis differs by its index. For i = 11 the key is 0x00c0, the serial ENC0000011, the
    // firmware 1.11 and the power zone 1 + 11 % 4 = 4, so answers swapped between BMCs show up.
    const auto plan = ipmitest::ManyChassis(12);
    ipmitest::RackUnderTest rack(plan, folder);
    std::string error;
    ASSERT_TRUE(rack.Start(&error)) << error;
    const Outcome id = RunVexhost({{"--ipmi=" + rack.WriteRackFile(), "--xml", "id"}, {}, nullptr});
    ASSERT_EQ(id.status, 0) << id.err;
    const auto chassis = ChassisOf(id.out);
    ASSERT_EQ(chassis.size(), 12u) << id.err;
    // OpenIPMI's own log lines reach the trace only, never the host's standard error.
    EXPECT_EQ(id.err.find("ipmi_lan.c"), std::string::npos) << id.err;
    for (size_t i = 0; i < plan.size(); ++i) {
        // Looked up by built name, because the map sorts as text and puts rackChassis10 before
        // rackChassis2.
        const Chassis& c = chassis.at("rackChassis" + std::to_string(i));
        char text[16];
        std::snprintf(text, sizeof(text), "0x%04x", plan[i].key);
        EXPECT_EQ(c.at("chassisICMBAddr"), text);
        EXPECT_EQ(Trimmed(c.at("serialNumber")), plan[i].serial);
        // Printing the BCD minor in hex gives its decimal digits: 0x11 becomes "11". The leading 1
        // is the major version ManyChassis gives every chassis.
        std::snprintf(text, sizeof(text), "1.%02x", plan[i].bmc.fwMinor);
        EXPECT_EQ(c.at("chassisCtrlrFWRev"), text);
        EXPECT_EQ(c.at("powerZone"), std::to_string(plan[i].powerZone));
        EXPECT_EQ(c.at("chassisName"), plan[i].name);
    }
}

}  // namespace
