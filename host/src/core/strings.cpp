// String utilities of the host.
#include "vex/strings.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Helpers that copy, format, compare, split, parse and trim text. Most are independent functions
// that keep nothing between calls. The tokenizer is the exception: it holds its own copy of the
// text and a position that each extracted token moves forward. Both copying functions return
// arrays from new[], which the caller must release with delete[].
char* stringdup(const char* text) {
    if (text == nullptr)
        text = "";
    size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Copies by size, so embedded zero bytes survive, though C string functions will stop at the first
// one.
char* stringdup(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

std::string strprintf(const char* format, ...) {
    if (format == nullptr)
        return std::string();
    char small[256];
    va_list args;
    va_start(args, format);
    // Returns the full length needed even when the buffer is too small: 255 characters still fit
    // with the terminator, 256 take the heap path.
    int length = std::vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    if (length < 0)
        return std::string();
    if (static_cast<size_t>(length) < sizeof(small))
        return std::string(small, length);
    std::vector<char> large(static_cast<size_t>(length) + 1);
    // The first formatting pass consumed the argument list, so it has to be started afresh.
    va_start(args, format);
    std::vsnprintf(large.data(), large.size(), format, args);
    va_end(args);
    return std::string(large.data(), length);
}

namespace {
// Changes only A to Z and ignores the locale, so bytes above 127 compare as they are.
int LowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

// Looks at no more than limit characters, and a limit of 0 makes any two texts equal. A text that
// ends first sorts first. Callers may rely only on the sign: "a" against "C" gives 97 - 99 = -2.
int compare_nocase(const std::string& a, const std::string& b, size_t limit) {
    for (size_t i = 0; i < limit; ++i) {
        bool endA = i >= a.size();
        bool endB = i >= b.size();
        if (endA || endB)
            return endA == endB ? 0 : (endA ? -1 : 1);
        int ca = LowerAscii(static_cast<unsigned char>(a[i]));
        int cb = LowerAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    return 0;
}

int strnumcmp(const std::string& a, const std::string& b) {
    // Each text is a sequence of single characters and maximal digit runs. Runs compare by
    // value; the first difference in run length between runs of equal value (leading zeros)
    // decides only when all else is equal, which keeps the order total: 0 means identical.
    size_t i = 0;
    size_t j = 0;
    int tieBreak = 0;
    while (i < a.size() && j < b.size()) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[j]);
        if (IsDigit(ca) && IsDigit(cb)) {
            size_t runA = i;
            size_t runB = j;
            while (i < a.size() && IsDigit(static_cast<unsigned char>(a[i])))
                ++i;
            while (j < b.size() && IsDigit(static_cast<unsigned char>(b[j])))
                ++j;
            size_t sigA = runA;
            size_t sigB = runB;
            while (sigA < i && a[sigA] == '0')
                ++sigA;
            while (sigB < j && b[sigB] == '0')
                ++sigB;
            size_t digitsA = i - sigA;
            size_t digitsB = j - sigB;
            // With leading zeros skipped, the longer run is the larger number, so no conversion is
            // needed and runs of any length cannot overflow. "a10" against "a9" has 2 digits
            // against 1 and returns 1.
            if (digitsA != digitsB)
                return digitsA < digitsB ? -1 : 1;
            // For equally long runs, character order is numeric order.
            int byDigits = a.compare(sigA, digitsA, b, sigB, digitsB);
            if (byDigits != 0)
                return byDigits < 0 ? -1 : 1;
            // "a01" against "a1" has equal values but runs of 2 and 1, so the tie-break becomes 1.
            // Only the first such difference is kept.
            if (tieBreak == 0 && (i - runA) != (j - runB))
                tieBreak = (i - runA) < (j - runB) ? -1 : 1;
            continue;
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // A remaining tail outweighs the tie-break: "a01" sorts before "a1b" although its zero set the
    // tie-break to 1.
    bool endA = i >= a.size();
    bool endB = j >= b.size();
    if (endA != endB)
        return endA ? -1 : 1;
    return tieBreak;
}

StringTokenizer::StringTokenizer(const std::string& text, const std::string& separators)
    : text_(text), separators_(separators) {}

// A separator at the very end yields no final empty token: "a,b," gives "a" and "b". Adjacent
// separators do yield one between them.
bool StringTokenizer::HasMoreTokens() const {
    return position_ < text_.size();
}

std::string StringTokenizer::NextToken() {
    size_t end = text_.find_first_of(separators_, position_);
    if (end == std::string::npos) {
        std::string token = text_.substr(position_);
        position_ = text_.size();
        // A zero character tells the caller that the end of the text, not a separator, closed this
        // token.
        lastSeparator_ = '\0';
        return token;
    }
    std::string token = text_.substr(position_, end - position_);
    lastSeparator_ = text_[end];
    position_ = end + 1;
    return token;
}

std::string StringTokenizer::LeftOverString() const {
    return text_.substr(position_);
}

// Parsing stops at the first character that does not fit the base. Text without a number gives 0,
// and values out of range are clamped to the limits of long.
long StringParseUtility::ParseLong(const std::string& text, int base) {
    return std::strtol(text.c_str(), nullptr, base);
}

// Mode 1 trims only the front, mode 2 only the back, and other values trim both. Text made up
// entirely of white space becomes empty in each mode.
std::string StringParseUtility::Trim(const std::string& text, int mode) {
    static const char kSpace[] = " \t\n\r\f\v";
    size_t first = 0;
    size_t last = text.size();
    if (mode != 2) {
        first = text.find_first_not_of(kSpace);
        if (first == std::string::npos)
            return std::string();
    }
    if (mode != 1) {
        size_t end = text.find_last_not_of(kSpace);
        if (end == std::string::npos)
            return std::string();
        last = end + 1;
    }
    return text.substr(first, last - first);
}
