#include "fru_area.h"

#include <algorithm>

namespace xrbipmb {

namespace {

constexpr size_t kMaxAreaUnits = 255;

size_t RoundUp8(size_t n) {
    return (n + 7) / 8 * 8;
}

// Bytes an area occupies when it is the last one; 0 when it cannot be told.
size_t AreaExtent(const std::vector<uint8_t>& image, AreaKind kind, size_t offset) {
    if (offset + 2 > image.size())
        return 0;
    switch (kind) {
        case AreaKind::Chassis:
        case AreaKind::Board:
        case AreaKind::Product:
            return image[offset + 1] * size_t{8};
        case AreaKind::MultiRecord: {
            // Records of a 5-byte header (type, flags with end-of-list in bit 7, length,
            // two checksums) and their data.
            size_t pos = offset;
            while (pos + 5 <= image.size()) {
                const size_t next = pos + 5 + image[pos + 2];
                if (image[pos + 1] & 0x80)
                    return next - offset;
                pos = next;
            }
            return 0;
        }
        case AreaKind::InternalUse:
            return image.size() - offset;
    }
    return 0;
}

}  // namespace

uint8_t ZeroChecksum(const uint8_t* data, size_t length) {
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum += data[i];
    return static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

size_t FixedAreaBytes(AreaKind kind) {
    return kind == AreaKind::Board ? 6 : 3;
}

std::vector<uint8_t> BuildInfoArea(AreaKind kind, const std::vector<uint8_t>& fixed,
                                   const std::vector<std::vector<uint8_t>>& fields) {
    std::vector<uint8_t> area(fixed.begin(), fixed.end());
    area.resize(FixedAreaBytes(kind), 0);
    area[0] = 1;
    for (const auto& field : fields)
        area.insert(area.end(), field.begin(), field.end());
    area.push_back(kEndOfFields);
    area.resize(RoundUp8(area.size() + 1), 0);
    area[1] = static_cast<uint8_t>(area.size() / 8);
    area.back() = ZeroChecksum(area.data(), area.size() - 1);
    return area;
}

std::vector<uint8_t> BuildInfoArea(AreaKind kind, const AreaSpec& spec) {
    if (spec.raw) {
        std::vector<uint8_t> area = spec.rawBytes;
        area.resize(RoundUp8(area.size()), 0);
        return area;
    }
    std::vector<uint8_t> fixed(FixedAreaBytes(kind), 0);
    fixed[2] = spec.typeOrLanguage;
    if (kind == AreaKind::Board) {
        fixed[3] = static_cast<uint8_t>(spec.mfgMinutes);
        fixed[4] = static_cast<uint8_t>(spec.mfgMinutes >> 8);
        fixed[5] = static_cast<uint8_t>(spec.mfgMinutes >> 16);
    }
    std::vector<uint8_t> area = BuildInfoArea(kind, fixed, spec.fields);
    if (spec.badChecksum)
        area.back() ^= 0x5A;
    return area;
}

bool BuildImage(size_t size, const AreaSpec& chassis, const AreaSpec& board,
                const AreaSpec& product, std::vector<uint8_t>* image, std::string* error) {
    std::vector<uint8_t> bytes(kCommonHeaderSize, 0);
    bytes[0] = 1;
    const struct {
        AreaKind kind;
        const AreaSpec* spec;
    } areas[] = {
        {AreaKind::Chassis, &chassis}, {AreaKind::Board, &board}, {AreaKind::Product, &product}};
    for (const auto& a : areas) {
        if (!a.spec->present)
            continue;
        const std::vector<uint8_t> area = BuildInfoArea(a.kind, *a.spec);
        if (bytes.size() / 8 > kMaxAreaUnits || area.size() / 8 > kMaxAreaUnits) {
            *error = "FRU areas exceed the 2040 bytes a common header can address";
            return false;
        }
        bytes[static_cast<size_t>(a.kind)] = static_cast<uint8_t>(bytes.size() / 8);
        bytes.insert(bytes.end(), area.begin(), area.end());
    }
    bytes[7] = ZeroChecksum(bytes.data(), 7);
    if (bytes.size() > size) {
        *error = "FRU data needs " + std::to_string(bytes.size()) + " bytes, the EEPROM holds " +
                 std::to_string(size);
        return false;
    }
    bytes.resize(size, 0);
    *image = std::move(bytes);
    return true;
}

bool LocateInfoArea(const std::vector<uint8_t>& image, AreaKind kind, AreaLocation* where) {
    if (image.size() < kCommonHeaderSize)
        return false;
    const size_t offset = image[static_cast<size_t>(kind)] * size_t{8};
    if (offset == 0 || offset + 2 > image.size())
        return false;
    const size_t length = image[offset + 1] * size_t{8};
    if (length == 0 || offset + length > image.size())
        return false;
    where->offset = offset;
    where->length = length;
    return true;
}

bool ParseAreaFields(const uint8_t* area, size_t length, AreaKind kind,
                     std::vector<std::vector<uint8_t>>* fields) {
    size_t pos = FixedAreaBytes(kind);
    // The last byte is the checksum; fields and the end marker come before it.
    while (pos + 1 < length) {
        const uint8_t typeLength = area[pos];
        if (typeLength == kEndOfFields)
            return true;
        const size_t size = 1 + (typeLength & 0x3F);
        if (pos + size + 1 > length)
            return false;
        fields->emplace_back(area + pos, area + pos + size);
        pos += size;
    }
    return false;
}

bool ReplaceInfoArea(std::vector<uint8_t>* image, AreaKind kind, const std::vector<uint8_t>& area) {
    AreaLocation old;
    if (!LocateInfoArea(*image, kind, &old))
        return false;
    if (area.empty() || area.size() % 8 != 0 || area.size() / 8 > kMaxAreaUnits)
        return false;
    std::vector<uint8_t>& bytes = *image;

    // Everything after the old area, gaps included, moves by the size difference.
    size_t usedEnd = old.offset + old.length;
    for (size_t k = 1; k <= 5; ++k) {
        const size_t offset = bytes[k] * size_t{8};
        if (offset == 0 || k == static_cast<size_t>(kind))
            continue;
        if (offset >= old.offset && offset < old.offset + old.length)
            return false;
        if (offset > old.offset) {
            const size_t extent = AreaExtent(bytes, static_cast<AreaKind>(k), offset);
            if (extent == 0 || offset + extent > bytes.size())
                return false;
            usedEnd = std::max(usedEnd, offset + extent);
        }
    }
    const size_t newEnd = usedEnd - old.length + area.size();
    if (newEnd > bytes.size())
        return false;

    std::vector<uint8_t> rebuilt(bytes.begin(), bytes.begin() + old.offset);
    rebuilt.insert(rebuilt.end(), area.begin(), area.end());
    rebuilt.insert(rebuilt.end(), bytes.begin() + old.offset + old.length, bytes.begin() + usedEnd);
    rebuilt.resize(bytes.size(), 0);

    const long shift = (static_cast<long>(area.size()) - static_cast<long>(old.length)) / 8;
    for (size_t k = 1; k <= 5; ++k) {
        const size_t offset = bytes[k] * size_t{8};
        if (offset == 0 || offset <= old.offset)
            continue;
        const long moved = static_cast<long>(bytes[k]) + shift;
        if (moved <= 0 || moved > static_cast<long>(kMaxAreaUnits))
            return false;
        rebuilt[k] = static_cast<uint8_t>(moved);
    }
    rebuilt[7] = ZeroChecksum(rebuilt.data(), 7);
    bytes = std::move(rebuilt);
    return true;
}

bool ReplaceAreaField(std::vector<uint8_t>* image, AreaKind kind, size_t index,
                      const std::vector<uint8_t>& field) {
    if (field.empty() || field[0] == kEndOfFields ||
        field.size() != 1 + size_t{static_cast<uint8_t>(field[0] & 0x3F)}) {
        return false;
    }
    AreaLocation where;
    if (!LocateInfoArea(*image, kind, &where))
        return false;
    const uint8_t* area = image->data() + where.offset;
    std::vector<std::vector<uint8_t>> fields;
    if (!ParseAreaFields(area, where.length, kind, &fields) || index >= fields.size()) {
        return false;
    }
    fields[index] = field;
    const std::vector<uint8_t> fixed(area, area + FixedAreaBytes(kind));
    return ReplaceInfoArea(image, kind, BuildInfoArea(kind, fixed, fields));
}

bool CommonHeaderValid(const std::vector<uint8_t>& image) {
    return image.size() >= kCommonHeaderSize && image[0] == 1 &&
           ZeroChecksum(image.data(), kCommonHeaderSize) == 0;
}

}  // namespace xrbipmb
