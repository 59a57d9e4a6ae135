// FRU field encodings (IPMI FRU storage definition): decoders to text, encoders from text,
// the zero checksum and the search for tagged custom fields.
#include <cstdlib>
#include <cstring>
#include <string>

#include "rack/crack_ipmb.h"

namespace {
// Writes the terminator when there is room; the count includes it only then.
int Terminate(char* out, int outLength, int written) {
    if (written < outLength) {
        out[written] = '\0';
        return written + 1;
    }
    return written;
}

constexpr int kTooLong = -RACKNAV_TRANSLATED_DATA_TOO_LONG;
}  // namespace

uint8_t* CRackIpmb::SearchFruData(uint8_t* area, int length, int start, uint8_t tag) {
    if (area == nullptr)
        return nullptr;
    // Fields tagged 0xD0-0xD4 carry data of fixed sizes that may hold the tag byte itself.
    for (int i = start < 0 ? 0 : start; i < length; ++i) {
        const uint8_t byte = area[i];
        // The tag is the first data byte: the field starts at its type/length byte.
        if (byte == tag)
            return i > 0 ? area + i - 1 : nullptr;
        switch (byte) {
            case 0xD0:
                i += 8;
                break;
            case 0xD1:
                i += 4;
                break;
            case 0xD2:
            case 0xD4:
                i += 3;
                break;
            case 0xD3:
                i += 6;
                break;
            default:
                break;
        }
    }
    return nullptr;
}

// The navigator's field decoder. It differs on purpose from the FRU image parser's
// (vorlan/fru/fru_field.cpp): its texts are compared with and written back as serial
// numbers, so a BCD plus nibble that Translate2BCDPlus never produces for a real character
// (13 to 15; 0xF marks one it could not encode) yields nothing rather than a character, and
// a binary field becomes hex text that can be compared. The parser only shows a card's
// fields to an operator and keeps every nibble visible.
int CRackIpmb::ConvertToString(char* out, int outLength, const char* data, int length, int type) {
    switch (type) {
        case 0:
            return translate_from_binary(out, outLength, data, length);
        case 1:
            return translate_from_bcd_plus(out, outLength, data, length);
        case 2:
            return translate_from_six_bit_ascii(out, outLength, data, length);
        case 3:
            return translate_nothing(out, outLength, data, length);
        default:
            return 0;
    }
}

int CRackIpmb::translate_from_binary(char* out, int outLength, const char* data, int length) {
    if (out == nullptr || outLength <= 0)
        return 0;
    static const char kDigits[] = "0123456789abcdef";
    int written = 0;
    for (int i = 0; i < length && outLength - written >= 2; ++i) {
        const uint8_t byte = static_cast<uint8_t>(data[i]);
        out[written++] = kDigits[byte >> 4];
        out[written++] = kDigits[byte & 0x0F];
    }
    return Terminate(out, outLength, written);
}

int CRackIpmb::translate_from_bcd_plus(char* out, int outLength, const char* data, int length) {
    if (out == nullptr || outLength <= 0)
        return 0;
    static const char kBcdPlus[] = "0123456789 -.";
    int written = 0;
    for (int i = 0; i < 2 * length && written < outLength; ++i) {
        const uint8_t byte = static_cast<uint8_t>(data[i / 2]);
        const int nibble = (i % 2 == 0) ? byte >> 4 : byte & 0x0F;
        if (nibble <= 12)
            out[written++] = kBcdPlus[nibble];
    }
    return Terminate(out, outLength, written);
}

int CRackIpmb::translate_from_six_bit_ascii(char* out, int outLength, const char* data,
                                            int length) {
    if (out == nullptr || outLength <= 0)
        return 0;
    const int characters = length > 0 ? 8 * length / 6 : 0;
    int written = 0;
    for (int k = 0; k < characters && written < outLength; ++k) {
        // Character k is the six bits from bit 6k, least significant bit first.
        const int bit = 6 * k;
        const int index = bit / 8;
        unsigned value = static_cast<uint8_t>(data[index]);
        if (index + 1 < length)
            value |= static_cast<unsigned>(static_cast<uint8_t>(data[index + 1])) << 8;
        out[written++] = static_cast<char>(((value >> (bit % 8)) & 0x3F) + 0x20);
    }
    return Terminate(out, outLength, written);
}

int CRackIpmb::translate_nothing(char* out, int outLength, const char* data, int length) {
    if (out == nullptr || outLength <= 0)
        return 0;
    int written = 0;
    for (int i = 0; i < length && written < outLength; ++i)
        out[written++] = data[i];
    return Terminate(out, outLength, written);
}

