// The UTF-8 rule every party writes documents and pages by.
#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"

namespace {

// Feeds NextCharacter one byte sequence at a time and checks how many bytes it takes and whether
// they are kept. A well-formed sequence is taken whole even when its character is refused, while a
// malformed one gives up a single byte, so that reading resumes at the very next byte.
TEST(Utf8Rule, EachSequenceIsKeptOrReplacedWhole) {
    struct Case {
        const char* label;
        std::string bytes;
        size_t length;
        bool kept;
    } cases[] = {
        {"ASCII letter", "A", 1, true},
        {"tab, LF and CR", "\t", 1, true},
        {"a control XML excludes", "\x01", 1, false},
        {"two bytes (e acute)", "\xC3\xA9", 2, true},
        {"three bytes (euro)", "\xE2\x82\xAC", 3, true},
        {"four bytes (U+10348)", "\xF0\x90\x8D\x88", 4, true},
        {"U+FFFD itself", "\xEF\xBF\xBD", 3, true},
        {"U+FFFE, well-formed but no XML character", "\xEF\xBF\xBE", 3, false},
        {"U+FFFF", "\xEF\xBF\xBF", 3, false},
        {"overlong NUL", "\xC0\x80", 1, false},
        {"overlong slash in three bytes", "\xE0\x80\xAF", 1, false},
        {"surrogate U+D800", "\xED\xA0\x80", 1, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 1, false},
        {"a lone continuation byte", "\x80", 1, false},
        {"a sequence cut short", "\xE2\x82", 1, false},
        {"a lead byte followed by ASCII",
         "\xC3"
         "A",
         1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        const base::Utf8Character character = base::NextCharacter(p, c.bytes.size());
        EXPECT_EQ(character.length, c.length);
        EXPECT_EQ(character.kept, c.kept);
    }
    // Only the bytes said to be there are read.
    const unsigned char euro[] = {0xE2, 0x82, 0xAC};
    // The third byte is in the array but outside the size passed, so this counts as a sequence cut
    // short.
    EXPECT_FALSE(base::NextCharacter(euro, 2).kept);
    uint32_t value = 0;
    EXPECT_EQ(base::DecodeUtf8(euro, 0, value), 0u);
    // The payload bits are 2, 2 and 0x2C: 2 << 12 | 2 << 6 | 0x2C gives 0x20AC.
    EXPECT_EQ(base::DecodeUtf8(euro, 3, value), 3u);
    EXPECT_EQ(value, 0x20ACu);
}

}  // namespace
