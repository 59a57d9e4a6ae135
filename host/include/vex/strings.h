// String utilities of the host.
#pragma once

#include <cstddef>
#include <ios>
#include <sstream>
#include <string>

#include "vex/export.h"

// A heap copy that its receiver frees with delete[]. A null text gives a copy of "".
VEX_EXPORT char* stringdup(const char* text);
VEX_EXPORT char* stringdup(const std::string& text);

// printf into a std::string (any length).
VEX_EXPORT std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 0 when a and b are equal ignoring ASCII case over their first `limit` characters;
// otherwise negative or positive like strncasecmp.
VEX_EXPORT int compare_nocase(const std::string& a, const std::string& b,
                              size_t limit = 0x7FFFFFF5);

// Natural order: runs of decimal digits compare by numeric value, so disk2 sorts before
// disk10; other characters compare by byte value. Negative when a sorts first, 0 when equal.
VEX_EXPORT int strnumcmp(const std::string& a, const std::string& b);

// Splits a text at any of a set of separator characters. Empty tokens are returned, not
// skipped (so "-5" with separators "+-" gives the token "" then "5").
class VEX_EXPORT StringTokenizer {
  public:
    StringTokenizer(const std::string& text, const std::string& separators);
    // True while some text remains after the last separator taken.
    bool HasMoreTokens() const;
    // The run of characters up to the next separator or the end; the separator is consumed.
    std::string NextToken();
    // The separator that ended the token returned last; '\0' when it ended at the end.
    char GetLastSeparator() const { return lastSeparator_; }
    // The text after that separator, not yet taken.
    std::string LeftOverString() const;

  private:
    std::string text_;
    std::string separators_;
    size_t position_ = 0;
    char lastSeparator_ = '\0';
};

class VEX_EXPORT StringParseUtility {
  public:
    // strtol semantics: leading white space, optional sign, "0x" accepted for base 16;
    // text without digits gives 0.
    static long ParseLong(const std::string& text, int base);
    // Removes leading and trailing white space (mode 0: both ends; 1: leading; 2: trailing).
    static std::string Trim(const std::string& text, int mode = 0);

    // Reads an integer from the start of text with the standard stream reader in the given
    // base (8, 10 or 16; leading white space skipped; base 16 accepts a "0x"/"0X" prefix).
    // When no number can be read, result keeps its value. Returns result.
    template <typename T>
    static T StringToValue(const std::string& text, T& result, int base) {
        std::string body = text;
        if (base == 16) {
            size_t i = body.find_first_not_of(" \t\n\r\f\v");
            if (i != std::string::npos && body.size() > i + 2 && body[i] == '0' &&
                (body[i + 1] == 'x' || body[i + 1] == 'X'))
                body.erase(i, 2);
        }
        std::istringstream in(body);
        if (base == 16)
            in >> std::hex;
        else if (base == 8)
            in >> std::oct;
        else
            in >> std::dec;
        T value{};
        if (in >> value)
            result = value;
        return result;
    }
};
