// NumericParameter: range checking and the expression evaluator.
#include "test/numeric_parameter.h"

#include <limits>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "persist/stream_ops.h"
#include "vex/errors.h"
#include "vex/xmldef.h"

namespace {
constexpr char kRangeMessage[] = "Parameter outside acceptable range";
constexpr char kParenthesisDetail[] = "Malformed expression, Check your parenthesis.";
constexpr char kDivideByZeroDetail[] = "Please don't divide by zero.";
constexpr char kSeparators[] = "+-*/";

// Wrapping arithmetic: signed overflow is undefined, so the work is done unsigned.
template <typename T>
T WrapAdd(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
}
template <typename T>
T WrapSubtract(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) - static_cast<U>(b));
}
template <typename T>
T WrapMultiply(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) * static_cast<U>(b));
}
// Truncates towards zero; the one quotient that does not fit wraps to the smallest number.
template <typename T>
T WrapDivide(T a, T b) {
    if (b == static_cast<T>(-1))
        return WrapSubtract<T>(0, a);
    return a / b;
}
template <typename T>
T ShiftLeft(T value, int bits) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(value) << bits);
}

// The number of times c repeats at the start (or, backwards, at the end) of text.
size_t LeadingCount(const std::string& text, char c) {
    size_t count = 0;
    while (count < text.size() && text[count] == c)
        ++count;
    return count;
}
size_t TrailingCount(const std::string& text, char c) {
    size_t count = 0;
    while (count < text.size() && text[text.size() - 1 - count] == c)
        ++count;
    return count;
}

// A number at the start of text in the given base; 0 when none can be read or it does not
// fit in T.
template <typename T>
T ReadNumber(const std::string& text, int base) {
    T value = 0;
    return StringParseUtility::StringToValue<T>(text, value, base);
}
}  // namespace

template <typename T>
NumericParameter<T>::NumericParameter()
    : value(0), defaultValue(0), min(0), max(0), defaultValueString("0") {}

template <typename T>
void NumericParameter<T>::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Parameter::ReadAndWrite(stream, dir, version);
    Transfer(stream, dir, value);
    Transfer(stream, dir, defaultValue);
    Transfer(stream, dir, min);
    Transfer(stream, dir, max);
    Transfer(stream, dir, defaultValueString);
}

template <typename T>
void NumericParameter<T>::CopyFromPointer(const Persistent* other) {
    if (other == nullptr || other == this || typeid(*other) != typeid(NumericParameter) ||
        typeid(*this) != typeid(NumericParameter))
        return;
    *this = *static_cast<const NumericParameter*>(other);
}

template <typename T>
void NumericParameter<T>::Set(const std::string& newName, const std::string& newCaption,
                              const std::string& newDescription, T newDefault, T newMin, T newMax) {
    Parameter::Set(newName, newCaption, newDescription);
    defaultValue = newDefault;
    MakeDefaultValueString();
    min = newMin;
    max = newMax;
}

template <typename T>
void NumericParameter<T>::MakeDefaultValueString() {
    defaultValueString = std::to_string(defaultValue);
}

template <typename T>
std::string NumericParameter<T>::GetType() const {
    return xmldef::int_x;
}

template <typename T>
XmlObject NumericParameter<T>::ToXml() const {
    XmlObject element = Parameter::ToXml();
    element.SetAttribute(xmldef::min, std::to_string(min));
    element.SetAttribute(xmldef::max, std::to_string(max));
    return element;
}

template <typename T>
void NumericParameter<T>::SetValue(const std::string& text) {
    if (text.empty()) {
        value = defaultValue;
        return;
    }
    // Kept even when rejected below, so the caller can see what the text came to.
    value = CalculateFromString(text);
    // Unreadable text evaluates to 0, so only the literal "0" may give 0.
    const bool unreadable = value == 0 && text != "0";
    const bool hasUpperLimit = max > min;
    if (unreadable || value < min || (hasUpperLimit && value > max)) {
        throw FrontendError(kRangeMessage, "You entered " + text +
                                               ", please enter a value between " +
                                               std::to_string(min) + " and " + std::to_string(max));
    }
}

template <typename T>
T NumericParameter<T>::CalculateFromString(std::string text) {
    return Evaluate(std::move(text), 0);
}

template <typename T>
T NumericParameter<T>::ReplaceMaxMin(std::string token, StringTokenizer& tokenizer) {
    return Operand(token, tokenizer, 0);
}

// "+" and "-" take the whole rest of the text as their right operand, so a-b-c is
// a-(b-(c)). The terms are collected left to right and folded from the right, which gives
// that result without one level of recursion per term.
template <typename T>
T NumericParameter<T>::Evaluate(std::string text, int nesting) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            compact += c;
    StringTokenizer tokenizer(compact, kSeparators);
    if (!tokenizer.HasMoreTokens())
        return 0;

    struct Term {
        T value;
        char op;  // the "+" or "-" that follows the term
    };
    std::vector<Term> terms;
    T result = Operand(tokenizer.NextToken(), tokenizer, nesting);
    while (tokenizer.HasMoreTokens()) {
        const char op = tokenizer.GetLastSeparator();
        if (op == '+' || op == '-') {
            terms.push_back({result, op});
            result = Operand(tokenizer.NextToken(), tokenizer, nesting);
            continue;
        }
        const T right = Operand(tokenizer.NextToken(), tokenizer, nesting);
        if (op == '*') {
            result = WrapMultiply(result, right);
        } else {
            if (right == 0)
                throw FrontendError(kRangeMessage, kDivideByZeroDetail);
            result = WrapDivide(result, right);
        }
    }
    for (auto term = terms.rbegin(); term != terms.rend(); ++term)
        result = term->op == '+' ? WrapAdd(term->value, result) : WrapSubtract(term->value, result);
    return result;
}

template <typename T>
T NumericParameter<T>::Operand(const std::string& token, StringTokenizer& tokenizer, int nesting) {
    if (!token.empty() && token[0] == '(') {
        if (nesting >= kMaxNesting)
            throw FrontendError(kRangeMessage, kParenthesisDetail);
        // Parentheses are counted only at the ends of tokens; the group runs until the
        // closing ones balance the opening ones, taking further tokens as needed.
        long long depth = 1;
        std::string group = token.substr(1);
        std::string current = group;
        while (depth > 0) {
            depth += static_cast<long long>(LeadingCount(current, '('));
            depth -= static_cast<long long>(TrailingCount(current, ')'));
            if (depth <= 0) {
                // Only the group's own closing parenthesis goes; the inner ones are the
                // nested evaluation's.
                if (!group.empty())
                    group.pop_back();
                break;
            }
            const char separator = tokenizer.GetLastSeparator();
            if (!tokenizer.HasMoreTokens())
                throw FrontendError(kRangeMessage, kParenthesisDetail);
            current = tokenizer.NextToken();
            group += separator;
            group += current;
        }
        return Evaluate(group, nesting + 1);
    }
    if (token == "MAX")
        return max;
    if (token == "MIN")
        return min;
    if (token.empty())
        return 0;

    const char last = token.back();
    const int shift = last == 'G' ? 30 : last == 'M' ? 20 : last == 'K' ? 10 : 0;
    if (shift != 0)
        return ShiftLeft(ReadNumber<T>(token.substr(0, token.size() - 1), 10), shift);
    const bool hexadecimal = token.compare(0, 2, "0x") == 0;
    return ReadNumber<T>(token, hexadecimal ? 16 : 10);
}

template class NumericParameter<int>;
