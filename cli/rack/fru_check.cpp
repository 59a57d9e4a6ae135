#include "rack/fru_check.h"

#include <cstdio>

#include "shell/translation.h"
#include "vex/strings.h"

namespace {

// The IPMI FRU layout: an 8-byte common header (format version 1, then the offsets of the
// internal use, chassis, board, product and multi-record areas in 8-byte units, a pad byte
// and a zero checksum); each info area starts with version 1 and its length in 8-byte units
// and ends with a zero checksum.
constexpr size_t kHeaderSize = 8;
constexpr size_t kMaxImage = 1024;
constexpr const char* kAreas[] = {"internalUse", "chassis", "board", "product", "multiRecord"};

bool SumsToZero(const std::vector<unsigned char>& image, size_t start, size_t length) {
    unsigned sum = 0;
    for (size_t i = start; i < start + length; ++i)
        sum += image[i];
    return (sum & 0xFF) == 0;
}

std::string Hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof(text), "0x%02x", value & 0xFF);
    return text;
}

void CheckInfoArea(const std::vector<unsigned char>& image, const std::string& area, size_t start,
                   std::vector<FruFault>& faults) {
    if (start + 2 > image.size()) {
        faults.push_back({area, N_("starts past the end of the image (left out)"), ""});
        return;
    }
    if (image[start] != 1)
        faults.push_back({area, N_("format version %s, not 0x01"), Hex(image[start])});
    const size_t length = static_cast<size_t>(image[start + 1]) * 8;
    if (length == 0) {
        faults.push_back({area, N_("length 0 (left out)"), ""});
        return;
    }
    if (start + length > image.size()) {
        faults.push_back({area, N_("runs past the end of the image (left out)"), ""});
        return;
    }
    if (!SumsToZero(image, start, length))
        faults.push_back({area, N_("checksum failed (left out)"), ""});
}

// Records of 5-byte headers (type, end-of-list bit 0x80 and version 2, length, record and
// header checksums) each followed by its data.
void CheckMultiRecord(const std::vector<unsigned char>& image, size_t start,
                      std::vector<FruFault>& faults) {
    size_t position = start;
    for (int record = 0;; ++record) {
        const std::string which = std::to_string(record);
        if (position + 5 > image.size()) {
            faults.push_back(
                {"multiRecord", N_("record %s: header runs past the end of the image"), which});
            return;
        }
        if (!SumsToZero(image, position, 5)) {
            faults.push_back(
                {"multiRecord", N_("record %s: header checksum failed (left out)"), which});
            return;
        }
        const size_t length = image[position + 2];
        if (position + 5 + length > image.size()) {
            faults.push_back(
                {"multiRecord", N_("record %s: data runs past the end of the image"), which});
            return;
        }
        // The parser does not test a record's data checksum: the record is decoded and
        // shown as read, so its port identifiers may be wrong.
        unsigned sum = image[position + 3];
        for (size_t i = position + 5; i < position + 5 + length; ++i)
            sum += image[i];
        if ((sum & 0xFF) != 0)
            faults.push_back(
                {"multiRecord", N_("record %s: data checksum failed (shown as read)"), which});
        if ((image[position + 1] & 0x80) != 0)
            return;
        position += 5 + length;
    }
}

// Formats have one %s or none; printf ignores an argument the format does not use.
std::string Fill(const std::string& format, const std::string& argument) {
    return strprintf(format.c_str(), argument.c_str());
}

}  // namespace

std::string FruFault::Problem() const {
    return Fill(format, argument);
}

std::string FruFault::Shown() const {
    return Fill(Tr(format), argument);
}

std::vector<FruFault> CheckFruImage(const std::vector<unsigned char>& image) {
    std::vector<FruFault> faults;
    // A longer file is read only up to one byte past the limit, so its size is unknown.
    if (image.size() > kMaxImage) {
        faults.push_back({"image", N_("more than 1024 bytes (nothing decoded)"), ""});
        return faults;
    }
    if (image.size() < kHeaderSize) {
        faults.push_back({"image", N_("%s bytes, not 8 to 1024 (nothing decoded)"),
                          std::to_string(image.size())});
        return faults;
    }
    if (image[0] != 1)
        faults.push_back({"header", N_("format version %s, not 0x01"), Hex(image[0])});
    if (!SumsToZero(image, 0, kHeaderSize)) {
        faults.push_back({"header", N_("checksum failed (nothing decoded)"), ""});
        return faults;
    }
    for (size_t area = 0; area < 5; ++area) {
        const size_t start = static_cast<size_t>(image[1 + area]) * 8;
        if (start == 0)
            continue;
        if (area == 0) {
            if (start >= image.size())
                faults.push_back({kAreas[area], N_("starts past the end of the image"), ""});
        } else if (area == 4) {
            CheckMultiRecord(image, start, faults);
        } else {
            CheckInfoArea(image, kAreas[area], start, faults);
        }
    }
    return faults;
}
