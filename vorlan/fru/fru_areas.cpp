// The chassis, board and product area decoders. Every field is read through a cursor
// bounded by the area, so a length byte that lies cannot lead outside it.
#include <cstring>

#include "fru/fru_field.h"
#include "fru/fru_parser.h"

namespace {

using fru::DecodeFruField;
using fru::FruFieldResult;
using fru::FruFieldStatus;
using fru::kFruEndOfFields;

// Walks the type/length fields of one area.
class FieldCursor {
  public:
    FieldCursor(const uint8_t* area, size_t length, size_t start)
        : area_(area), length_(length), position_(start) {}

    // Decodes the next field; a field that runs past the area leaves the cursor in place.
    FruFieldResult Next(char* out, size_t outSize) {
        if (position_ >= length_)
            return {FruFieldStatus::Truncated, 0};
        const FruFieldResult result =
            DecodeFruField(area_ + position_, length_ - position_, out, outSize);
        position_ += result.size;
        return result;
    }

    bool AtEnd() const { return position_ >= length_; }
    uint8_t Peek() const { return area_[position_]; }
    // The data bytes of the next field, or null when it runs past the area.
    const uint8_t* NextRaw(size_t& dataLength) {
        if (position_ >= length_)
            return nullptr;
        dataLength = area_[position_] & 0x3F;
        if (position_ + 1 + dataLength > length_)
            return nullptr;
        const uint8_t* data = area_ + position_ + 1;
        position_ += 1 + dataLength;
        return data;
    }

  private:
    const uint8_t* area_;
    size_t length_;
    size_t position_;
};

bool Decoded(const FruFieldResult& result) {
    return result.status == FruFieldStatus::Decoded;
}

// Decodes `count` bytes as if they were the data of a field of the given type.
void DecodeAs(uint8_t type, const uint8_t* bytes, size_t count, char* out, size_t outSize) {
    uint8_t field[1 + 0x3F];
    field[0] = static_cast<uint8_t>((type << 6) | count);
    std::memcpy(field + 1, bytes, count);
    DecodeFruField(field, 1 + count, out, outSize);
}

constexpr uint8_t kTypeBcdPlus = 1;
constexpr uint8_t kType8Bit = 3;
// Chassis part and serial numbers are shown with at most 24 characters.
constexpr size_t kChassisTextSize = 25;

}  // namespace

int KqFruParser::fruStringDecode(const uint8_t* field, size_t available, char* out, int outLength) {
    if (field == nullptr || out == nullptr || outLength < 1)
        return 1;
    const FruFieldResult result =
        DecodeFruField(field, available, out, static_cast<size_t>(outLength));
    return Decoded(result) ? 0 : 1;
}

int KqFruParser::fruParseChassisArea(const uint8_t* area, size_t length) {
    std::memset(&chassis, 0, sizeof chassis);
    if (length < 2)
        return 1;
    chassis.checksum = area[length - 1];
    FieldCursor fields(area, length, 3);
    if (!Decoded(fields.Next(chassis.chassisPartNumber, kChassisTextSize)))
        return 1;
    if (!Decoded(fields.Next(chassis.chassisSerialNumber, kChassisTextSize)))
        return 1;
    size_t dataLength = 0;
    const uint8_t* data = fields.NextRaw(dataLength);
    if (data != nullptr && dataLength == sizeof chassis.customD0 && data[0] == 0xD0) {
        std::memcpy(chassis.customD0, data, dataLength);
        data = fields.NextRaw(dataLength);
        if (data != nullptr && dataLength == sizeof chassis.customD4 && data[0] == 0xD4)
            std::memcpy(chassis.customD4, data, dataLength);
    }
    chassis.areaLength = static_cast<int>(length);
    return 0;
}

int KqFruParser::fruParseBoardArea(const uint8_t* area, size_t length) {
    std::memset(&board, 0, sizeof board);
    if (length < 2)
        return 1;
    board.checksum = area[length - 1];
    // Fields start after version, length, language and the 3-byte manufacturing date.
    FieldCursor fields(area, length, 6);
    fields.Next(board.manufacturer, kFruTextSize);  // a bad manufacturer field is skipped
    char* const required[] = {board.productName, board.serialNumber, board.sparePartNumber,
                              board.fruFileId};
    for (char* text : required) {
        if (!Decoded(fields.Next(text, kFruTextSize)))
            return 1;
    }
    // Custom fields, told apart by their first data byte, up to the end-of-fields marker.
    while (!fields.AtEnd()) {
        if (fields.Peek() == kFruEndOfFields) {
            board.areaLength = static_cast<int>(length);
            return 0;
        }
        size_t dataLength = 0;
        const uint8_t* data = fields.NextRaw(dataLength);
        if (data == nullptr)
            break;
        if (dataLength == 0)
            continue;
        const uint8_t tag = data[0];
        if (tag == 0xD2 && dataLength >= 3) {
            std::memcpy(board.customD2, data + 1, 2);
        } else if ((tag == 0xD3 || tag == 0xD5) && dataLength >= 6) {
            DecodeAs(kTypeBcdPlus, data + 1, 5, board.oemPartNumber, kFruTextSize);
        } else if (tag == 0xD7 && dataLength >= 11) {
            DecodeAs(kType8Bit, data + 1, 10, board.oemPartNumber, kFruTextSize);
        }
    }
    return 1;
}

int KqFruParser::fruParseProductArea(const uint8_t* area, size_t length) {
    std::memset(&product, 0, sizeof product);
    if (length < 2)
        return 0;
    product.checksum = area[length - 1];
    FieldCursor fields(area, length, 3);
    char* const texts[] = {product.manufacturer, product.productName,  product.partModelNumber,
                           product.version,      product.serialNumber, product.assetTag};
    for (char* text : texts) {
        // A binary field is stepped over; one that runs past the area ends the walk.
        if (fields.Next(text, kFruTextSize).status == FruFieldStatus::Truncated)
            break;
    }
    product.areaLength = static_cast<int>(length);
    return 0;
}
