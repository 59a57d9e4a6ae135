// The rack tests that judge the navigator's cache, run in process on a rack device whose
// cache is filled by hand (no library, no component object: prompts and events go nowhere).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "rack/crack_ipmb.h"
#include "rack/rack_device.h"
#include "racktests/firmware_validation_test.h"
#include "racktests/led_test.h"
#include "racktests/no_faults_found_test.h"
#include "racktests/serial_number_format_test.h"
#include "racktests/verify_update_fru_test.h"
#include "racktests/zone_settings_test.h"
#include "vex/vex.h"

namespace {

struct Outcome {
    std::string state;
    std::string message;
    std::string detail;
};

class CachedRack : public racktest::InWorkFolder {
  protected:
    void SetUp() override {
        InWorkFolder::SetUp();
        device.rackNav = new CRackIpmb;
        // A rack of four chassis, each recorded at identification.
        device.rackNav->rackInfo.chassisCount = kRackChassis;
        for (int i = 0; i < kRackChassis; ++i)
            Chassis(i).chassisCount = kRackChassis;
    }

    static constexpr int kRackChassis = 4;

    chassis_fru_cache& Chassis(int index) { return device.rackNav->fruCache[index]; }

    // A board area (manufacturer "MF", product "PN") with the given serial number field.
    void AddComponent(int chassis, uint8_t i2c, const std::vector<uint8_t>& serialField) {
        chassis_fru_cache& entry = Chassis(chassis);
        component_fru& component = entry.components[entry.componentCount++];
        component.i2cAddress = i2c;
        component.boardValid = 1;
        // The 16 is the area length in units of 8 bytes, 128 in all. 0xC2 announces two bytes of
        // 8-bit text, and the 0xC1 added last ends the field list.
        std::vector<uint8_t> area = {0x01, 16, 0, 0, 0, 0, 0xC2, 'M', 'F', 0xC2, 'P', 'N'};
        area.insert(area.end(), serialField.begin(), serialField.end());
        area.push_back(0xC1);
        // A failed ASSERT leaves this helper alone, not the test that called it. The longest area
        // used here is 12 + 64 + 1 = 77 bytes.
        ASSERT_LE(area.size(), sizeof(component.boardArea));
        std::memcpy(component.boardArea, area.data(), area.size());
    }
    static std::vector<uint8_t> Text(const std::string& text) {
        // The low six bits hold the length, so the text may have at most 63 characters: abc123
        // gives 0xC6, but 64 characters would give 0xC0, a length of 0.
        std::vector<uint8_t> field{static_cast<uint8_t>(0xC0 | text.size())};
        for (char c : text)
            field.push_back(static_cast<uint8_t>(c));
        return field;
    }

    // The test must already belong to the device.
    Outcome Run(::Test* test, const std::string& attributes) {
        // The attributes are pasted in as raw XML, so their values must already be quoted and
        // escaped. With retries at 0, a failure shows the result of a single try.
        XmlObject command("<runTest device=\"rack0\" test=\"" + test->GetName() +
                          "\" retries=\"0\" " + attributes + "/>");
        const XmlObject result(test->Run(command));
        Outcome outcome{result.GetAttributeValue(xmldef::currentState), "", ""};
        if (const XmlObject* error = result.FindFirstMatch(xmldef::error)) {
            outcome.message = error->GetAttributeValue(xmldef::errorCode);
            outcome.detail = error->GetContent();
        }
        return outcome;
    }
    template <typename T>
    T* Add() {
        T* test = new T(&device);
        device.AddTest(test);
        return test;
    }

