// Texts of the status bits of the rack's controllers, power supplies and switches, for
// CRackIpmb::GenBitString (index = bit number; an empty text stands for nothing).
#pragma once

#include "vorlan/export.h"

namespace rackstatus {
inline constexpr int kFuseBits = 8;
inline constexpr int kNetFuseBits = 2;
inline constexpr int kNetFuseFirst = 8;  // the "A" and "B" entries of the fuse tables
inline constexpr int kSlotBits = 2;
inline constexpr int kLoadBits = 2;
inline constexpr int kRedundancyBits = 10;
inline constexpr int kPowerSupplyBits = 3;
inline constexpr int kSwitchBits = 16;

VORLAN_EXPORT extern const char* const fuseOk[10];
VORLAN_EXPORT extern const char* const fuseFailed[10];
VORLAN_EXPORT extern const char* const slotActive[2];
VORLAN_EXPORT extern const char* const slotPassive[2];
VORLAN_EXPORT extern const char* const loadSet[2];
VORLAN_EXPORT extern const char* const loadClear[2];
VORLAN_EXPORT extern const char* const redundancyFaults[10];
VORLAN_EXPORT extern const char* const redundancyGood[10];
VORLAN_EXPORT extern const char* const powerSupplyStatus[3];
VORLAN_EXPORT extern const char* const switchType2Set[16];
VORLAN_EXPORT extern const char* const switchType2Clear[16];
VORLAN_EXPORT extern const char* const switchType1Set[16];
VORLAN_EXPORT extern const char* const switchType1Clear[16];
}  // namespace rackstatus
