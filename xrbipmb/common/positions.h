// Component positions by chassis product type: device number and FRU EEPROM I2C
// address, one position per device, in the order the component reads them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xrbipmb {

struct Position {
    uint8_t device;
    uint8_t i2cAddress;
};

struct PositionList {
    const Position* positions;
    size_t count;
};

PositionList PositionsOf(uint16_t productId);

// The device at an I2C address of a product type, or -1.
int DeviceAtI2c(uint16_t productId, uint8_t i2cAddress);

// The I2C address of a device of a product type, or -1.
int I2cOfDevice(uint16_t productId, uint8_t device);

}  // namespace xrbipmb
