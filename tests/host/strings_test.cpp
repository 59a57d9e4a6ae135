/*
 * Checks the string helpers against tables of inputs and expected results, with a few direct
 * assertions for the simpler ones. The natural-order comparison gets two tests: a table that fixes
 * particular orderings, then one that runs names through pairs and triples to show the result is
 * usable as a sort order. The tokenizer is walked step by step, because its separator and
 * remainder describe the token just taken. The number parsers are tested on readable, partly
 * readable and unreadable text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vex/strings.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests depend on its sign and not on its size.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

// Digit runs compare by value, so disk2 precedes disk10, even when the numbers exceed 64 bits.
// Leading zeros count only as a last resort: a01 follows a1, yet a01b precedes a1c because b
// against c decides first. The \xff case requires bytes to compare as unsigned.
TEST(Strings, StrnumcmpNaturalOrder) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"disk2", "disk10", -1},
        {"disk10", "disk2", 1},
        {"disk2", "disk2", 0},
        {"a", "b", -1},
        {"", "", 0},
        {"", "a", -1},
        {"a1b2", "a1b10", -1},
        {"a01", "a1", 1},
        {"a1", "a01", -1},
        {"a01b", "a1c", -1},
        {"a007", "a7", 1},
        {"x99999999999999999999", "x100000000000000000000", -1},
        {"a1", "a", 1},
        {"1a", "a", -1},
        {"a\xff", "a1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Sign(strnumcmp(c.a, c.b)), c.sign);
    }
}

TEST(Strings, StrnumcmpIsAStrictTotalOrder) {
    std::vector<std::string> names = {"a",  "a0",  "a00", "a1", "a01", "a001", "a1b", "a01a",
                                      "a2", "a10", "b",   "",   "0",   "00",   "1",   "a1a"};
    for (const auto& x : names) {
        for (const auto& y : names) {
            // Zero is reserved for identical strings; a1 and a01 have equal values but must stay
            // distinct.
            EXPECT_EQ(strnumcmp(x, y) == 0, x == y) << x << " " << y;
            EXPECT_EQ(Sign(strnumcmp(x, y)), -Sign(strnumcmp(y, x))) << x << " " << y;
            for (const auto& z : names)
                if (strnumcmp(x, y) < 0 && strnumcmp(y, z) < 0) {
                    EXPECT_LT(strnumcmp(x, z), 0) << x << " " << y << " " << z;
                }
        }
    }
}

TEST(Strings, CompareNocase) {
    EXPECT_EQ(compare_nocase("RunTest", "runtest"), 0);
    EXPECT_LT(compare_nocase("abc", "ABD"), 0);
    EXPECT_GT(compare_nocase("abcd", "ABC"), 0);
    // The third argument limits the comparison to three characters, so the differing X and y are
    // not reached.
    EXPECT_EQ(compare_nocase("abcX", "ABCy", 3), 0);
    EXPECT_EQ(compare_nocase("", ""), 0);
}

// A leading or doubled separator yields an empty token, but a trailing one does not add another:
// "+" gives one step, not two.
TEST(Strings, StringTokenizerSemantics) {
    struct Step {
        std::string token;
        char separator;
        std::string leftOver;
    };
    struct Case {
        std::string text;
        std::vector<Step> steps;
    } cases[] = {
        {"-5", {{"", '-', "5"}, {"5", '\0', ""}}},
        {"2*(3+1)", {{"2", '*', "(3+1)"}, {"(3", '+', "1)"}, {"1)", '\0', ""}}},
        {"", {}},
        {"+", {{"", '+', ""}}},
        {"a++b", {{"a", '+', "+b"}, {"", '+', "b"}, {"b", '\0', ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StringTokenizer tokenizer(c.text, "+-*/");
        for (const Step& step : c.steps) {
            ASSERT_TRUE(tokenizer.HasMoreTokens());
            EXPECT_EQ(tokenizer.NextToken(), step.token);
            // Must follow NextToken, since it reports the separator that ended that token, or '\0'
            // when the text ran out.
            EXPECT_EQ(tokenizer.GetLastSeparator(), step.separator);
            EXPECT_EQ(tokenizer.LeftOverString(), step.leftOver);
        }
        EXPECT_FALSE(tokenizer.HasMoreTokens());
        EXPECT_EQ(tokenizer.NextToken(), "");  // past the end: empty, no separator
        EXPECT_EQ(tokenizer.GetLastSeparator(), '\0');
    }
}

TEST(Strings, StringToValue) {
    struct Case {
        const char* text;
        int base;
        int expected;  // start value is -7: kept when no number can be read
    } cases[] = {
        {"42", 10, 42},    {"  42abc", 10, 42}, {"-12", 10, -12}, {"ff", 16, 255},
        {"0x1F)", 16, 31}, {"0X10", 16, 16},    {"17", 8, 15},    {"", 10, -7},
        {"abc", 10, -7},   {"0x", 16, -7},      {"zz", 16, -7},   {"99999999999", 10, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set afresh for each case, so a kept -7 cannot be a leftover from the case before.
        int result = -7;
        EXPECT_EQ(StringParseUtility::StringToValue(c.text, result, c.base), c.expected);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(Strings, ParseLongAndTrim) {
    EXPECT_EQ(StringParseUtility::ParseLong(" a0", 16), 0xa0);
    EXPECT_EQ(StringParseUtility::ParseLong("0x1f", 16), 0x1f);
    EXPECT_EQ(StringParseUtility::ParseLong("-10", 10), -10);
    // Unlike StringToValue, which keeps the start value, ParseLong gives 0 when there is nothing
    // to read.
    EXPECT_EQ(StringParseUtility::ParseLong("zz", 16), 0);
    EXPECT_EQ(StringParseUtility::ParseLong("", 10), 0);

    EXPECT_EQ(StringParseUtility::Trim(" \t a b \n"), "a b");
    // Mode 1 strips only the front and mode 2 only the end; without a mode both ends are stripped.
    EXPECT_EQ(StringParseUtility::Trim(" a ", 1), "a ");
    EXPECT_EQ(StringParseUtility::Trim(" a ", 2), " a");
    EXPECT_EQ(StringParseUtility::Trim("   "), "");
    EXPECT_EQ(StringParseUtility::Trim("   ", 2), "");
}

TEST(Strings, StringdupAndStrprintf) {
    char* copy = stringdup(std::string("a\0b", 3));
    // Reading four bytes covers the embedded zero and the terminator after it. The caller owns the
    // copy and releases it with delete[], also when the source was null.
    EXPECT_EQ(std::string(copy, 4), std::string("a\0b\0", 4));
    delete[] copy;
    copy = stringdup(static_cast<const char*>(nullptr));
    EXPECT_STREQ(copy, "");
    delete[] copy;
    std::string longText(1000, 'x');
    EXPECT_EQ(strprintf("%s-%d", longText.c_str(), 7), longText + "-7");
}

}  // namespace
