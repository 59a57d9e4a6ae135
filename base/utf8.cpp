/*
 * Turns a failed decode into a one-byte step, so a scan always advances.
 */
#include "base/utf8.h"

namespace base {

Utf8Character NextCharacter(const unsigned char* p, size_t available) {
    uint32_t c = 0;
    const size_t length = DecodeUtf8(p, available, c);
    if (length == 0)
        return {1, false};
    return {length, IsXmlChar(c)};
}

}  // namespace base
