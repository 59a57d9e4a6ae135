#include "fru_encoding.h"

#include <cctype>

namespace xrbipmb {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool EncodeBcdPlus(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
    // Two characters a byte, high nibble first; an odd count is padded with a space.
    std::vector<uint8_t> nibbles;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            nibbles.push_back(static_cast<uint8_t>(c - '0'));
        } else if (c == ' ') {
            nibbles.push_back(0xA);
        } else if (c == '-') {
            nibbles.push_back(0xB);
        } else if (c == '.') {
            nibbles.push_back(0xC);
        } else {
            *error = std::string("character '") + c + "' has no BCD plus code";
            return false;
        }
    }
    if (nibbles.size() % 2 != 0)
        nibbles.push_back(0xA);
    for (size_t i = 0; i < nibbles.size(); i += 2) {
        out->push_back(static_cast<uint8_t>(nibbles[i] << 4 | nibbles[i + 1]));
    }
    return true;
}

bool EncodeSixBitAscii(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
    // IPMI packing: character k occupies bits 6k..6k+5 of the byte string, LSB first.
    // A partial last byte is kept; its unused bits read back as spaces (code 0).
    const size_t count = (text.size() * 6 + 7) / 8;
    out->resize(out->size() + count, 0);
    uint8_t* bytes = out->data() + out->size() - count;
    for (size_t k = 0; k < text.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        if (c < 0x20 || c > 0x5F) {
            *error = std::string("character '") + static_cast<char>(c) +
                     "' has no 6-bit ASCII code (use upper case)";
            return false;
        }
        const unsigned code = c - 0x20u;
        const size_t bit = k * 6;
        bytes[bit / 8] |= static_cast<uint8_t>(code << (bit % 8));
        if (bit % 8 > 2 && bit / 8 + 1 < count)
            bytes[bit / 8 + 1] |= static_cast<uint8_t>(code >> (8 - bit % 8));
    }
    return true;
}

}  // namespace

bool ParseEncodingName(const std::string& name, FieldEncoding* out) {
    if (name == "text" || name == "8bit") {
        *out = FieldEncoding::Text;
    } else if (name == "6bit") {
        *out = FieldEncoding::SixBitAscii;
    } else if (name == "bcdplus") {
        *out = FieldEncoding::BcdPlus;
    } else if (name == "binary") {
        *out = FieldEncoding::Binary;
    } else {
        return false;
    }
    return true;
}

bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
    int high = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (high >= 0) {
                *error = "hex bytes need two digits each";
                return false;
            }
            continue;
        }
        const int v = HexValue(c);
        if (v < 0) {
            *error = std::string("'") + c + "' is not a hex digit";
            return false;
        }
        if (high < 0) {
            high = v;
        } else {
            out->push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    if (high >= 0) {
        *error = "hex bytes need two digits each";
        return false;
    }
    return true;
}

bool EncodeFieldData(FieldEncoding encoding, const std::string& text, std::vector<uint8_t>* out,
                     std::string* error) {
    switch (encoding) {
        case FieldEncoding::Text:
            out->insert(out->end(), text.begin(), text.end());
            return true;
        case FieldEncoding::BcdPlus:
            return EncodeBcdPlus(text, out, error);
        case FieldEncoding::SixBitAscii:
            return EncodeSixBitAscii(text, out, error);
        case FieldEncoding::Binary:
            return ParseHexBytes(text, out, error);
    }
    return false;
}

}  // namespace xrbipmb
