// IPMI FRU images: building them from a model, finding their areas, and rewriting an
// area in place while keeping lengths, checksums and the common header right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xrbipmb {

// Index of each area's offset byte in the 8-byte common header.
enum class AreaKind : uint8_t {
    InternalUse = 1,
    Chassis = 2,
    Board = 3,
    Product = 4,
    MultiRecord = 5
};

constexpr size_t kCommonHeaderSize = 8;
constexpr uint8_t kEndOfFields = 0xC1;
constexpr size_t kMaxFieldData = 63;  // low 6 bits of the type/length byte

// What the model says about one info area (chassis, board or product).
struct AreaSpec {
    bool present = false;
    bool raw = false;  // rawBytes are the area as it stands, unchecked
    std::vector<uint8_t> rawBytes;
    uint8_t typeOrLanguage = 0;                // chassis type (chassis area) or language code
    uint32_t mfgMinutes = 0;                   // board area: minutes since 1996-01-01
    std::vector<std::vector<uint8_t>> fields;  // complete fields: type/length byte + data
    bool badChecksum = false;
};

struct AreaLocation {
    size_t offset = 0;
    size_t length = 0;
};

uint8_t ZeroChecksum(const uint8_t* data, size_t length);

// Bytes before the first field: version, length, then the area's own fixed bytes.
size_t FixedAreaBytes(AreaKind kind);

// Fixed bytes + fields + end marker, zero padded to a multiple of 8 with the checksum last.
std::vector<uint8_t> BuildInfoArea(AreaKind kind, const std::vector<uint8_t>& fixed,
                                   const std::vector<std::vector<uint8_t>>& fields);
std::vector<uint8_t> BuildInfoArea(AreaKind kind, const AreaSpec& spec);

// Common header and the chassis, board and product areas in that order.
bool BuildImage(size_t size, const AreaSpec& chassis, const AreaSpec& board,
                const AreaSpec& product, std::vector<uint8_t>* image, std::string* error);

// The 8-byte common header: format version 1 and a zero checksum.
bool CommonHeaderValid(const std::vector<uint8_t>& image);

// An info area whose header offset is set and whose declared length lies in the image.
bool LocateInfoArea(const std::vector<uint8_t>& image, AreaKind kind, AreaLocation* where);

// The fields of an info area (bounded by its length); false when they do not parse.
bool ParseAreaFields(const uint8_t* area, size_t length, AreaKind kind,
                     std::vector<std::vector<uint8_t>>* fields);

// Replaces an info area by `area`; the areas after it move and the header follows.
bool ReplaceInfoArea(std::vector<uint8_t>* image, AreaKind kind, const std::vector<uint8_t>& area);

// Replaces field `index` of an info area by `field` (type/length byte + data).
bool ReplaceAreaField(std::vector<uint8_t>* image, AreaKind kind, size_t index,
                      const std::vector<uint8_t>& field);

}  // namespace xrbipmb
