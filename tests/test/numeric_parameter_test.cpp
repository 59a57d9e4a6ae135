// NumericParameter<int>: the expression evaluator, its range check and its rejections, and
// the number reader StringToValue.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "test/numeric_parameter.h"
#include "vex/errors.h"
#include "vex/strings.h"
#include "vex/xmldef.h"

namespace {

// Recognised by its address, not its text: rows must name this constant, since a literal "range"
// would be taken for an expected detail.
constexpr char kRange[] = "range";
constexpr char kParenthesis[] = "Malformed expression, Check your parenthesis.";
constexpr char kDivide[] = "Please don't divide by zero.";

struct Case {
    const char* input;
    int min, max;
    const char* rejection;  // nullptr: accepted; kRange: the range detail; else the detail
    // A range rejection comes after the result is stored, so rejected rows can expect the computed
    // number: "11" with a maximum of 10 still leaves 11.
    int value;              // GetValue() afterwards
};

// The default of 3 is what the rows with an empty input expect back.
NumericParameter<int> Make(int min, int max, int defaultValue = 3) {
    NumericParameter<int> parameter;
    parameter.Set("count", "Count", "How many", defaultValue, min, max);
    return parameter;
}

TEST(NumericParameterTest, SetValueEvaluatesAndRangeChecks) {
    // The rows pin how operators group. Sums group from the right: 10-2-3 is 10-(2-3) = 11, and
    // 10-2+3 is 10-(2+3) = 5. Quotients group from the left: 8/2/2 is (8/2)/2 = 2. A result of
    // zero is accepted only for the exact text "0"; "00", "5-5" and "abc" also give 0 but are
    // rejected even though 0 lies in the range. With equal limits of 5, 100 passes while 4 does
    // not.
    const Case cases[] = {
        {"7", 0, 10, nullptr, 7},
        {"", 0, 10, nullptr, 3},
        {"", 5, 6, nullptr, 3},  // the default is not range-checked
        {"MAX", 0, 10, nullptr, 10},
        {"MAX-1", 0, 10, nullptr, 9},
        {"MIN", 0, 10, kRange, 0},
        {"0", 0, 10, nullptr, 0},
        {"00", 0, 10, kRange, 0},
        {"0x0", 0, 10, kRange, 0},
        {"5-5", 0, 10, kRange, 0},
        {"0xA", 0, 10, nullptr, 10},
        {"0XA", 0, 10, kRange, 0},
        {"1K", 0, 2000, nullptr, 1024},
        {"2M", 0, 10, kRange, 2 << 20},
        {"2*(3+1)", 0, 10, nullptr, 8},
        {"(1+2)*(3-1)", 0, 10, nullptr, 6},
        {"((4))", 0, 10, nullptr, 4},
        {"(1+2", 0, 10, kParenthesis, 0},  // a failed evaluation leaves the value
        {"1+2)", 0, 10, nullptr, 3},
        {"10-2-3", 0, 20, nullptr, 11},
        {"10-2+3", 0, 20, nullptr, 5},
        {"2+3*4", 0, 20, nullptr, 14},
        {"8/2/2", 0, 20, nullptr, 2},
        {"9/0", 0, 10, kDivide, 0},
        {"7/2", 0, 10, nullptr, 3},
        {"1 0", 0, 10, nullptr, 10},
        {"abc", 0, 10, kRange, 0},
        {"100", 5, 5, nullptr, 100},
        {"4", 5, 5, kRange, 4},
        {"11", 0, 10, kRange, 11},
        {"-5", -10, 10, nullptr, -5},  // a leading operator has an empty operand, 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // A new parameter for each row, so a value left by one input cannot pass for the result of
        // the next.
        NumericParameter<int> parameter = Make(c.min, c.max);
        try {
            parameter.SetValue(c.input);
            EXPECT_EQ(c.rejection, nullptr) << "accepted";
        } catch (FrontendError& error) {
            // Must stop here on a null rejection, because a std::string is built from it below.
            ASSERT_NE(c.rejection, nullptr) << error.GetDetail();
            EXPECT_EQ(error.GetMessage(), "Parameter outside acceptable range");
            // The detail quotes the input as typed, not the number it evaluates to.
            const std::string expected =
                c.rejection == kRange
                    ? "You entered " + std::string(c.input) + ", please enter a value between " +
                          std::to_string(c.min) + " and " + std::to_string(c.max)
                    : c.rejection;
            EXPECT_EQ(error.GetDetail(), expected);
        }
        // Stands outside the try block so that it checks accepted and rejected inputs alike.
        EXPECT_EQ(parameter.GetValue(), c.value);
    }
}

TEST(NumericParameterTest, ArithmeticWrapsAtThirtyTwoBits) {
    // These limits make MIN/MAX the division INT_MIN / -1, whose true quotient, 2147483648, is one
    // too large for an int. CalculateFromString does not apply the limits: results such as 0 and
    // INT_MAX lie outside them and still come back without an error.
    NumericParameter<int> parameter = Make(INT_MIN, -1);
    const struct {
        const char* input;
        int value;
    } cases[] = {
        {"0x7FFFFFFF+1", INT_MIN},
        {"0x7FFFFFFF*2", -2},
        {"MIN-1", INT_MAX},
        {"MIN/MAX", INT_MIN},  // the one quotient that does not fit
        {"MIN*MAX", INT_MIN},
        {"3G", static_cast<int>(0xC0000000u)},
        {"4G", 0},           // bits shifted out are lost
        {"99999999999", 0},  // does not fit: an operand of 0
        {"0xFFFFFFFF", 0},
        {"-7/2", -3},  // truncates towards zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(parameter.CalculateFromString(c.input), c.value) << c.input;
}

TEST(NumericParameterTest, NestingIsBoundedAndLongSumsDoNotRecurse) {
    NumericParameter<int> parameter = Make(0, 0);
    // Wraps 1+1 in the given number of parenthesis pairs, so each accepted depth evaluates to 2.
    auto nested = [](int levels) {
        return std::string(levels, '(') + "1+1" + std::string(levels, ')');
    };
    EXPECT_EQ(parameter.CalculateFromString(nested(NumericParameter<int>::kMaxNesting)), 2);
    // One level past the limit checks the exact boundary; 100000 levels check that the depth is
    // refused before recursion can use up the stack.
    for (int levels : {NumericParameter<int>::kMaxNesting + 1, 100000}) {
        try {
            parameter.CalculateFromString(nested(levels));
            ADD_FAILURE() << levels << " levels accepted";
        } catch (FrontendError& error) {
            EXPECT_EQ(error.GetDetail(), kParenthesis);
        }
    }
    // The first 1 plus 200000 additions give 200001. A chain this long must use neither the
    // nesting allowance nor a stack frame for each operator.
    std::string sum = "1";
    for (int i = 0; i < 200000; ++i)
        sum += "+1";
    EXPECT_EQ(parameter.CalculateFromString(sum), 200001);
}

TEST(NumericParameterTest, ElementAndSettings) {
    NumericParameter<int> parameter = Make(-2, 9, 4);
    parameter.SetValue("6");
    // Only the default differs from Make's settings (5 instead of 4), so the element's default
    // below shows that the second Set took effect while the value stayed 6.
    parameter.Set("count", "Count", "How many", 5, -2, 9);
    EXPECT_EQ(parameter.GetValue(), 6);  // Set leaves the value
    XmlObject element = parameter.ToXml();
    EXPECT_EQ(element.GetAttributeValue(xmldef::type), "int");
    EXPECT_EQ(element.GetAttributeValue(xmldef::defaultValue), "5");
    EXPECT_EQ(element.GetAttributeValue(xmldef::min), "-2");
    EXPECT_EQ(element.GetAttributeValue(xmldef::max), "9");
    EXPECT_STREQ(parameter.GetRealClassName(), "NumericParameter < T >");

    // Starts without settings, so both the value and the default checked here must come from the
    // copy.
    NumericParameter<int> copy;
    copy.CopyFromPointer(&parameter);
    EXPECT_EQ(copy.GetValue(), 6);
    EXPECT_EQ(copy.GetDefaultValue(), "5");
}

TEST(StringToValueTest, ReadsAPrefixOrKeepsTheResult) {
    const struct {
        const char* text;
        int base;
        int value;
    } cases[] = {{"42", 10, 42}, {"  17x", 10, 17},     {"0x1f", 16, 31}, {"0X1F", 16, 31},
                 {"1F", 16, 31}, {"17", 8, 15},         {"-12", 10, -12}, {"abc", 10, 7},
                 {"", 10, 7},    {"99999999999", 10, 7}};
    for (const auto& c : cases) {
        // 7 marks an untouched result: "abc", the empty text and the number too large for an int
        // must leave it there. Otherwise the longest readable prefix counts, so "  17x" gives 17,
        // and "17" in base 8 gives 1*8+7 = 15.
        int result = 7;
        EXPECT_EQ(StringParseUtility::StringToValue<int>(c.text, result, c.base), c.value)
            << c.text;
        // The number is both returned and written to result; the two must agree, also when nothing
        // could be read.
        EXPECT_EQ(result, c.value) << c.text;
    }
}

}  // namespace
