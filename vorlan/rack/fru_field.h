// Bounded walk over the type/length fields of a cached FRU area (IPMI FRU storage layout:
// bits 7-6 of the type/length byte give the encoding, bits 5-0 the data length).
#pragma once

#include <cstdint>
#include <string>

namespace rackfru {

struct FruField {
    int offset = 0;  // of the type/length byte
    int type = 0;
    int length = 0;    // data bytes actually inside the area (clipped)
    int declared = 0;  // data length the type/length byte claims
    const uint8_t* data = nullptr;
    bool present = false;  // the type/length byte lies inside the area
    // Offset of the next field; past the area once the walk has left it.
    int Next() const { return offset + 1 + length; }
};

// The field whose type/length byte is at offset. A field that starts outside the area is
// absent (empty); one whose length runs past the end keeps only the bytes inside it.
inline FruField FruFieldAt(const uint8_t* area, int areaSize, int offset) {
    FruField field;
    field.offset = offset;
    if (offset < 0 || offset >= areaSize) {
        field.offset = areaSize;
        return field;
    }
    const uint8_t typeLength = area[offset];
    field.present = true;
    field.type = typeLength >> 6;
    const int available = areaSize - offset - 1;
    field.declared = typeLength & 0x3F;
    field.length = field.declared < available ? field.declared : available;
    field.data = area + offset + 1;
    return field;
}

// Board area: manufacturer at 6, then product name, serial number, part number.
inline constexpr int kBoardManufacturerOffset = 6;
inline constexpr int kBoardProductNameIndex = 1;
inline constexpr int kBoardSerialIndex = 2;
inline constexpr int kBoardPartNumberIndex = 3;
// Chassis area: the part number's type/length byte.
inline constexpr int kChassisPartNumberOffset = 3;

// Field number `index` of the board area (0 = manufacturer).
inline FruField BoardField(const uint8_t* area, int areaSize, int index) {
    FruField field = FruFieldAt(area, areaSize, kBoardManufacturerOffset);
    for (int i = 0; i < index; ++i)
        field = FruFieldAt(area, areaSize, field.Next());
    return field;
}

// The field's data decoded to text (CRackIpmb::ConvertToString by its type), skipping
// `skip` leading data bytes and taking at most `count` of the rest (all when negative).
std::string FieldText(const FruField& field, int skip = 0, int count = -1);

}  // namespace rackfru
