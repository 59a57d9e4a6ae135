/*
 * Checks parameter values against a test's catalogue entry and words the refusal for a bad one.
 * The checkers below return what is allowed as text, with an empty string meaning no objection,
 * and the two public functions at the end wrap that text in a full message. Integer values go
 * through one parser that is stricter for retry counts than for other numbers, while enum values
 * are matched against the entry's listed names. Nothing is kept between calls.
 */
#include "rack/parameter_values.h"

#include <climits>
#include <cstdint>
#include <optional>

#include "shell/translation.h"
#include "vex/strings.h"
#include "vex/xmldef.h"

namespace {

// The component's retry range; a catalogue entry's own range takes its place.
constexpr int kMinRetries = 0;
constexpr int kMaxRetries = 5;

bool IsDigit(char c, bool hex) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// The value of a plain integer, or nothing for any other text. A magnitude past INT_MAX
// gives INT64 extremes: the component reads it as 0 and refuses it, and so is it out of
// every range here.
std::optional<int64_t> PlainInteger(const std::string& text, bool allowSignAndHex) {
    size_t at = 0;
    bool negative = false;
    if (allowSignAndHex && at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    // Only a lower-case x makes the component read hexadecimal.
    const bool hex = allowSignAndHex && text.compare(at, 2, "0x") == 0;
    if (hex)
        at += 2;
    // Nothing is left after the optional sign and prefix: "", "-" and "0x" are not numbers.
    if (at == text.size())
        return std::nullopt;
    int64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        if (!IsDigit(text[at], hex))
            return std::nullopt;
        const char c = text[at];
        // Setting bit 0x20 folds upper case to lower, so 'C' and 'c' both give 12.
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        // Accumulation stops once the magnitude passes INT_MAX, so a very long number cannot
        // overflow int64_t; the loop still runs on to reject a later character that is no digit.
        if (magnitude <= INT_MAX)
            magnitude = magnitude * (hex ? 16 : 10) + digit;
    }
    if (magnitude > INT_MAX)
        return negative ? INT64_MIN : INT64_MAX;
    return negative ? -magnitude : magnitude;
}

// A missing, malformed or out-of-int attribute gives the fallback.
int IntAttribute(const XmlObject& element, const char* name, int fallback) {
    const std::string text = element.GetAttributeValue(name, "");
    const std::optional<int64_t> value = PlainInteger(text, true);
    return value && *value >= INT_MIN && *value <= INT_MAX ? static_cast<int>(*value) : fallback;
}

std::string Refusal(const std::string& value, const std::string& parameter, const std::string& test,
                    const std::string& allowed) {
    return strprintf(Tr("invalid value '%s' for parameter %s of test %s; allowed: %s").c_str(),
                     value.c_str(), parameter.c_str(), test.c_str(), allowed.c_str());
}

// A max not above min means there is no upper limit, as when an entry has neither attribute and
// both read as 0. NumberProblem tests its bounds by the same convention.
std::string RangeText(int min, int max) {
    if (max > min)
        return strprintf(Tr("a whole number from %d to %d").c_str(), min, max);
    return strprintf(Tr("a whole number of at least %d").c_str(), min);
}

// What is wrong with a number value, "" when nothing.
std::string NumberProblem(const std::string& value, int min, int max, bool retryCount) {
    const std::optional<int64_t> number = PlainInteger(value, !retryCount);
    // Text that is no plain integer is refused only for a retry count, where "+3" and "0x3" fall
    // here too; for other numbers it passes without objection.
    if (!number)
        return retryCount ? RangeText(min, max) : "";
    // Zero must be spelled "0": "00", "+0" and "0x0" all parse to 0 but are refused, with the hint
    // added. A retry count of "00" is accepted.
    if (*number == 0 && value != "0" && !retryCount)
        return RangeText(min, max) + Tr(", zero written as 0");
    if (*number < min || (max > min && *number > max))
        return RangeText(min, max);
    return "";
}

// Returns the allowed names joined as "a, b" when none equals the value exactly. An entry that
// lists no options gives "", so any value passes.
std::string ListProblem(const std::string& value, const XmlObject& parameter) {
    std::string allowed;
    const char* const optionTags[] = {xmldef::textItem, xmldef::option};
    for (const char* tag : optionTags)
        for (const XmlObject* option : parameter.FindObjects(tag)) {
            const std::string name = option->GetAttributeValue(xmldef::name, "");
            if (name == value)
                return "";
            allowed += (allowed.empty() ? "" : ", ") + name;
        }
    return allowed.empty() ? "" : allowed;
}

const XmlObject* ParameterEntry(const XmlObject& test, const std::string& name) {
    for (const XmlObject* parameter : test.FindObjects(xmldef::parameter))
        if (parameter->GetAttributeValue(xmldef::name, "") == name)
            return parameter;
    return nullptr;
}

}  // namespace

std::string CheckParameterValues(const XmlObject& test, const ParameterValues& values) {
    const std::string testName = test.GetAttributeValue(xmldef::name, "");
    for (const auto& [name, value] : values) {
        const XmlObject* parameter = ParameterEntry(test, name);
        // Names the test does not declare and empty values are skipped, not refused.
        if (parameter == nullptr || value.empty())
            continue;
        const std::string type = parameter->GetAttributeValue(xmldef::type, "");
        std::string problem;
        if (type == xmldef::int_x)
            problem =
                NumberProblem(value, IntAttribute(*parameter, xmldef::min, 0),
                              IntAttribute(*parameter, xmldef::max, 0), name == xmldef::retries);
        else if (type == xmldef::enum_x)
            problem = ListProblem(value, *parameter);
        if (!problem.empty())
            return Refusal(value, name, testName, problem);
    }
    return "";
}

// Unlike an empty parameter value, an empty option value is refused.
std::string CheckRetriesOption(const std::string& value) {
    const std::string problem = NumberProblem(value, kMinRetries, kMaxRetries, true);
    if (problem.empty())
        return "";
    return strprintf(Tr("invalid value '%s' for --retries; allowed: %s").c_str(), value.c_str(),
                     problem.c_str());
}
