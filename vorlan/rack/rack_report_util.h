// Small helpers of the topology report: little-endian fields of library records.
#pragma once

#include <cstdint>

inline unsigned Le16(const uint8_t* bytes) {
    return static_cast<unsigned>(bytes[0]) | static_cast<unsigned>(bytes[1]) << 8;
}
inline unsigned Le24(const uint8_t* bytes) {
    return Le16(bytes) | static_cast<unsigned>(bytes[2]) << 16;
}
inline uint32_t Le32(const uint8_t* bytes) {
    return Le24(bytes) | static_cast<uint32_t>(bytes[3]) << 24;
}
