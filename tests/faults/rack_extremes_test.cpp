// Racks at the limits of the records: the most chassis, components, supplies, switches and
// blades the records allow, and every text and FRU field at its longest. Identification
// describes all of it, every test answers, and the state file carries it whole.
#include <string>

#include "fault_host.h"

namespace faults {
namespace {

// A text of exactly n characters that shows where it was cut, if it ever is.
std::string Longest(const std::string& head, size_t n) {
    // The head makes the text recognisable and the filler depends on the position. Longest("Rack",
    // 12) starts at size 4, appends 'E' to 'L' and gives "RackEFGHIJKL".
    std::string text = head;
    while (text.size() < n)
        text += static_cast<char>('A' + text.size() % 26);
    // A head longer than n skips the loop and is cut here: Longest("manufacturer", 8) gives
    // "manufact".
    return text.substr(0, n);
}

// The element name is also the head of its value, so a value that turns up under a different name
// can be recognised. The text is only letters and needs no XML escaping.
std::string Field(const char* name, size_t length) {
    return "<" + std::string(name) + ">" + Longest(name, length) + "</" + name + ">";
}

// One FRU component; `fieldLength` characters per text field (63 is the most a field holds).
std::string Component(int device, size_t fieldLength, int eepromSize) {
    // The custom text is one character shorter than the other fields, 62 when they have 63.
    // fieldLength must be at least 1, because 0 - 1 wraps round to a huge size_t and Longest would
    // try to fill that much.
    std::string text = "<component device=\"" + std::to_string(device) + "\" eepromSize=\"" +
                       std::to_string(eepromSize) + "\"><chassisArea>" +
                       Field("partNumber", fieldLength) + Field("serialNumber", fieldLength) +
                       "</chassisArea><boardArea>" + Field("manufacturer", fieldLength) +
                       Field("productName", fieldLength) + Field("serialNumber", fieldLength) +
                       Field("partNumber", fieldLength) + Field("fruFileId", fieldLength) +
                       "<custom tag=\"0xD7\">" + Longest("custom", fieldLength - 1) +
                       "</custom></boardArea></component>";
    return text;
}

// 12 chassis: blade enclosures with every component position, 16 blades, both switches and
// two management processors, and power enclosures with every position and all six supplies.
std::string Model(size_t nameLength, size_t fieldLength, int eepromSize) {
    // The server's chassis 0x10 is the icmb value of the first chassis below, which is written in
    // decimal as 0x10 + 0 = 16.
    std::string text = "<rack name=\"" + Longest("Rack", nameLength) + "\">" +
                       "<server chassis=\"0x10\" slot=\"0x80\"/>";
    for (int c = 0; c < 12; ++c) {
        // Every third chassis is a power enclosure: c = 2, 5, 8 and 11. The other eight alternate
        // between product 2 (c = 0, 3, 6, 9) and product 7 (c = 1, 4, 7, 10).
        const bool power = c % 3 == 2;
        const int productId = power ? 3 : (c % 3 == 0 ? 2 : 7);
        // Names and serial numbers contain c, so they differ between chassis even after filling: c
        // = 1 gives "SN1DEFGHIJKL" and c = 10 gives "SN10EFGHIJKL".
        text += "<chassis recordId=\"" + std::to_string(c + 1) + "\" productId=\"" +
                std::to_string(productId) + "\" icmb=\"" + std::to_string(0x10 + c) +
                "\" serial=\"" + Longest("SN" + std::to_string(c), 12) +
                "\" fwMajor=\"255\" fwMinor=\"0xFF\" powerZone=\"255\" name=\"" +
                Longest("Chassis" + std::to_string(c), nameLength) + "\">";
        if (power) {
            text +=
                "<pimbo temperature=\"255\" tempA=\"255\" tempB=\"255\" loadMode=\"3\" "
                "redundancy=\"0x3FF\"/>";
            for (int s = 1; s <= 6; ++s)
                text += "<supply position=\"" + std::to_string(s) +
                        "\" ctrlReg=\"255\" outCur=\"0xFFFFFF\" maxOutCur=\"0xFFFFFF\" "
                        "minOutCur=\"0xFFFFFF\" lineVolts=\"65535\" inTemp=\"255,255,255\" "
                        "outTemp=\"255,255,255\" status=\"255\" fwMajor=\"255\" fwMinor=\"255\"/>";
            // Power enclosures use device numbers 11 to 18, eight components; blade enclosures use
            // 1 to 10, so the two ranges do not overlap.
            for (int d = 11; d <= 18; ++d)
                text += Component(d, fieldLength, eepromSize);
        } else {
            text +=
                "<vorna temperature=\"255\" voltA=\"255\" voltB=\"255\" fuseA=\"0xFF\" "
                "fuseB=\"0xFF\" netFuseA=\"3\" netFuseB=\"3\" netSlotType=\"3\"/>";
            for (int s = 1; s <= 2; ++s)
                text += "<switch position=\"" + std::to_string(s) +
                        "\" type=\"255\" status=\"0xFFFF\"/>";
            for (int b = 1; b <= 16; ++b)
                text += "<blade slot=\"" + std::to_string(b) +
                        "\" manufacturer=\"255\" productId=\"0xFFFF\"/>";
            for (int m = 1; m <= 2; ++m)
                text += "<managementProcessor device=\"" + std::to_string(m) +
                        "\" fwMajor=\"127\" fwMinor=\"255\" manufacturerId=\"0xFFFFF\" "
                        "productId=\"0xFFFF\"/>";
            for (int d = 1; d <= 10; ++d)
                text += Component(d, fieldLength, eepromSize);
        }
        text += "</chassis>";
    }
    return text + "</rack>";
}

struct Case {
    const char* label;
    size_t nameLength, fieldLength;
    int eepromSize;
};
// Both cases build the same number of elements and differ only in text lengths and EEPROM size, so
// a failure in the second case alone points to those.
const Case kCases[] = {
    {"largest sizes", 12, 8, 256},
    {"every field at its longest", 99, 63, 2048},
};

TEST(RackExtremesTest, IdentifiesRunsAndKeepsTheWholeRack) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        const std::string model = TempPath("extreme.xml");
        WriteText(model, Model(c.nameLength, c.fieldLength, c.eepromSize));
        UseSimulator(model);
        Host::Get().Reset(Answer::Scripted, {ButtonReply(0), ButtonReply(0), ButtonReply(0)});
        const std::string state = TempPath("extreme.state");
        // With no file at this path the session has nothing to restore, so the rack can only come
        // from Identify.
        std::remove(state.c_str());
        {
            // The block ends this session before the second block opens another one on the same
            // state file.
            Session session(state);
            const XmlObject answer = session.Identify();
            const std::vector<const XmlObject*> devices = Devices(answer);
            // An assertion rather than an expectation, because devices[0] below would be out of
            // range on an empty list.
            ASSERT_EQ(devices.size(), 1u);
            EXPECT_EQ(ErrorCodeOf(answer), "");
            EXPECT_EQ(devices[0]->GetAttributeValue(xmldef::description, ""),
                      Longest("Rack", c.nameLength));
            const std::string text = answer.GetXmlString();
            // The closing quote belongs to the search text: without it "rackChassis1" would also
            // be found in "rackChassis10" and "rackChassis11".
            for (int chassis = 0; chassis < 12; ++chassis)
                EXPECT_NE(text.find("name=\"rackChassis" + std::to_string(chassis) + "\""),
                          std::string::npos)
                    << chassis;
            for (int chassis = 0; chassis < 12; ++chassis) {
                const std::string number = "chassisNo=\"" + std::to_string(chassis) + "\"";
                // Only the tag is checked, so a test may pass or fail on these extreme values as
                // long as it returns a result. That makes 12 * 4 = 48 runs for each case.
                for (const char* test : {"firmwareValidationTest", "serialNumberFormatTest",
                                         "chassisPowerZoneTest", "NoFaultsFoundTest"})
                    EXPECT_EQ(session.Run(test, number).GetTag(), xmldef::testResult) << test;
            }
            EXPECT_EQ(session.Run("UIDTest").GetAttributeValue(xmldef::currentState, ""), "passed");
            // This call names the file for the saved state, so it has to come after the runs and
            // before the block that restores from it.
            session.api.Uninitialize(
                ("<configuration persistentFilename=\"" + state + "\"/>").c_str());
        }
        {
            Session restored(state);
            EXPECT_TRUE(restored.HasRack());
            // Each chassis in the model has fwMajor 255 and fwMinor 0xFF, so the expected revision
            // has a decimal major and a hexadecimal minor part. A pass without a new Identify
            // shows that the revision came back from the file.
            EXPECT_EQ(
                restored
                    .Run("firmwareValidationTest", "chassisNo=\"2\" chassisCntlrFWRev=\"255.FF\"")
                    .GetAttributeValue(xmldef::currentState, ""),
                "passed");
        }
        std::remove(state.c_str());
        std::remove(model.c_str());
    }
}

}  // namespace
}  // namespace faults
