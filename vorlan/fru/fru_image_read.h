// Reads one FRU image from an EEPROM over a KestolController: the common header first,
// then the rest up to the end of the last area, in pieces the controller can transfer.
#pragma once

#include <cstdint>

#include "fru/fru_parser.h"

class KestolController;

namespace fru {

struct FruEepromAddress {
    uint8_t bus;
    uint8_t device;
    bool twoByteOffsets;  // else one offset byte: only the first 256 bytes are reachable
};

enum class FruImageReadResult { Complete, HeaderFailed, RestFailed };

inline constexpr int kFruI2CPieceMax = 30;

// Zeroes `image` and reads into it; `length` is the number of bytes read. When the header
// is not usable the image is the 8 header bytes alone. Controller errors end the read.
FruImageReadResult ReadFruEepromImage(KestolController& controller, const FruEepromAddress& address,
                                      KqFruParser& parser, uint8_t (&image)[kFruImageMax],
                                      uint32_t& length);

}  // namespace fru
