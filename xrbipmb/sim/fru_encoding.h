// Text to IPMI FRU field bytes, in the encodings a rack model may ask for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xrbipmb {

// Values are the type codes of the FRU type/length byte (bits 7-6).
enum class FieldEncoding : uint8_t { Binary = 0, BcdPlus = 1, SixBitAscii = 2, Text = 3 };

// Parses "text", "8bit", "6bit", "bcdplus", "binary"; false for anything else.
bool ParseEncodingName(const std::string& name, FieldEncoding* out);

// Encodes `text` (for Binary: hex digits, blanks allowed between bytes). On failure
// returns false and says why in `error`.
bool EncodeFieldData(FieldEncoding encoding, const std::string& text, std::vector<uint8_t>* out,
                     std::string* error);

// Parses hex digits with optional blanks between bytes ("01 C1 ff" or "01c1ff").
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* out, std::string* error);

}  // namespace xrbipmb