    RackDevice device{"rack0"};
};

TEST_F(CachedRack, ZoneSettingsComparesTheCachedZone) {
    Chassis(3).powerZone = 4;
    ZoneSettingsTest* test = Add<ZoneSettingsTest>();
    EXPECT_EQ(Run(test, "chassisNo=\"3\" chassisPowerZone=\"4\"").state, xmldef::passed);
    // A chassis past the rack's holds zone 0, which is not the rack's answer.
    const Outcome outside = Run(test, "chassisNo=\"9\" chassisPowerZone=\"0\"");
    EXPECT_EQ(outside.message, "Required rack configuration data is missing");
    EXPECT_NE(
        outside.detail.find("Chassis 9 is not in the rack: the rack reported 4 chassis (0 to 3)"),
        std::string::npos)
        << outside.detail;
    const Outcome wrong = Run(test, "chassisNo=\"3\"");  // expected zone defaults to 1
    EXPECT_EQ(wrong.state, xmldef::failed);
    EXPECT_EQ(wrong.message, "Incorrect Power Zone value detected.");
    EXPECT_NE(wrong.detail.find("Expected Power Zone value 1 but read 4 instead."),
              std::string::npos);
    EXPECT_EQ(Run(test, "chassisNo=\"11\"").message, "Parameter outside acceptable range");
}

TEST_F(CachedRack, FirmwareValidationAgainstMinimumAndList) {
    FirmwareValidationTest* test = Add<FirmwareValidationTest>();
    // The minor is compared without regard to the major: 3.05 fails against 2.10 because 0x05 is
    // below 0x10, although 3 is above 2. A minimum of "2" counts as minor 255, which 0xFF meets
    // and 0x10 does not.
    const struct {
        uint8_t major, minor;
        const char* minimum;  // empty: the default 2.10
        bool passes;
    } cases[] = {
        {2, 0x10, "", true},    {2, 0x0F, "", false}, {3, 0x05, "", false},   // minors on their own
        {2, 0x10, "2.1", true}, {2, 0xFF, "2", true}, {3, 0x10, "2", false},  // no minor: 255
    };
    for (const auto& c : cases) {
        Chassis(1).fwMajor = c.major;
        Chassis(1).fwMinor = c.minor;
        const Outcome outcome =
            Run(test, std::string("chassisNo=\"1\" chassisCntlrFWRev=\"") + c.minimum + "\"");
        EXPECT_EQ(outcome.state, c.passes ? xmldef::passed : xmldef::failed)
            << int(c.major) << "." << int(c.minor) << " vs " << c.minimum;
        if (!c.passes) {
            EXPECT_EQ(outcome.message, "Missing Error Description");
        }
    }

    Chassis(1).fwMajor = 4;
    Chassis(1).fwMinor = 0x20;
    // Major 4 with minor byte 0x20 matches the entry 4.2 but not 4.21. It would meet the default
    // minimum of 2.10, so the list is what rejects it. The record for chassis 2 stands first, so
    // the lookup has to go by chassis number and not stop at the first record.
    Write("list.xml",
          "<L><CHASSIS value=\"2\"><EXCLUDE firmware=\"4.21\"/></CHASSIS>"
          "<CHASSIS value=\"1\"><EXCLUDE firmware=\"4.2\"/></CHASSIS></L>");
    EXPECT_EQ(Run(test, "chassisNo=\"1\" firmwareFileName=\"list.xml\"").message,
              "Firmware Revision version is not a valid.");
    // The same revision in chassis 2, whose records do not list it.
    Chassis(2) = Chassis(1);
    EXPECT_EQ(Run(test, "chassisNo=\"2\" firmwareFileName=\"list.xml\"").state, xmldef::passed);
}

TEST_F(CachedRack, SerialNumberFormatNeedsAnAvailableBladeEnclosure) {
    SerialNumberFormatTest* test = Add<SerialNumberFormatTest>();
    for (int i = 0; i < 3; ++i)
        Chassis(i).chassisCount = 3;
    Chassis(0).productId = 2;
    std::memcpy(Chassis(0).serialNumber, "KB4102X7Q", 9);
    Chassis(1).productId = 7;
    std::memset(Chassis(1).serialNumber, 'A', sizeof(Chassis(1).serialNumber));  // no NUL
    Chassis(2).productId = 2;  // empty serial number

    EXPECT_EQ(Run(test, "chassisNo=\"0\"").state, xmldef::passed);
    EXPECT_EQ(Run(test, "chassisNo=\"1\"").message,
              "Blade enclosure's serial number length is more than 10 characters.");
    EXPECT_EQ(Run(test, "chassisNo=\"2\"").message, "Missing Error Description");
    EXPECT_EQ(Run(test, "chassisNo=\"4\"").message, "Currently this chassis is not available.");
    // An entry nobody filled: count 0, so chassis 0 of an empty rack is "available".
    device.rackNav->rackInfo.chassisCount = 0;
    device.rackNav->fruCache[0] = chassis_fru_cache{};
    EXPECT_EQ(Run(test, "chassisNo=\"0\"").message,
              "It is not a blade enclosure. Serial number format test only applicable for blade "
              "enclosures.");
}

TEST_F(CachedRack, VerifyFruDataChecksEachListedComponent) {
    Chassis(1).icmbAddress = 0x30;
    AddComponent(1, 0x0E, Text("abc123"));
    AddComponent(1, 0x12, Text("XYZ9"));
    // A 6-bit field of 63 bytes decodes to 84 characters, more than the read-back holds.
    std::vector<uint8_t> wide(64, 0x21);
    wide[0] = 0x80 | 63;
    AddComponent(1, 0x14, wide);
    Chassis(2).icmbAddress = 0x31;  // no components
    VerifyUpdateFruTest* test = Add<VerifyUpdateFruTest>();

    // The addresses are bare hex digits: 30 stands for 0x30 and 0E for 0x0E, matching the bytes
    // put in the cache above.
    const auto enclosure = [](const char* icmb, const char* i2c, const char* serial) {
        return std::string("<Enclosure><ICMB address=\"") + icmb + "\"/><I2C address=\"" + i2c +
               "\"/><SERIALNO value=\"" + serial + "\"/></Enclosure>";
    };
    // The first row passes with letters of the other case, so serial numbers are compared without
    // regard to case. The details quote the file's address, not the cached one: the second row
    // shows 0031 though the cache holds 0x30. In the row without devices, 99 differs from the
    // cached 0x31 too, yet the complaint is about the I2C address, so a chassis without components
    // gets no ICMB complaint.
    const struct {
        const char* name;
        std::string body;
        const char* message;  // null: passes
        const char* detail;
    } cases[] = {
        {"two components",
         "<CHASSIS value=\"1\">" + enclosure("30", "0E", "ABC123") + enclosure("30", "12", "xyz9") +
             "</CHASSIS>",
         nullptr, ""},
        {"ICMB differs", "<CHASSIS value=\"1\">" + enclosure("31", "0E", "ABC123") + "</CHASSIS>",
         "Either Chassis number or ICMB address is invalid.",
         "Read Chassis: 1, ICMB address: 0031"},
        {"chassis 12", "<CHASSIS value=\"12\">" + enclosure("30", "0E", "ABC123") + "</CHASSIS>",
         "Either Chassis number or ICMB address is invalid.",
         "Read Chassis: 12, ICMB address: 0030"},
        {"no such I2C", "<CHASSIS value=\"1\">" + enclosure("30", "16", "ABC123") + "</CHASSIS>",
         "Either Chassis number or I2C address is invalid.",
         "Read Chassis: 1, ICMB address: 0030, I2C address: 16"},
        {"no devices", "<CHASSIS value=\"2\">" + enclosure("99", "0E", "ABC123") + "</CHASSIS>",
         "Either Chassis number or I2C address is invalid.",
         "Read Chassis: 2, ICMB address: 0099, I2C address: 0E"},
        {"serial differs", "<CHASSIS value=\"1\">" + enclosure("30", "0E", "ABC124") + "</CHASSIS>",
         "Serial number did not match the one found for device.",
         "Expected serial number ABC124 but read abc123 instead."},
        {"long read-back", "<CHASSIS value=\"1\">" + enclosure("30", "14", "A") + "</CHASSIS>",
         "Serial number did not match the one found for device.", "Expected serial number A but"},
        {"empty file", "<FRU/>", "Missing Error Description", ""},
    };
    for (const auto& c : cases) {
        Write("in.xml", c.body);
        const Outcome outcome = Run(test, "inputFileName=\"in.xml\"");
        // A row that must pass has to leave the loop body here, because the comparison below would
        // read through its null message.
        if (c.message == nullptr) {
            EXPECT_EQ(outcome.state, xmldef::passed) << c.name << ": " << outcome.message;
            continue;
        }
        EXPECT_EQ(outcome.message, c.message) << c.name;
        // The detail is a substring to look for, so the long read-back row need not spell out
        // where the 84 characters are cut.
        EXPECT_NE(outcome.detail.find(c.detail), std::string::npos)
            << c.name << ": " << outcome.detail;
    }
}

TEST_F(CachedRack, ACopiedVerifyUpdateFruTestKeepsItsParameterValues) {
    VerifyUpdateFruTest* test = Add<VerifyUpdateFruTest>();
    // The default of options is verifyFRUdata, so a copy that merely declared its parameters
    // afresh would show that value and fail.
    test->GetParameterList().Parse(
        XmlObject("<runTest options=\"updateFRUdata\" inputFileName=\"in.xml\"/>"));
    std::unique_ptr<VerifyUpdateFruTest> copy(
        static_cast<VerifyUpdateFruTest*>(test->CreateCopy()));
    std::map<std::string, std::string> values;
    for (Parameter* parameter : copy->GetParameterList().GetParameters()) {
        if (auto* options = dynamic_cast<EnumerationParameter*>(parameter))
            values[parameter->GetName()] = options->GetValue();
        else if (auto* file = dynamic_cast<StringParameter*>(parameter))
            values[parameter->GetName()] = file->GetValue();
    }
    const std::map<std::string, std::string> expected = {{"options", "updateFRUdata"},
                                                         {"inputFileName", "in.xml"}};
    EXPECT_EQ(values, expected);
}

TEST_F(CachedRack, BodiesThatLookAtCancellationStopFirst) {
    // A run clears the flag and checks it before each try, so the bodies' own check is met
    // by a caller that cancels and then calls the body directly.
    Chassis(0).productId = 3;
    const XmlObject command("<runTest/>");
    ::Test* const looking[] = {Add<LedTest>(), Add<FirmwareValidationTest>(),
                               Add<ZoneSettingsTest>(), Add<NoFaultsFoundTest>(),
                               Add<VerifyUpdateFruTest>()};
    // Inside a fixture, plain Test would name the GoogleTest base class, so the rack's own class
    // needs the leading colons.
    for (::Test* test : looking) {
        // Calling DoRun() directly goes round Run(), so the parameters are declared here and the
        // cancel flag is still set when the body looks at it.
        test->DeclareParameters();
        test->Cancel();
        try {
            test->DoRun(command);
            ADD_FAILURE() << test->GetName() << " ran on";
        } catch (const VexError& error) {
            EXPECT_EQ(error.GetMessage(), "Test Canceled") << test->GetName();
            EXPECT_EQ(error.GetDetail(), "") << test->GetName();
        }
    }
    // The serial number format test does not look.
    ::Test* format = Add<SerialNumberFormatTest>();
    format->DeclareParameters();
    format->Cancel();
    try {
        // The command names no chassis, so the default 0 applies. Its product 3 is no blade
        // enclosure, and getting that complaint instead of "Test Canceled" shows that the body
        // went past the cancel flag.
        format->DoRun(command);
        ADD_FAILURE() << "chassis 0 is no blade enclosure";
    } catch (const VexError& error) {
        EXPECT_EQ(error.GetMessage(),
                  "It is not a blade enclosure. Serial number format test only applicable for "
                  "blade enclosures.");
    }
}

}  // namespace
