// Internal: checks shared by both controller kinds before a read touches any buffer.
#pragma once

#include <cstdint>

#include "vex/errors.h"

// The EEPROM offset the caller passed, most significant byte first; throws VexError when the
// arguments cannot describe a read.
inline uint32_t CheckI2CReadArguments(const uint8_t* destination, const uint8_t* offset, int count,
                                      int offsetLength) {
    if (offsetLength != 1 && offsetLength != 2)
        throw VexError("Invalid I2C read", "offset length must be 1 or 2");
    if (count < 0 || (count > 0 && destination == nullptr) || offset == nullptr)
        throw VexError("Invalid I2C read", "no buffer for the offset or the data");
    uint32_t value = 0;
    for (int i = 0; i < offsetLength; ++i)
        value = value << 8 | offset[i];
    return value;
}
