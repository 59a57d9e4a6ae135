#include "area_calls.h"

#include <algorithm>
#include <cstring>

#include "xrbipmb/xrbipmb.h"

namespace xrbipmb {

bool AreaOfLetter(char letter, int code, AreaKind* kind) {
    const struct {
        char letter;
        int code;
        AreaKind kind;
    } table[] = {{'C', componentChassis, AreaKind::Chassis},
                 {'B', componentBoard, AreaKind::Board},
                 {'P', componentProduct, AreaKind::Product},
                 {'M', componentMultiRecord, AreaKind::MultiRecord}};
    for (const auto& e : table) {
        if (e.letter == letter && e.code == code) {
            *kind = e.kind;
            return true;
        }
    }
    return false;
}

bool AreaOfSelector(int area, int selector, AreaKind* kind) {
    if (area == XRBIPMB_AREA_CHASSIS && selector == XRBIPMB_SELECTOR_CHASSIS) {
        *kind = AreaKind::Chassis;
    } else if (area == XRBIPMB_AREA_BOARD && selector == XRBIPMB_SELECTOR_BOARD_PRODUCT) {
        *kind = AreaKind::Board;
    } else if (area == XRBIPMB_AREA_PRODUCT && selector == XRBIPMB_SELECTOR_BOARD_PRODUCT) {
        *kind = AreaKind::Product;
    } else {
        return false;
    }
    return true;
}

bool WriteAreaBuffer(const std::vector<uint8_t>& image, AreaKind kind, const AreaSource& source,
                     void* buffer) {
    AreaLocation where;
    if (buffer == nullptr || !LocateInfoArea(image, kind, &where))
        return false;
    const size_t copied =
        std::min(where.length, size_t{XRBIPMB_FRU_BUFFER_SIZE} - kAreaHeaderInBuffer);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    const uint8_t header[kAreaHeaderInBuffer] = {static_cast<uint8_t>(source.letter),
                                                 static_cast<uint8_t>(source.code),
                                                 static_cast<uint8_t>(source.chassis),
                                                 static_cast<uint8_t>(source.chassis >> 8),
                                                 source.device,
                                                 static_cast<uint8_t>(where.offset / 8),
                                                 static_cast<uint8_t>(where.length / 8),
                                                 source.i2cAddress,
                                                 static_cast<uint8_t>(copied),
                                                 static_cast<uint8_t>(copied >> 8),
                                                 0,
                                                 0};
    std::memcpy(out, header, sizeof(header));
    std::memcpy(out + kAreaHeaderInBuffer, image.data() + where.offset, copied);
    return true;
}

bool WriteAreaSummary(const std::vector<uint8_t>& image, AreaKind kind, uint8_t* summary,
                      uint8_t* bytes) {
    AreaLocation where;
    if (!LocateInfoArea(image, kind, &where))
        return false;
    if (summary != nullptr) {
        summary[0] = static_cast<uint8_t>(where.offset / 8);
        summary[1] = static_cast<uint8_t>(where.length / 8);
        summary[2] = image[where.offset + where.length - 1];
    }
    if (bytes != nullptr)
        std::memcpy(bytes, image.data() + where.offset, std::min(where.length, kMaxGetAreaBytes));
    return true;
}

bool ModifyAreaField(std::vector<uint8_t>* image, AreaKind kind, uint8_t fieldIndex,
                     const uint8_t* field) {
    if (field == nullptr)
        return false;
    const std::vector<uint8_t> newField(field, field + 1 + (field[0] & 0x3F));
    return ReplaceAreaField(image, kind, fieldIndex, newField);
}

}  // namespace xrbipmb
