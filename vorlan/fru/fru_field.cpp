#include "fru/fru_field.h"

namespace fru {

namespace {

// BCD plus: digits, then space, "-", ".", two reserved codes shown as spaces, and "B".
// This table differs on purpose from the rack navigator's decoder
// (CRackIpmb::ConvertToString), which drops nibbles 13 to 15: the parser only presents a
// card's fields, so every nibble stays visible, while the navigator's texts are compared
// with and rewritten as serial numbers and must not gain characters its encoder never
// wrote.
constexpr char kBcdPlus[16] = {'0', '1', '2', '3', '4', '5', '6', '7',
                               '8', '9', ' ', '-', '.', ' ', ' ', 'B'};

// 6-bit ASCII codes 0..63 are the characters 0x20 (space) to 0x5F (underscore).
char SixBitChar(unsigned code) {
    return static_cast<char>(0x20 + (code & 0x3F));
}

size_t DecodeBcdPlus(const uint8_t* data, size_t n, char* out, size_t outSize) {
    // Two characters per byte: at most outSize/2 bytes are looked at.
    if (n > outSize / 2)
        n = outSize / 2;
    size_t written = 0;
    for (size_t i = 0; i < n; ++i) {
        if (written + 1 < outSize)
            out[written++] = kBcdPlus[data[i] >> 4];
        if (written + 1 < outSize)
            out[written++] = kBcdPlus[data[i] & 0x0F];
    }
    return written;
}

size_t DecodeSixBit(const uint8_t* data, size_t n, char* out, size_t outSize) {
    // Characters are packed six bits each, least significant bits first, across bytes.
    const size_t characters = n * 8 / 6;
    size_t written = 0;
    for (size_t c = 0; c < characters && written + 1 < outSize; ++c) {
        const size_t bit = c * 6;
        const size_t byte = bit / 8;
        unsigned bits = data[byte];
        if (byte + 1 < n)
            bits |= static_cast<unsigned>(data[byte + 1]) << 8;
        out[written++] = SixBitChar(bits >> (bit % 8));
    }
    return written;
}

size_t CopyText(const uint8_t* data, size_t n, char* out, size_t outSize) {
    if (n > outSize - 1)
        n = outSize - 1;
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>(data[i]);
    return n;
}

}  // namespace

FruFieldResult DecodeFruField(const uint8_t* field, size_t available, char* out, size_t outSize) {
    if (available == 0)
        return {FruFieldStatus::Truncated, 0};
    const unsigned type = field[0] >> 6;
    const size_t n = field[0] & 0x3F;
    if (1 + n > available)
        return {FruFieldStatus::Truncated, 0};
    // An empty field of any type is a valid, empty text.
    if (n == 0)
        return {FruFieldStatus::Decoded, 1};
    if (type == 0)
        return {FruFieldStatus::Binary, 1 + n};
    const uint8_t* data = field + 1;
    size_t written = 0;
    if (type == 1)
        written = DecodeBcdPlus(data, n, out, outSize);
    else if (type == 2)
        written = DecodeSixBit(data, n, out, outSize);
    else
        written = CopyText(data, n, out, outSize);
    out[written] = '\0';
    return {FruFieldStatus::Decoded, 1 + n};
}

}  // namespace fru
