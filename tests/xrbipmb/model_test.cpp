// The rack model parser: what it refuses (with the line and the reason) and the example
// racks that ship with the library.
#include <gtest/gtest.h>

#include <string>

#include "model_parser.h"
#include "sim_support.h"

using xrbipmb::ParseRackModel;
using xrbipmb::RackModel;

namespace {

std::string Rack(const std::string& chassisBody, const std::string& extra = "") {
    return "<rack name=\"R\">\n"
           "  <server chassis=\"0x10\" slot=\"0x80\"/>\n"
           "  <chassis recordId=\"1\" productId=\"2\" icmb=\"0x10\">\n"
           "    <managementProcessor device=\"1\"/>\n" +
           chassisBody + "\n  </chassis>\n" + extra + "</rack>\n";
}

std::string WithChassisAttribute(const std::string& attribute) {
    std::string xml = Rack("");
    return xml.insert(xml.find("icmb="), attribute + " ");
}

// `line` counts from 1. `message` is only a fragment of the reason, so the wording around it may
// change without breaking the case.
struct ErrorCase {
    const char* what;
    std::string xml;
    int line;
    const char* message;
};

TEST(ModelParser, RefusesInvalidModelsNamingLineAndReason) {
    // One character more than the 63 that a six-bit field length can express.
    const std::string longText(64, 'x');
    const ErrorCase cases[] = {
        {"xml syntax", Rack("    <vorna"), 6, "XML syntax"},
        {"unknown element", Rack("    <fan/>"), 5, "<fan>: unknown element in <chassis>"},
        {"unknown attribute", Rack("    <vorna tmp=\"1\"/>"), 5, "unknown attribute 'tmp'"},
        {"bad number", Rack("    <supply position=\"7\"/>"), 5,
         "'position' = '7' is not a number from 1 to 6"},
        {"not a number", Rack("    <switch position=\"1\" type=\"x1\"/>"), 5, "'type' = 'x1'"},
        {"missing attribute", Rack("    <switch position=\"1\"/>"), 5, "'type' is required"},
        {"no server", "<rack name=\"R\">\n</rack>", 1, "a <server> element is required"},
        {"server chassis unknown",
         "<rack name=\"R\">\n  <server chassis=\"0x11\" slot=\"0\"/>\n</rack>", 2,
         "no chassis has this ICMB address"},
        {"processor of the slot missing",
         "<rack name=\"R\">\n  <server chassis=\"0x10\" slot=\"0x82\"/>\n"
         "  <chassis recordId=\"1\" productId=\"2\" icmb=\"0x10\"/>\n</rack>",
         2, "names management processor 2"},
        {"position of another product", Rack("    <component device=\"11\"/>"), 5,
         "device 11 is not a position of product type 2"},
        {"field too long",
         Rack("    <component device=\"1\">\n      <boardArea><custom>" + longText +
              "</custom></boardArea>\n    </component>"),
         6, "a FRU field at most 63"},
        {"6-bit lower case",
         Rack("    <component device=\"1\"><boardArea>\n"
              "      <serialNumber encoding=\"6bit\">abc</serialNumber>\n"
              "    </boardArea></component>"),
         6, "no 6-bit ASCII code"},
        {"bcd letter",
         Rack("    <component device=\"1\"><chassisArea>"
              "<serialNumber encoding=\"bcdplus\">12A</serialNumber></chassisArea></component>"),
         5, "no BCD plus code"},
        {"one-byte 8-bit field",
         Rack("    <component "
              "device=\"1\"><boardArea><manufacturer>M</manufacturer></boardArea></component>"),
         5, "end marker"},
        {"area over the EEPROM",
         Rack("    <component device=\"1\" eepromSize=\"64\"><boardArea><custom>" +
              std::string(60, 'y') + "</custom></boardArea></component>"),
         5, "the EEPROM holds 64"},
        {"serial too long", WithChassisAttribute("serial=\"ABCDEFGHIJKLM\""), 3,
         "at most 12 characters"},
        {"unknown fault", Rack("", "  <faults>\n    <fault type=\"smoke\"/>\n  </faults>\n"), 8,
         "fault type 'smoke'"},
        {"unknown operation",
         Rack("", "  <faults><fault type=\"operation\" operation=\"get_fan\"/></faults>\n"), 7,
         "'get_fan' is no operation"},
    };
    // Each case gets its own model and error text, so nothing carries over. The checks are EXPECTs
    // labelled with `what`, so one wrong case does not hide the later ones.
    for (const ErrorCase& c : cases) {
        RackModel model;
        std::string error;
        EXPECT_FALSE(ParseRackModel(c.xml, "m.xml", &model, &error)) << c.what;
        const std::string where = "m.xml:" + std::to_string(c.line) + ": ";
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test for file name and line.
        EXPECT_EQ(error.rfind(where, 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ModelParser, RefusesMoreThanTwelveChassis) {
    std::string xml = "<rack name=\"R\"><server chassis=\"1\" slot=\"0x80\"/>\n";
    for (int i = 1; i <= 13; ++i) {
        xml += "<chassis recordId=\"1\" productId=\"2\" icmb=\"" + std::to_string(i) +
               "\"><managementProcessor device=\"1\"/></chassis>\n";
    }
    xml += "</rack>";
    RackModel model;
    std::string error;
    EXPECT_FALSE(ParseRackModel(xml, "m.xml", &model, &error));
    EXPECT_NE(error.find("m.xml:14: <chassis>: a rack holds at most 12 chassis"), std::string::npos)
        << error;
}

TEST(ModelParser, RefusesMoreThanItsFaults) {
    std::string faults = "  <faults>\n";
    for (int i = 0; i <= 1024; ++i)
        faults += "<fault type=\"operation\" operation=\"get_chassis\" instance=\"" +
                  std::to_string(i % 256) + "\"/>\n";
    RackModel model;
    std::string error;
    EXPECT_TRUE(ParseRackModel(Rack("", faults.substr(0, faults.rfind("<fault")) + "</faults>\n"),
                               "m.xml", &model, &error))
        << error;
    EXPECT_FALSE(ParseRackModel(Rack("", faults + "</faults>\n"), "m.xml", &model, &error));
    EXPECT_NE(error.find("m.xml:1032: <fault>: a rack model holds at most 1024 faults"),
              std::string::npos)
        << error;
}

TEST(ExampleRacks, ParseAndMatchTheBuiltInRack) {
    const std::string dir = VORLAN_SOURCE_DIR "/examples/racks/";
    // The comparison is exact, whitespace and comments included: a change to either the file or
    // the built-in text has to be made in both.
    EXPECT_EQ(simtest::ReadText(dir + "default.xml"), xrbipmb::kDefaultRackXml);
    struct {
        const char* file;
        size_t chassis;
    } examples[] = {{"default.xml", 3}, {"full.xml", 12}, {"faults.xml", 3}};
    for (const auto& e : examples) {
        const std::string text = simtest::ReadText(dir + e.file);
        EXPECT_EQ(text.rfind("<!-- ", 0), 0u) << e.file << " starts with its description";
        RackModel model;
        std::string error;
        // A parse failure ends the whole test here, since the chassis count of a refused model
        // would mean nothing.
        ASSERT_TRUE(ParseRackModel(text, e.file, &model, &error)) << error;
        EXPECT_EQ(model.chassis.size(), e.chassis) << e.file;
    }
}

}  // namespace
