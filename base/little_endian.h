// Little-endian integers in byte buffers: the layout of the state file, the access library's
// records and FRU data, whatever the byte order of the machine. Each reads or writes exactly
// the bytes its width names; the caller has checked that they lie inside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace base {

// The unsigned value of the `width` bytes (1 to 4) at p, least significant first.
inline uint32_t LoadLe(const uint8_t* p, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(p[i]) << (8 * i);
    return value;
}
inline uint32_t LoadLe16(const uint8_t* p) {
    return LoadLe(p, 2);
}
inline uint32_t LoadLe24(const uint8_t* p) {
    return LoadLe(p, 3);
}
inline uint32_t LoadLe32(const uint8_t* p) {
    return LoadLe(p, 4);
}

// Writes the low `width` bytes (1 to 4) of value at p, least significant first.
inline void StoreLe(uint8_t* p, uint32_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void StoreLe32(uint8_t* p, uint32_t value) {
    StoreLe(p, value, 4);
}

}  // namespace base
