// The firmware list file: exclusions per chassis and the bounds of the exclusion table.
#include <gtest/gtest.h>

#include <string>

#include "file_fixture.h"
#include "racktests/firmware_list_file.h"
#include "support/memory_limit.h"
#include "vex/vex.h"

namespace {

using FirmwareListFile = racktest::InWorkFolder;

// Splits revisions at commas into one EXCLUDE each. For "2.1,3.0A" the first pass finds the comma
// at 3, takes "2.1" and moves start to 4; the second finds none, takes "3.0A" and sets start to 9,
// past the end. An empty string gives a CHASSIS without exclusions. Values go in unescaped, so
// they must not hold XML special characters.
std::string Chassis(const std::string& number, const std::string& revisions) {
    std::string text = "<CHASSIS value=\"" + number + "\">";
    for (size_t start = 0; start < revisions.size();) {
        size_t end = revisions.find(',', start);
        if (end == std::string::npos)
            end = revisions.size();
        text += "<EXCLUDE firmware=\"" + revisions.substr(start, end - start) + "\"/>";
        start = end + 1;
    }
    return text + "</CHASSIS>";
}

// The error's message, followed by " [detail]" when it carries one.
std::string ReadError(const std::string& path) {
    // A fresh table for each call, so records from an earlier file cannot count towards the limits
    // of this one.
    FirmwareExclusionTable table;
    try {
        // The returned bool is dropped, so an empty result means that no VexError came, not that
        // the list was loaded.
        ReadFirmwareListFile(path, table);
    } catch (const VexError& error) {
        return error.GetMessage() + (error.GetDetail().empty() ? "" : " [detail]");
    }
    return "";
}

TEST_F(FirmwareListFile, EveryRecordOfAChassisIsConsulted) {
    FirmwareExclusionTable table;
    ASSERT_TRUE(ReadFirmwareListFile(
        Write("list.xml", "<FIRMWARE>" + Chassis("0", "2.1,3.0A") + Chassis("1", "2.08") +
                              Chassis("0", "4.20") + "</FIRMWARE>"),
        table));
    // The listed "2.1" matches 0x10, not 0x01: a single digit after the point stands for the high
    // half of the byte, while "2.08" matches 0x08.
    EXPECT_TRUE(table.Excludes(0, 2, 0x10));
    EXPECT_TRUE(table.Excludes(0, 3, 0x0A));
    // 4.20 stands in the second record of chassis 0, after the one of chassis 1, so a lookup that
    // stopped at the first record of a chassis would miss it.
    EXPECT_TRUE(table.Excludes(0, 4, 0x20));
    // 2.08 is listed for chassis 1 alone; this pair of checks shows that exclusions do not leak
    // from one chassis to another.
    EXPECT_FALSE(table.Excludes(0, 2, 0x08));
    EXPECT_TRUE(table.Excludes(1, 2, 0x08));
}

TEST_F(FirmwareListFile, AFileThatDoesNotLoadMeansNoExclusions) {
    FirmwareExclusionTable table;
    // One table goes through all three calls, and none of them may throw: a VexError would leave
    // the test body and fail it.
    EXPECT_FALSE(ReadFirmwareListFile("", table));
    EXPECT_FALSE(ReadFirmwareListFile("absent.xml", table));
    EXPECT_FALSE(ReadFirmwareListFile(Write("bad.xml", "<FIRMWARE>"), table));
    EXPECT_FALSE(table.Excludes(0, 255, 255));
}

TEST_F(FirmwareListFile, RefusesWhatTheTableCannotHold) {
    std::string twelve;
    std::string twenty;
    // Twelve records with the numbers 0 to 11, each valid, so the record count is the one limit
    // this list touches.
    for (int i = 0; i < 12; ++i)
        twelve += Chassis(std::to_string(i % 12), "1.00");
    for (int i = 0; i < 20; ++i)
        twenty += (twenty.empty() ? "" : ",") + std::to_string(i) + ".00";
    EXPECT_EQ(ReadError(Write("12.xml", "<F>" + twelve + "</F>")), "");
    EXPECT_EQ(ReadError(Write("20.xml", Chassis("3", twenty))), "");

    // Most cases go one step past a bound: the 13th record repeats chassis 0 and excludes nothing,
    // so records are counted rather than distinct chassis, and "2." with 254 digits makes 256
    // characters.
    const struct {
        const char* name;
        std::string body;
        std::string message;
    } cases[] = {
        {"13 records", "<F>" + twelve + Chassis("0", "") + "</F>",
         "Firmware list file has more than 12 chassis records. [detail]"},
        {"21 revisions", Chassis("3", twenty + ",9.99"),
         "Firmware list file has more than 20 revisions for chassis 3. [detail]"},
        {"chassis 12", Chassis("12", "1.00"), "Chassis number is invalid."},
        {"no chassis number", "<CHASSIS><EXCLUDE firmware=\"1.0\"/></CHASSIS>",
         "Chassis number is invalid."},
        {"no revision", "<CHASSIS value=\"1\"><EXCLUDE/></CHASSIS>",
         "Firmware revision is invalid. [detail]"},
        {"revision text", Chassis("1", "v2.1"), "Firmware revision is invalid. [detail]"},
        {"256 characters", Chassis("1", "2." + std::string(254, '1')),
         "Firmware revision text is longer than 255 characters. [detail]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(Write("case.xml", c.body)), c.message) << c.name;
}

// A list that is too large is refused, not ignored like a missing one: ignoring it could
// let a rejected revision pass. Read up to one byte past the limit, so /dev/zero is refused
// at once (checked under a memory limit, so a regression cannot exhaust the machine).
TEST_F(FirmwareListFile, AFileLargerThanTheLimitIsRefusedUnread) {
    const std::string list = "<FIRMWARE>" + Chassis("0", "2.1") + "</FIRMWARE>";
    // Newlines after the root element bring the file to exactly the limit and keep it well-formed.
    // The list must be shorter than the limit, or the unsigned subtraction would wrap.
    const std::string atLimit = list + std::string(kMaxFirmwareListBytes - list.size(), '\n');
    FirmwareExclusionTable table;
    ASSERT_TRUE(ReadFirmwareListFile(Write("limit.xml", atLimit), table));
    EXPECT_TRUE(table.Excludes(0, 2, 0x10));
    const std::string refused = "Firmware list file is larger than 1048576 bytes. [detail]";
    // One more newline changes nothing but the size, so the refusal can come from the limit alone.
    EXPECT_EQ(ReadError(Write("over.xml", atLimit + "\n")), refused);
    if (!support::kAddressSpaceLimitsWork)
        GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    // The child reports through its status, as a failed expectation inside it would not reach this
    // process; the lambda therefore compares the message itself and returns a bool.
    const int status = support::RunInBoundedChild(
        4 * kMaxFirmwareListBytes, [&] { return ReadError("/dev/zero") == refused; });
    EXPECT_EQ(status, 0) << "2: memory ran out";
}

}  // namespace
