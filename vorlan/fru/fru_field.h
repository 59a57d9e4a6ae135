// Decoding of one IPMI FRU type/length field (type in the top two bits of the first byte,
// data length in the low six), bounded by the bytes actually available.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fru {

enum class FruFieldStatus {
    Decoded,    // text written (or the field is empty and the text left untouched)
    Binary,     // type 0: nothing written
    Truncated,  // the field runs past the available bytes: nothing written
};

struct FruFieldResult {
    FruFieldStatus status;
    size_t size;  // bytes the field occupies, type/length byte included (0 when truncated)
};

inline constexpr uint8_t kFruEndOfFields = 0xC1;

// Writes at most outSize - 1 characters and a terminator (outSize must be at least 1).
FruFieldResult DecodeFruField(const uint8_t* field, size_t available, char* out, size_t outSize);

}  // namespace fru
