// Filling of the navigator's FRU cache: the chassis and board areas of every component
// position of a chassis, by chassis product type.
#include <cstddef>
#include <cstring>

#include "rack/crack_ipmb.h"

namespace {
struct ComponentPosition {
    uint8_t deviceNumber;
    uint8_t i2cAddress;
};

constexpr ComponentPosition kSingleUnitPositions[] = {{0x93, 0x00}};
// Ten positions, one per device number. A position's device number is all the FRU read
// addresses, so a position listed twice would read the same EEPROM again and show it as a
// second component (the cache has room for 14).
constexpr ComponentPosition kBladeEnclosurePositions[] = {
    {1, 0x0E}, {2, 0x02}, {3, 0x30}, {4, 0x3A}, {5, 0x14},
    {6, 0x24}, {7, 0x16}, {8, 0x26}, {9, 0x18}, {10, 0x28}};
constexpr ComponentPosition kPowerEnclosurePositions[] = {
    {11, 0x0E}, {12, 0x00}, {13, 0x12}, {14, 0x14}, {15, 0x16}, {16, 0x18}, {17, 0x1A}, {18, 0x1C}};

struct PositionRow {
    const ComponentPosition* positions;
    int count;
};

template <size_t N>
constexpr PositionRow RowOf(const ComponentPosition (&positions)[N]) {
    return {positions, static_cast<int>(N)};
}

// Product types without a row (0, 4, 6, 8 and anything above 8) have no positions.
PositionRow PositionsOf(int productId) {
    switch (productId) {
        case 1:
            return RowOf(kSingleUnitPositions);
        case 2:
        case 5:
        case 7:
            return RowOf(kBladeEnclosurePositions);
        case 3:
            return RowOf(kPowerEnclosurePositions);
        default:
            return {nullptr, 0};
    }
}

int AreaCodeOf(char kind) {
    switch (kind) {
        case 'C':
            return componentChassis;
        case 'B':
            return componentBoard;
        case 'P':
            return componentProduct;
        case 'M':
            return componentMultiRecord;
        default:
            return 0;
    }
}

// The area bytes start this far into the library's buffer.
constexpr int kAreaDataOffset = XRBIPMB_RECORD_HEADER_SIZE;
}  // namespace

int CRackIpmb::RackNav_GetComponentFruData(int chassis, uint16_t address) {
    if (chassis < 0 || chassis >= XRBIPMB_MAX_CHASSIS)
        return 0;
    chassis_fru_cache& entry = fruCache[chassis];
    entry.icmbAddress = address;
    entry.productId = rackInfo.chassis[chassis].productId;
    const PositionRow row = PositionsOf(entry.productId);
    uint8_t buffer[kAreaDataOffset + kFruAreaSize];
    for (int i = 0; i < row.count; ++i) {
        if (entry.componentCount < 0)
            entry.componentCount = 0;
        if (entry.componentCount >= kMaxChassisComponents)
            break;
        component_fru& record = entry.components[entry.componentCount];
        record.chassisValid = 0;
        record.boardValid = 0;
        std::memset(record.chassisArea, 0, sizeof(record.chassisArea));
        record.i2cAddress = row.positions[i].i2cAddress;
        record.deviceNumber = row.positions[i].deviceNumber;
        if (RackNav_GetIpmbFruData('C', address, record.deviceNumber, buffer, sizeof(buffer)) ==
            0) {
            std::memcpy(record.chassisArea, buffer + kAreaDataOffset, kFruAreaSize);
            record.chassisValid = 1;
        }
        std::memset(record.boardArea, 0, sizeof(record.boardArea));
        if (RackNav_GetIpmbFruData('B', address, record.deviceNumber, buffer, sizeof(buffer)) ==
            0) {
            std::memcpy(record.boardArea, buffer + kAreaDataOffset, kFruAreaSize);
            record.boardValid = 1;
        }
        // A position that answered nothing leaves its record free for the next one.
        if (record.chassisValid || record.boardValid)
            ++entry.componentCount;
    }
    return 0;
}

int CRackIpmb::RackNav_GetIpmbFruData(char kind, uint16_t address, uint8_t device, void* out,
                                      uint32_t length) {
    // Called while the dispatcher starts, before it counts as started.
    if (ipmbLib.ipmb_get_data_ex == nullptr)
        return -RACKNAV_DISPATCH_START;
    uint8_t buffer[XRBIPMB_FRU_BUFFER_SIZE] = {};
    const int result = ipmbLib.ipmb_get_data_ex(kind, address, device, AreaCodeOf(kind), buffer, 0);
    if (result == 0 && out != nullptr)
        std::memcpy(out, buffer, length < sizeof(buffer) ? length : sizeof(buffer));
    return result;
}

int CRackIpmb::RackNav_WriteIpmbFruData(char kind, uint16_t address, uint8_t device, void* data) {
    if (!dispatchStarted)
        return -RACKNAV_DISPATCH_START;
    return ipmbLib.ipmb_set_data(kind, address, device, AreaCodeOf(kind), data);
}

int CRackIpmb::RackNav_Set_Cached_FRU(int mode) {
    if (ipmbLib.set_cached_fru == nullptr)
        return savedFruCacheMode;
    savedFruCacheMode = ipmbLib.set_cached_fru(mode);
    return savedFruCacheMode;
}
