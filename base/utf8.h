// The one UTF-8 rule of every document and page the parties write: which bytes form a
// character (RFC 3629: no overlong forms, surrogates or values past U+10FFFF) and which
// characters XML 1.0 can carry. What is not a character, or one XML cannot carry (controls
// other than tab, LF and CR; U+FFFE; U+FFFF), is shown as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>

namespace base {

inline constexpr char kUtf8Replacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The Char production of XML 1.0: what a document may carry, literally or as a reference.
inline bool IsXmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Length of the well-formed UTF-8 sequence at p, of which `available` bytes may be read,
// with its value in `c`; 0 when the bytes there are not one. Inline: the XML writer's and
// parser's inner loops call it for every byte above ASCII.
inline size_t DecodeUtf8(const unsigned char* p, size_t available, uint32_t& c) {
    if (available == 0)
        return 0;
    const unsigned char lead = p[0];
    size_t length;
    uint32_t minimum;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        c = lead & 0x07;
    } else {
        return 0;
    }
    if (available < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

// How the bytes at p (available > 0) are written: `length` bytes that are kept as they
// stand, or replaced by one U+FFFD. A byte that begins no well-formed sequence is replaced
// alone and the next one is looked at afresh; a well-formed character XML cannot carry is
// replaced whole.
struct Utf8Character {
    size_t length;
    bool kept;
};
Utf8Character NextCharacter(const unsigned char* p, size_t available);

}  // namespace base