int CRackIpmb::translate_from_binary2(char* out, int outLength, const char* data, int length) {
    if (out == nullptr || outLength <= 0)
        return 0;
    int written = 0;
    for (int i = 0; i < length && written < outLength; ++i) {
        const uint8_t byte = static_cast<uint8_t>(data[i]);
        out[written++] = (byte >= 0x20 && byte <= 0x7F) ? static_cast<char>(byte) : '.';
    }
    return Terminate(out, outLength, written);
}

int CRackIpmb::TranslateString(char* out, const char* text, int length, dataMode mode) {
    if (out == nullptr || text == nullptr || length < 0)
        return -1;
    switch (mode) {
        case dataModeBcdPlus:
            return Translate2BCDPlus(out, text, length);
        case dataModeSixBitAscii:
            return Translate2SixBitASCII(out, text, length);
        case dataModeText:
            return TranslateNothing(out, text, length);
        case dataModeBinary:
            return Translate2Binary(out, text, length);
        case dataModeRaw:
            return 0;
        default:
            return -1;
    }
}

int CRackIpmb::Translate2BCDPlus(char* out, const char* text, int length) {
    // An odd last character still occupies the high nibble of one more byte.
    if ((length + 1) / 2 > kFruItemSize)
        return kTooLong;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        uint8_t nibble = 0x0F;
        if (c >= '0' && c <= '9')
            nibble = static_cast<uint8_t>(c - '0');
        else if (c == ' ')
            nibble = 0x0A;
        else if (c == '-')
            nibble = 0x0B;
        else if (c == '.')
            nibble = 0x0C;
        uint8_t& byte = reinterpret_cast<uint8_t&>(out[i / 2]);
        if (i % 2 == 0)
            byte = static_cast<uint8_t>((byte & 0x0F) | (nibble << 4));
        else
            byte = static_cast<uint8_t>((byte & 0xF0) | nibble);
    }
    return length / 2;
}

int CRackIpmb::Translate2SixBitASCII(char* out, const char* text, int length) {
    const int touched = (6 * length + 7) / 8;
    if (touched > kFruItemSize)
        return kTooLong;
    std::memset(out, 0, static_cast<size_t>(touched));
    for (int i = 0; i < length; ++i) {
        const unsigned value = static_cast<unsigned>((static_cast<uint8_t>(text[i]) - 0x20) & 0x3F);
        const int bit = 6 * i;
        out[bit / 8] = static_cast<char>(static_cast<uint8_t>(out[bit / 8]) | (value << (bit % 8)));
        if (bit % 8 > 2)
            out[bit / 8 + 1] = static_cast<char>(static_cast<uint8_t>(out[bit / 8 + 1]) |
                                                 (value >> (8 - bit % 8)));
    }
    return 6 * length / 8;
}

int CRackIpmb::TranslateNothing(char* out, const char* text, int length) {
    int written = 0;
    auto emit = [&](char c) {
        if (written >= kFruItemSize)
            return false;
        out[written++] = c;
        return true;
    };
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        if (c != '\\') {
            if (!emit(c))
                return kTooLong;
            continue;
        }
        if (i + 1 >= length)
            break;  // a lone backslash ends the text
        const char escape = text[++i];
        bool ok = true;
        switch (escape) {
            case '0':
                ok = emit('\0');
                break;
            case '9':
                ok = emit(static_cast<char>('0' + std::rand() % 10));
                break;
            case 'A':
                ok = emit(static_cast<char>('A' + std::rand() % 26));
                break;
            case 'a':
                ok = emit(static_cast<char>('a' + std::rand() % 26));
                break;
            case '\\':
                ok = emit('\\');
                break;
            case 'n':
                ok = emit('\n');
                break;
            case 'r':
                ok = emit('\r');
                break;
            case 't':
                ok = emit('\t');
                break;
            default:
                break;  // an unknown escape emits nothing
        }
        if (!ok)
            return kTooLong;
    }
    return written;
}

int CRackIpmb::Translate2Binary(char* out, const char* text, int length) {
    const int count = (length + 2) / 3;
    if (count > kFruItemSize)
        return kTooLong;
    // The text need not be terminated: parse a terminated copy of exactly `length` bytes.
    const std::string bounded(text, static_cast<size_t>(length));
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<char>(std::strtoul(bounded.c_str() + 3 * i, nullptr, 16));
    return count;
}

uint8_t CRackIpmb::CalculateChecksum(const uint8_t* data, int length) {
    unsigned sum = 0;
    for (int i = 0; i < length; ++i)
        sum += data[i];
    return static_cast<uint8_t>(-sum);
}
