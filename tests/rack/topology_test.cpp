// The topology report's status words and its enclosure structures built from cached FRU
// areas, including areas whose length bytes point past the cached bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rack_status_words.h"
#include "rack/crack_ipmb.h"
#include "rack/rackxml.h"
#include "rack_test_util.h"
#include "util/xml_text.h"
#include "vex/xmldef.h"

namespace {

using racktest::Bytes;
using racktest::Text8;
using Words = std::vector<std::string>;

// bits picks a word from set or clear for one table entry after another, starting at bit 0; text
// and words are the two results expected. With a null clear table, a cleared bit adds no word.
struct BitCase {
    const char* label;
    int bits;
    const char* const* set;
    const char* const* clear;
    int count;
    std::string text;
    Words words;
};

class GenBitStringTest : public ::testing::TestWithParam<BitCase> {};

TEST_P(GenBitStringTest, TextAndWords) {
    const BitCase& c = GetParam();
    char out[kScratchTextSize] = {};
    // The return value is the number of bits looked at, not of words written: the first supply row
    // writes two words but returns 3.
    EXPECT_EQ(CRackIpmb::GenBitString(out, c.bits, c.set, c.clear, c.count), c.count);
    EXPECT_EQ(std::string(out), c.text);
    EXPECT_EQ(CRackIpmb::SplitStatusWords(out), c.words);
}

using namespace rackstatus;
// The separator stands before the word of a later bit, even when no word came before it: 0b110
// gives " ACOK Fail", while 0b011 gives "PSON ACOK" with nothing after it. The fuse row shifts
// both tables by kNetFuseFirst, so bit 0 reads the entry at that index. Labels become test names,
// so they are limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tables, GenBitStringTest,
    ::testing::Values(
        // A text that begins with a space yields no word at all.
        BitCase{"supply_fail_without_pson", 0b110, powerSupplyStatus, nullptr, 3, " ACOK Fail", {}},
        BitCase{"supply_pson_acok",
                0b011,
                powerSupplyStatus,
                nullptr,
                3,
                "PSON ACOK",
                {"PSON", "ACOK"}},
        BitCase{"switch_type1",
                0x0009,
                switchType1Set,
                switchType1Clear,
                16,
                "RJ45-10Absent RJ45-6Present Fan1OK Fan2Failed Fan1Present Fan2Present",
                {"RJ45-10Absent", "RJ45-6Present", "Fan1OK", "Fan2Failed", "Fan1Present",
                 "Fan2Present"}},
        BitCase{"switch_type2_unlisted_bits_silent",
                0x0004,
                switchType2Set,
                switchType2Clear,
                3,
                "SwitchFailedPost SwitchProcessorOK",
                {"SwitchFailedPost", "SwitchProcessorOK"}},
        BitCase{"net_fuses_use_a_b_entries",
                0b01,
                fuseOk + kNetFuseFirst,
                fuseFailed + kNetFuseFirst,
                2,
                "A(OK) B(KO)",
                {"A(OK)", "B(KO)"}},
        BitCase{"load_and_redundancy",
                0b10,
                loadSet,
                loadClear,
                2,
                "NoLoadBalance Master",
                {"NoLoadBalance", "Master"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(GenBitStringTest, StaysInsideTheOutputBuffer) {
    // The limit passed below is 16 but the array has 24 zeroed bytes, so a write just past the
    // limit lands in memory the test owns and shows up as a nonzero out[16].
    char out[24];
    std::memset(out, 0, sizeof(out));
    CRackIpmb::GenBitString(out, 0, redundancyFaults, redundancyGood, kRedundancyBits, 16);
    EXPECT_LT(std::strlen(out), 16u);
    EXPECT_EQ(out[16], 0);
}

// Two spaces in a row enclose an empty word, which ends the split, so B is lost from "A  B". The
// extra parentheses keep the macro from splitting the list at its comma.
TEST(SplitStatusWordsTest, StopsAtFirstEmptyWord) {
    EXPECT_EQ(CRackIpmb::SplitStatusWords("A  B"), Words{"A"});
    EXPECT_EQ(CRackIpmb::SplitStatusWords("A B "), (Words{"A", "B"}));
    EXPECT_EQ(CRackIpmb::SplitStatusWords(""), Words{});
}

// A navigator with one chassis whose cache entry the test fills.
class EnclosureReportTest : public ::testing::Test {
  protected:
    chassis_fru_cache& Entry() { return nav.fruCache[0]; }
    // The structures DisplayChassisComponent adds, and one property's value in them.
    std::vector<XmlObject> Report() {
        XmlObject chassis;
        chassis.SetTag(xmldef::structure);
        nav.DisplayChassisComponent(chassis, 0, 0);
        return chassis.GetObjects();
    }
    static std::string Value(const XmlObject& structure, const char* name) {
        for (const XmlObject& property : structure.GetObjects())
            if (property.GetAttributeValue(xmldef::name) == name)
                return property.GetAttributeValue(xmldef::value);
        return "(absent)";
    }
    // The last two fields begin with a tag byte, 0xD2 or 0xD3, which the report leaves out. 0xC4
    // announces 4 bytes, the tag and A03; 0xCB announces 11, the tag and the ten characters
    // 301240-001.
    static Bytes Board(const std::string& serial) {
        return racktest::BoardArea(
            {Text8("Nordlys"), Text8("Blade S20"), Text8(serial), Text8("301234-K01"),
             Bytes{0xC4, 0xD2, 'A', '0', '3'},
             Bytes{0xCB, 0xD3, '3', '0', '1', '2', '4', '0', '-', '0', '0', '1'}});
    }
    CRackIpmb nav;
};

TEST_F(EnclosureReportTest, ShowsComponentsWithBothAreas) {
    Entry().icmbAddress = 0x0012;
    racktest::AddComponent(Entry(), 0x0E, 1, Board("2V1234"),
                           racktest::ChassisArea({Text8("412345-001 ")}));
    racktest::AddComponent(Entry(), 0x02, 2, Board("2V5678"), racktest::ChassisArea({Text8("x")}));
    Entry().components[1].chassisValid = 0;  // not shown
    const std::vector<XmlObject> report = Report();
    ASSERT_EQ(report.size(), 1u);
    const XmlObject& s = report[0];
    EXPECT_EQ(s.GetAttributeValue(xmldef::name), "Enclosure0");
    EXPECT_EQ(s.GetAttributeValue(xmldef::caption), "Enclosure - Blade S20");
    EXPECT_EQ(Value(s, rackxml::chassisICMBAddrName), "0x0012");
    EXPECT_EQ(Value(s, rackxml::EnclosureI2CAddr), "0x0e");
    EXPECT_EQ(Value(s, rackxml::EnclosureIndex), "0x01");
    EXPECT_EQ(Value(s, rackxml::EnclosureSerialNumber), "2V1234");
    EXPECT_EQ(Value(s, rackxml::EnclosureAutorev), "A03");
    EXPECT_EQ(Value(s, rackxml::EnclosureAssemblyPartNumber), "301240-001");
    EXPECT_EQ(Value(s, rackxml::EnclosureSparePartNumber), "412345-001");  // one byte fewer
}

// Corrupt EEPROMs: each case damages one length byte of a good area; the report and the
// serial number reader stay inside the 128 cached bytes (ASan checks) and show what is
// really there.
TEST_F(EnclosureReportTest, CorruptLengthBytesGiveShorterFields) {
    struct Case {
        const char* label;
        int offset;  // byte of the board area to overwrite
        uint8_t value;
        std::string serial;  // what the report shows
    };
    const Bytes good = Board("2V1234");
    // Offset 24 is the serial number's length byte, not its first character: a 6-byte header, then
    // two fields counted with their own length bytes. Byte 6 is the manufacturer's length byte.
    const int serialOffset = 6 + 8 + 10;  // manufacturer (1+7), product name (1+9)
    // A damaged length moves the place where later fields are read. 0xFF claims 63 bytes: at byte
    // 6 the manufacturer swallows bytes 7 to 69, the real serial number among them, and the report
    // shows an empty one. At byte 24 the serial number runs on through the fields after it, so its
    // expected text is cut below at the first NUL.
    const Case cases[] = {
        {"area_length_far_past_cache", 1, 0xFF, "2V1234"},
        {"manufacturer_runs_past_cache", 6, 0xFF, ""},
        {"serial_runs_past_cache", serialOffset, 0xFF,
         std::string(reinterpret_cast<const char*>(good.data()) + serialOffset + 1,
                     kFruAreaSize - serialOffset - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Entry() = chassis_fru_cache{};
        Bytes board = good;
        board[static_cast<size_t>(c.offset)] = c.value;
        // The chassis area's part number claims 63 bytes three bytes before the end.
        Bytes chassis = racktest::ChassisArea({});
        chassis[3] = 0xFF;
        racktest::AddComponent(Entry(), 0x0E, 1, board, chassis);
        const std::vector<XmlObject> report = Report();
        ASSERT_EQ(report.size(), 1u);
        // The report shows the 8-bit text as Latin-1; the navigator keeps its raw bytes.
        const std::string raw = c.serial.substr(0, c.serial.find('\0'));
        EXPECT_EQ(Value(report[0], rackxml::EnclosureSerialNumber), xmltext::FromLatin1(raw));
        // The part number's text starts at byte 4 of the area, which leaves 128 - 4 = 124 cached
        // bytes.
        EXPECT_LE(Value(report[0], rackxml::EnclosureSparePartNumber).size(), 124u);

        uint8_t out[80];
        const int found = nav.GetSerialNoFromKnownFRUData(0, 0, out, sizeof(out));
        // Without a serial number, out is left alone because nothing has initialised it. Otherwise
        // the 80-byte buffer has room for 79 characters and the NUL.
        if (found) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), raw.substr(0, 79));
        }
    }
}

TEST_F(EnclosureReportTest, CorruptComponentCountStaysInsideTheCache) {
    racktest::AddComponent(Entry(), 0x0E, 1, Board("A1"), racktest::ChassisArea({Text8("P")}));
    Entry().componentCount = 1000;
    EXPECT_EQ(Report().size(), 1u);
    uint8_t out[8];
    // Component 14 lies below the damaged count of 1000, so the count alone cannot be what refuses
    // it. Chassis 12 is refused as well, and both calls return 0.
    EXPECT_EQ(nav.GetSerialNoFromKnownFRUData(0, 14, out, sizeof(out)), 0);
    EXPECT_EQ(nav.GetSerialNoFromKnownFRUData(12, 0, out, sizeof(out)), 0);
}

TEST_F(EnclosureReportTest, SerialNumberIsCutToTheCallersBuffer) {
    racktest::AddComponent(Entry(), 0x0E, 1, Board("2V1234ABCD"), racktest::ChassisArea({}));
    // Five bytes hold four characters and the NUL, and a serial number cut to fit still counts as
    // found.
    uint8_t out[5];
    ASSERT_EQ(nav.GetSerialNoFromKnownFRUData(0, 0, out, sizeof(out)), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(out), "2V12");
}

// The area after a new serial number when it cannot be read back from the rack.
TEST(RebuildBoardAreaTest, RepacksLengthPaddingAndChecksum) {
    Bytes area =
        racktest::BoardArea({Text8("Nordlys"), Text8("Blade"), Text8("OLD"), Text8("PN-1")});
    const int serialOffset = 6 + 8 + 6;
    const Bytes field = Text8("NEW-SERIAL-0001");
    // The old length, 3, counts the text OLD without its length byte, while the new field is
    // passed with it: 16 bytes for 15 characters.
    CRackIpmb::RebuildBoardArea(area.data(), serialOffset, 3, field.data(),
                                static_cast<int>(field.size()));
    const Bytes expected = racktest::BoardArea(
        {Text8("Nordlys"), Text8("Blade"), Text8("NEW-SERIAL-0001"), Text8("PN-1")});
    // The whole area is compared, so the moved part number, the padding and the checksum must
    // match too. The call gets a bare pointer and cannot resize area, so both areas must start out
    // equally long.
    EXPECT_EQ(area, expected);
}

}  // namespace
