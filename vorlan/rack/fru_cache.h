// The navigator's per-chassis cache of chassis values and component FRU areas. The records
// are stored in the state file byte by byte, so their layout is part of that file's format.
#pragma once

#include <cstddef>
#include <cstdint>

#include "xrbipmb/xrbipmb.h"

inline constexpr int kFruAreaSize = 128;  // bytes of an area kept per component
inline constexpr int kMaxChassisComponents = 14;
inline constexpr int kChassisSerialSize = 16;

#pragma pack(push, 1)
struct component_fru {
    uint8_t i2cAddress;    // FRU EEPROM address on the chassis bus
    uint8_t deviceNumber;  // device number within the chassis
    uint8_t boardValid;    // 1 when boardArea was read
    uint8_t boardArea[kFruAreaSize];
    uint8_t chassisValid;  // 1 when chassisArea was read
    uint8_t chassisArea[kFruAreaSize];
};

struct chassis_fru_cache {
    int32_t componentCount;  // valid entries of components (0 to 14)
    uint16_t icmbAddress;
    uint8_t padding0[2];
    int32_t productId;
    uint8_t fwMajor;
    uint8_t fwMinor;
    uint8_t powerZone;
    component_fru components[kMaxChassisComponents];
    char serialNumber[kChassisSerialSize];
    uint8_t padding1;
    int32_t chassisCount;  // the rack's chassis count when this entry was last shown
};
#pragma pack(pop)

static_assert(sizeof(component_fru) == 260, "component_fru is 260 bytes");
static_assert(offsetof(component_fru, boardValid) == 2, "boardValid at 2");
static_assert(offsetof(component_fru, boardArea) == 3, "boardArea at 3");
static_assert(offsetof(component_fru, chassisValid) == 131, "chassisValid at 131");
static_assert(offsetof(component_fru, chassisArea) == 132, "chassisArea at 132");

static_assert(sizeof(chassis_fru_cache) == 3676, "chassis_fru_cache is 3676 bytes");
static_assert(offsetof(chassis_fru_cache, icmbAddress) == 4, "icmbAddress at 4");
static_assert(offsetof(chassis_fru_cache, productId) == 8, "productId at 8");
static_assert(offsetof(chassis_fru_cache, fwMajor) == 12, "fwMajor at 12");
static_assert(offsetof(chassis_fru_cache, fwMinor) == 13, "fwMinor at 13");
static_assert(offsetof(chassis_fru_cache, powerZone) == 14, "powerZone at 14");
static_assert(offsetof(chassis_fru_cache, components) == 15, "components at 15");
static_assert(offsetof(chassis_fru_cache, serialNumber) == 3655, "serialNumber at 3655");
static_assert(offsetof(chassis_fru_cache, chassisCount) == 3672, "chassisCount at 3672");
static_assert(sizeof(chassis_fru_cache) * XRBIPMB_MAX_CHASSIS == 44112, "fruCache is 44112 bytes");
