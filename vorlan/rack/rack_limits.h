// Counts and texts of library records, clamped to what the records can hold: the rack
// record, the state file and the EEPROMs are untrusted, so a count past the table's end
// must never index past it.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "rack/fru_cache.h"
#include "xrbipmb/xrbipmb.h"

// The counts are read into locals first: std::clamp takes references, and a reference to
// a field of a packed record may be misaligned.
inline int ChassisCountOf(const rack& record) {
    const int count = record.chassisCount;
    return std::clamp<int>(count, 0, XRBIPMB_MAX_CHASSIS);
}

inline int ComponentCountOf(const chassis_fru_cache& entry) {
    const int count = entry.componentCount;
    return std::clamp<int>(count, 0, kMaxChassisComponents);
}

// The name of a name record; the library may fill all 100 bytes without a terminator.
inline std::string SramName(const sram_info& info) {
    return std::string(info.name, strnlen(info.name, sizeof(info.name)));
}

// The serial characters of a chassis entry: up to 16, ending at the first NUL.
inline std::string ChassisSerial(const chassis_entry& entry) {
    return std::string(entry.serialNumber, strnlen(entry.serialNumber, sizeof(entry.serialNumber)));
}
