// What the FRU area operations of the interface mean on an EEPROM image, whoever holds
// the image: the area kinds their arguments name, and the answers they write
// (ipmb_get_data_ex's 512-byte buffer, get_area's summary and bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fru_area.h"

namespace xrbipmb {

constexpr size_t kAreaHeaderInBuffer = 12;  // ipmb_get_data_ex: the area follows these bytes
constexpr size_t kMaxGetAreaBytes = 256;    // get_area's out2

// ipmb_get_data_ex / ipmb_set_data: 'C' 8, 'B' 9, 'P' 7, 'M' 10; false for anything else.
bool AreaOfLetter(char letter, int code, AreaKind* kind);
// get_area / mod_area / set_area: area 1 with selector 5, 2 or 3 with selector 7.
bool AreaOfSelector(int area, int selector, AreaKind* kind);

// Where the IPMI device sits on the bus, as ipmb_get_data_ex's header tells it.
struct AreaSource {
    char letter = 0;
    int code = 0;
    uint16_t chassis = 0;
    uint8_t device = 0;
    uint8_t i2cAddress = 0;
};

// Fills ipmb_get_data_ex's 512-byte buffer: the 12-byte header, then the area, cut to fit.
// False when the image has no such area.
bool WriteAreaBuffer(const std::vector<uint8_t>& image, AreaKind kind, const AreaSource& source,
                     void* buffer);

// get_area's answers: summary (3 bytes: offset and length in 8-byte units, checksum byte)
// and the first min(length, 256) area bytes; either may be NULL. False when there is no
// such area.
bool WriteAreaSummary(const std::vector<uint8_t>& image, AreaKind kind, uint8_t* summary,
                      uint8_t* bytes);

// mod_area on an image: `field` is a type/length byte and (its low 6 bits) data bytes.
bool ModifyAreaField(std::vector<uint8_t>* image, AreaKind kind, uint8_t fieldIndex,
                     const uint8_t* field);

}  // namespace xrbipmb
