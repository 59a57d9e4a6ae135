// The pure rules of two rack tests: reading a firmware revision text and judging a blade
// enclosure serial number.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "racktests/firmware_validation_test.h"
#include "racktests/serial_number_format_test.h"
#include "vex/vex.h"

namespace {

struct RevisionCase {
    const char* text;
    int major;
    int minor;
};

TEST(FetchFWRevisionNo, SplitsMajorDecimalAndMinorHex) {
    const RevisionCase cases[] = {
        {"2.10", 2, 0x10}, {"2.1", 2, 0x10},  // one minor digit counts as that digit and 0
        {"2.0F", 2, 0x0F}, {"3.05", 3, 0x05}, {"2", 2, 255},  // no minor part: 255
        {"", 255, 255},    {"x.1", 0, 0x10},                  // a major without digits is 0
        {"2..1", 2, 0x10}, {"1\t2", 1, 0x20}, {"2.10.7", 2, 0x10},
    };
    for (const RevisionCase& c : cases) {
        char buffer[256] = {};
        std::strcpy(buffer, c.text);
        int major = 0;
        int minor = 0;
        FirmwareValidationTest::FetchFWRevisionNo(buffer, &major, &minor);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
    }
}

struct SerialCase {
    int type;
    const char* serial;
    bool passes;          // when no error is expected
    const char* message;  // the error expected, or null
};

constexpr char kNotBlade[] =
    "It is not a blade enclosure. Serial number format test only applicable for blade "
    "enclosures.";
constexpr char kTooLong[] = "Blade enclosure's serial number length is more than 10 characters.";
constexpr char kHyphen[] = "Blade enclosure's serial number format is not valid.";

TEST(CheckSerialNumberFormat, JudgesTypeLengthAndHyphen) {
    const SerialCase cases[] = {
        {2, "KB4102X7Q", true, nullptr},
        {7, "ABCDEFGHIJ", true, nullptr},     // exactly 10
        {2, "ab c!x_9", true, nullptr},       // no rule but the hyphen
        {2, "", false, nullptr},              // empty: fails without an error
        {2, "ABCDEFGHIJ ", false, kTooLong},  // a trailing blank counts
        {2, "KB7-2210", false, kHyphen},
        {2, "KB7-2210-AB", false, kTooLong},  // length is judged before the hyphen
        {3, "PS3300912", false, kNotBlade},
        {0, "", false, kNotBlade},
    };
    for (const SerialCase& c : cases) {
        try {
            EXPECT_EQ(SerialNumberFormatTest::checkSerialNumberFormat(c.type, c.serial), c.passes)
                << c.serial;
            EXPECT_EQ(c.message, nullptr) << c.serial;
        } catch (const VexError& error) {
            ASSERT_NE(c.message, nullptr) << c.serial << ": " << error.GetMessage();
            EXPECT_EQ(error.GetMessage(), c.message) << c.serial;
        }
    }
}

}  // namespace
