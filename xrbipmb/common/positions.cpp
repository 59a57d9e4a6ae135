#include "positions.h"

namespace xrbipmb {

namespace {

constexpr Position kSingle[] = {{0x93, 0x00}};
constexpr Position kBladeEnclosure[] = {{1, 0x0E}, {2, 0x02}, {3, 0x30}, {4, 0x3A}, {5, 0x14},
                                        {6, 0x24}, {7, 0x16}, {8, 0x26}, {9, 0x18}, {10, 0x28}};
constexpr Position kPowerEnclosure[] = {{11, 0x0E}, {12, 0x00}, {13, 0x12}, {14, 0x14},
                                        {15, 0x16}, {16, 0x18}, {17, 0x1A}, {18, 0x1C}};

}  // namespace

PositionList PositionsOf(uint16_t productId) {
    switch (productId) {
        case 1:
            return {kSingle, 1};
        case 2:
        case 5:
        case 7:
            return {kBladeEnclosure, sizeof(kBladeEnclosure) / sizeof(kBladeEnclosure[0])};
        case 3:
            return {kPowerEnclosure, sizeof(kPowerEnclosure) / sizeof(kPowerEnclosure[0])};
        default:
            return {nullptr, 0};
    }
}

int DeviceAtI2c(uint16_t productId, uint8_t i2cAddress) {
    const PositionList list = PositionsOf(productId);
    for (size_t i = 0; i < list.count; ++i) {
        if (list.positions[i].i2cAddress == i2cAddress)
            return list.positions[i].device;
    }
    return -1;
}

int I2cOfDevice(uint16_t productId, uint8_t device) {
    const PositionList list = PositionsOf(productId);
    for (size_t i = 0; i < list.count; ++i) {
        if (list.positions[i].device == device)
            return list.positions[i].i2cAddress;
    }
    return -1;
}

}  // namespace xrbipmb
