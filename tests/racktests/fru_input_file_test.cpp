// The FRU input file: entries, serial number rules with "File:" values, and every refusal.
#include <gtest/gtest.h>

#include <string>

#include "file_fixture.h"
#include "racktests/fru_input_file.h"
#include "support/memory_limit.h"
#include "vex/vex.h"

namespace {

using FruInputFile = racktest::InWorkFolder;

// Builds an enclosure with all three parts present; cases that lack a part spell out their XML
// instead. Values are inserted unescaped.
std::string Enclosure(const std::string& icmb, const std::string& i2c, const std::string& serial) {
    return "<Enclosure><ICMB address=\"" + icmb + "\"/><I2C address=\"" + i2c +
           "\"/><SERIALNO value=\"" + serial + "\"/></Enclosure>";
}

// The message of the VexError that reading the file throws, or "" when it reads.
std::string ReadError(const std::string& path, FruComponentTable& table) {
    // The entry count is dropped and the table stays with the caller, so "" tells only that no
    // VexError was thrown.
    try {
        ReadFruInputFile(path, table);
    } catch (const VexError& error) {
        return error.GetMessage();
    }
    return "";
}

// Returns "" for an accepted value, whatever serial number came of it; tests that need the serial
// number call TakeSerialNumber directly.
std::string TakeError(const std::string& value) {
    try {
        TakeSerialNumber(value);
    } catch (const VexError& error) {
        return error.GetMessage();
    }
    return "";
}

TEST_F(FruInputFile, ReadsEveryEnclosureWithItsChassisNumber) {
    const std::string path =
        Write("in.xml", "<FRU><CHASSIS value=\"2\">" + Enclosure("0x0030", "0E", "ps3k 01") +
                            Enclosure("30", "0x12", "PS3K02") + "</CHASSIS><CHASSIS value=\"0\">" +
                            Enclosure("10", "18", "MP52K0098") + "</CHASSIS></FRU>");
    FruComponentTable table{};
    // Entries fill the table in document order across CHASSIS elements, and the result is their
    // total: two from chassis 2, then one from chassis 0.
    ASSERT_EQ(ReadFruInputFile(path, table), 3);
    EXPECT_EQ(table[0].chassisNumber, 2);
    // Addresses are read as hexadecimal with or without the 0x prefix and leading zeros: "0x0030"
    // gives 0x30, "0E" gives 0x0E, and the plain "10" further down gives 0x10, not ten.
    EXPECT_EQ(table[0].icmbAddress, 0x30);
    EXPECT_EQ(table[0].i2cAddress, 0x0E);
    EXPECT_STREQ(table[0].serialNumber, "PS3K 01");  // stored upper-cased
    // The blank counts: "PS3K 01" has seven characters.
    EXPECT_EQ(table[0].serialLength, 7);
    EXPECT_EQ(table[1].chassisNumber, 2);
    EXPECT_EQ(table[1].i2cAddress, 0x12);
    // Zero is a valid chassis number but also what the zeroed table held before, so it is the
    // count and the ICMB address that show this entry was filled.
    EXPECT_EQ(table[2].chassisNumber, 0);
    EXPECT_EQ(table[2].icmbAddress, 0x10);
}

TEST_F(FruInputFile, HoldsAtMostTwentyComponents) {
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += Enclosure("30", "0E", "S" + std::to_string(i));
    FruComponentTable table{};
    EXPECT_EQ(
        ReadFruInputFile(Write("20.xml", "<CHASSIS value=\"1\">" + twenty + "</CHASSIS>"), table),
        20);
    // The 21st component sits in a second CHASSIS, which shows that the limit holds for the whole
    // file and not for each chassis.
    const std::string more = "<FRU><CHASSIS value=\"1\">" + twenty +
                             "</CHASSIS><CHASSIS value=\"2\">" + Enclosure("30", "0E", "S20") +
                             "</CHASSIS></FRU>";
    EXPECT_EQ(ReadError(Write("21.xml", more), table), "Input file lists more than 20 components.");
}

TEST_F(FruInputFile, RefusesMissingOrUnreadableParts) {
    // Each body breaks one thing in an otherwise complete file, so the message can be tied to that
    // part. An absent element is reported as missing, but one with an empty address, as in "I2C
    // empty", as invalid.
    const struct {
        const char* name;
        std::string body;
        const char* message;
    } cases[] = {
        {"no ICMB",
         "<CHASSIS value=\"1\"><Enclosure><I2C address=\"0E\"/><SERIALNO value=\"A\"/>"
         "</Enclosure></CHASSIS>",
         "ICMB Address is missing."},
        {"no I2C",
         "<CHASSIS value=\"1\"><Enclosure><ICMB address=\"30\"/><SERIALNO value=\"A\"/>"
         "</Enclosure></CHASSIS>",
         "I2C Address is missing."},
        {"no SERIALNO",
         "<CHASSIS value=\"1\"><Enclosure><ICMB address=\"30\"/>"
         "<I2C address=\"0E\"/></Enclosure></CHASSIS>",
         "Serial Number is missing."},
        {"bad serial", "<CHASSIS value=\"1\">" + Enclosure("30", "0E", "AB-1") + "</CHASSIS>",
         "Serial Number format or size is invalid."},
        {"no chassis number", "<CHASSIS>" + Enclosure("30", "0E", "A") + "</CHASSIS>",
         "Chassis number is invalid."},
        {"chassis number text",
         "<CHASSIS value=\"one\">" + Enclosure("30", "0E", "A") + "</CHASSIS>",
         "Chassis number is invalid."},
        {"ICMB text", "<CHASSIS value=\"1\">" + Enclosure("zz", "0E", "A") + "</CHASSIS>",
         "ICMB Address is invalid."},
        {"I2C empty", "<CHASSIS value=\"1\">" + Enclosure("30", "", "A") + "</CHASSIS>",
         "I2C Address is invalid."},
        {"not XML", "<CHASSIS value=\"1\">", "Unable to locate and load input file."},
    };
    for (const auto& c : cases) {
        // A new table for each case keeps entries read before one refusal out of the next case.
        FruComponentTable table{};
        EXPECT_EQ(ReadError(Write("case.xml", c.body), table), c.message) << c.name;
    }
    FruComponentTable table{};
    // An absent file is an error here, with the same message as malformed XML; the firmware list
    // reader returns false for both instead.
    EXPECT_EQ(ReadError("absent.xml", table), "Unable to locate and load input file.");
}

TEST_F(FruInputFile, WithoutEnclosuresGivesNoEntries) {
    FruComponentTable table{};
    // The Enclosure stands outside any CHASSIS and is passed over; were it read, its lack of an
    // ICMB element would be refused.
    EXPECT_EQ(ReadFruInputFile(Write("none.xml", "<FRU><Enclosure/></FRU>"), table), 0);
    // A CHASSIS without components needs no number.
    EXPECT_EQ(ReadFruInputFile(Write("empty.xml", "<FRU><CHASSIS/></FRU>"), table), 0);
}

TEST_F(FruInputFile, SerialNumberRules) {
    // Accepted values hold letters, digits and blanks, 1 to 14 characters long, and come back in
    // upper case. The blank in "abc 123" passes while a tab does not, so not all white space is
    // allowed.
    const struct {
        const char* value;
        const char* serial;  // null: refused
    } cases[] = {
        {"abc 123", "ABC 123"},
        {"ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN"},  // 14
        {"ABCDEFGHIJKLMNO", nullptr},          // 15
        {"", nullptr},
        {"AB-12", nullptr},
        {"AB\t12", nullptr},
    };
    for (const auto& c : cases) {
        // The null marker has to be sorted out first, because comparing a string with a null
        // character pointer is undefined.
        if (c.serial != nullptr)
            EXPECT_EQ(TakeSerialNumber(c.value), c.serial) << c.value;
        else
            EXPECT_EQ(TakeError(c.value), "Serial Number format or size is invalid.") << c.value;
    }
}

TEST_F(FruInputFile, FileValuesReadTheFirstNonEmptyLine) {
    // Two empty lines are skipped, "ps3k77001a" is taken and upper-cased like a value given
    // directly, and the line after it is never used.
    Write("serial.txt", "\n\nps3k77001a\nIGNORED\n");
    Write("blank.txt", "\n\n");
    // No "lead.txt" without the blank is written, so a reader that trimmed the path would find no
    // file and the check below would fail.
    Write(" lead.txt", "LEAD1\n");
    Write("long.txt", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\n");  // 23 characters count: too long
    // The kept 24 characters leave 19 for the path: "abcdefghijklmnopqrs".
    Write("abcdefghijklmnopqrs", "CUT1\n");
    EXPECT_EQ(TakeSerialNumber("File:serial.txt"), "PS3K77001A");
    EXPECT_EQ(TakeSerialNumber("fIlE:serial.txt"), "PS3K77001A");
    EXPECT_EQ(TakeSerialNumber("File: lead.txt"), "LEAD1");  // the blank is part of the path
    // The value has 31 characters; cut to 24 it loses "tuvwxyz", and after the 5 of "File:" the
    // path ends at "s". Just that shortened name exists, so CUT1 proves the cut.
    EXPECT_EQ(TakeSerialNumber("File:abcdefghijklmnopqrstuvwxyz"), "CUT1");
    // No usable line, too long a line and no file all end in the message of a badly formed value,
    // so callers cannot tell these causes apart.
    for (const char* refused : {"File:blank.txt", "File:long.txt", "File:absent.txt"})
        EXPECT_EQ(TakeError(refused), "Serial Number format or size is invalid.") << refused;
}

// The file is read up to one byte past its limit: a larger one, or a device without end, is
// refused with the limit's message (checked under a memory and time limit, so a regression
// cannot exhaust the machine).
TEST_F(FruInputFile, AFileLargerThanTheLimitIsRefusedUnread) {
    const std::string list =
        "<FRU><CHASSIS value=\"1\">" + Enclosure("30", "0E", "S1") + "</CHASSIS></FRU>";
    // Trailing blanks fill the file up to exactly the limit without adding entries, so the count
    // of 1 below shows that the list was still read in full.
    const std::string atLimit = list + std::string(kMaxFruInputFileBytes - list.size(), ' ');
    const std::string tooLarge = "Input file is larger than 1048576 bytes.";
    FruComponentTable table{};
    EXPECT_EQ(ReadFruInputFile(Write("limit.xml", atLimit), table), 1);
    EXPECT_EQ(ReadError(Write("over.xml", atLimit + " "), table), tooLarge);
    // The skip comes after the checks on ordinary files, so those run in sanitizer builds too.
    if (!support::kAddressSpaceLimitsWork)
        GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    // /dev/zero delivers zero bytes without end and without a newline, so neither the end of the
    // file nor the end of a line stops a reader; just its own bound does. The second check runs
    // only if the first one holds, and either failing makes the status nonzero.
    const int status = support::RunInBoundedChild(4 * kMaxFruInputFileBytes, [&] {
        FruComponentTable inChild{};
        // A "File:" serial number reads a bounded part of the file for its first line.
        return ReadError("/dev/zero", inChild) == tooLarge &&
               TakeError("File:/dev/zero") == "Serial Number format or size is invalid.";
    });
    EXPECT_EQ(status, 0) << "2: memory ran out; 142: the reading did not end";
}

}  // namespace
