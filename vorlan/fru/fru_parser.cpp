// KqFruParser: the common header, the area and multi-record checks, and the assembled
// buffer. Area decoders live in fru_areas.cpp and fru_mezz_record.cpp, output in fru_xml.cpp.
#include "fru/fru_parser.h"

#include <cstring>

#include "fru/fru_names.h"
#include "util/text_marker.h"
#include "vex/vex.h"

namespace {

// Multi-record types this card's EEPROMs carry: the maker's OEM record and the
// power supply, DC output and DC load records.
bool IsAcceptedRecordType(uint8_t type) {
    return type == 0xD0 || type == 0x00 || type == 0x01 || type == 0x02;
}

constexpr uint8_t kEndOfListBit = 0x80;
// Bounds the record walk when no record carries the end-of-list bit.
constexpr int kMaxRecords = 5;

XmlObject FailureStructure(const std::string& name, const char* property, const char* value) {
    XmlObject element;
    element.SetTag(xmldef::structure);
    element.SetAttribute(xmldef::name, name);
    element.SetAttribute(xmldef::caption, Translate("Mezzanine Card FRU Information"));
    element.SetAttribute(xmldef::techDetail, "1");
    element.AddProperty(property, Translate("Verify FRU data"), Translate(value), 0);
    return element;
}

}  // namespace

KqFruParser::KqFruParser() {
    Reset();
}

KqFruParser::~KqFruParser() = default;

// Clears the results and lengths but keeps `name`, which callers set before parsing. The zeroed
// ports matter to the record decoder, which takes an empty clpDescription or portId to mean "not
// filled yet". The bytes in `assembled` and `work` stay; their lengths of 0 mark them as empty.
void KqFruParser::Reset() {
    lastError = kFruOk;
    header = nullptr;
    std::memset(areaLengths, 0, sizeof areaLengths);
    mrLength = 0;
    mrOffset = 0;
    std::memset(&chassis, 0, sizeof chassis);
    std::memset(&board, 0, sizeof board);
    std::memset(&product, 0, sizeof product);
    std::memset(&mezzanine, 0, sizeof mezzanine);
    mrStart = nullptr;
    assembledLength = 0;
    workLength = 0;
    imageLength_ = 0;
    std::memset(recordHeader_, 0, sizeof recordHeader_);
    endOfRecordList_ = false;
}

// Sum modulo 256. A block that includes its checksum byte must give 0: 01 00 00 01 00 00 00 FE
// adds up to 0x100, which leaves 0.
uint8_t KqFruParser::fruVerifyChecksum(const uint8_t* data, int length) {
    uint8_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum = static_cast<uint8_t>(sum + data[i]);
    return sum;
}

bool KqFruParser::AppendSection(const uint8_t* data, uint8_t length, uint8_t kind) {
    // The sum is done in int and cannot wrap: at 1000 bytes a block of 24 still fits and one of 25
    // is refused with nothing copied.
    if (assembledLength + length > static_cast<int>(kFruImageMax)) {
        lastError = kFruAssembledFull;
        return false;
    }
    std::memcpy(assembled + assembledLength, data, length);
    assembledLength += length;
    return true;
}

bool KqFruParser::ProcessHeader(const uint8_t* data, uint8_t length, uint8_t kind) {
    // Record data is exempt from the zero-sum test because its checksum byte sits in the record
    // header, not in the data.
    if (kind != kFruRecordData && fruVerifyChecksum(data, length) != 0) {
        lastError = kFruChecksum;
        if (kind == kFruCommonHeader)
            header = nullptr;
        return false;
    }
    switch (kind) {
        case kFruCommonHeader:
            header = nullptr;
            if (length < kFruHeaderSize || data[0] != 1) {
                lastError = kFruHeaderVersion;
                return false;
            }
            // A new common header restarts the assembled buffer. `header` must point at the copy
            // there and not at `data`, since the work buffer behind `data` is overwritten by the
            // next area.
            assembledLength = 0;
            if (AppendSection(data, length, kind))
                header = assembled;
            return true;
        case kFruInternalUseArea:
        case kFruChassisArea:
        case kFruBoardArea:
        case kFruProductArea:
            // Internal use 4, chassis 5, board 6, product 7.
            if (length < 1 || data[0] != 1) {
                lastError = kFruInternalUseVersion + (kind - kFruInternalUseArea);
                return false;
            }
            // When the buffer is full this only sets lastError; the area is still decoded, from
            // `data`.
            AppendSection(data, length, kind);
            // The decoders' answers say whether every field was read; the area is accepted
            // either way, so what was decoded is still reported.
            if (kind == kFruChassisArea)
                fruParseChassisArea(data, length);
            if (kind == kFruBoardArea)
                fruParseBoardArea(data, length);
            if (kind == kFruProductArea)
                fruParseProductArea(data, length);
            return true;
        case kFruRecordHeader: {
            if (length < kFruRecordHeaderSize) {
                lastError = kFruPastImageEnd;
                return false;
            }
            // Kept apart because the work buffer is about to take the record's data, while the
            // mezzanine decoder still needs the length, version and checksum bytes of the header.
            std::memcpy(recordHeader_, data, kFruRecordHeaderSize);
            const int position = assembledLength;
            // A null mrStart makes fruParseMultiRecord refuse the data that follows.
            mrStart = AppendSection(data, length, kind) ? assembled + position : nullptr;
            return true;
        }
        case kFruRecordData:
            AppendSection(data, length, kind);
            fruParseMultiRecord(data, length);
            return true;
        default:
            lastError = kFruUnknownKind;
            return false;
    }
}

// Copies one area into the work buffer and has it checked and decoded. The offset counts 8-byte
// units, so offset 2 with length byte 3 means 24 bytes from byte 16. Returns the area's length, 0
// on failure, or the given `length` when offset 0 says the area is absent. imageLength_ must be
// set beforehand, as every bound is checked against it.
uint8_t KqFruParser::GetFruSection(const uint8_t* image, uint8_t kind, uint8_t offset,
                                   uint8_t& length) {
    if (offset == 0)
        return length;
    const size_t start = static_cast<size_t>(offset) * 8;
    if (start + 2 > imageLength_) {
        lastError = kFruPastImageEnd;
        return 0;
    }
    const size_t areaLength = static_cast<size_t>(image[start + 1]) * 8;
    // Length byte 31 gives 248 bytes and passes, 32 gives 256 and fails, so the later narrowing to
    // uint8_t loses nothing.
    if (areaLength == 0 || areaLength > kFruWorkMax) {
        lastError = kFruAreaLength;
        return 0;
    }
    if (start + areaLength > imageLength_) {
        lastError = kFruPastImageEnd;
        return 0;
    }
    std::memcpy(work, image + start, areaLength);
    workLength = static_cast<uint8_t>(areaLength);
    if (!ProcessHeader(work, workLength, kind))
        return 0;
    return workLength;
}

// Handles one record and moves `offset`, here in bytes, to the next one. Each failure returns 0
// and leaves `offset` alone, which ends the caller's walk; so does a record of length 0 or of a
// type that is not accepted.
uint8_t KqFruParser::GetFruMultiRecordSection(const uint8_t* image, uint8_t kind, uint32_t& offset,
                                              uint8_t& length) {
    if (offset == 0)
        return length;
    if (static_cast<size_t>(offset) + kFruRecordHeaderSize > imageLength_) {
        lastError = kFruPastImageEnd;
        return 0;
    }
    std::memcpy(work, image + offset, kFruRecordHeaderSize);
    workLength = kFruRecordHeaderSize;
    const uint8_t recordLength = work[2];
    if (recordLength == 0)
        return 0;
    if (!IsAcceptedRecordType(work[0])) {
        lastError = kFruRecordType;
        return 0;
    }
    // Taken now, because the record's data overwrites work[1] below.
    const bool lastRecord = (work[1] & kEndOfListBit) != 0;
    if (!ProcessHeader(work, kFruRecordHeaderSize, kFruRecordHeader))
        return 0;
    const size_t dataStart = static_cast<size_t>(offset) + kFruRecordHeaderSize;
    // Records longer than the work buffer are stepped over without being decoded.
    if (recordLength <= kFruWorkMax) {
        if (dataStart + recordLength > imageLength_) {
            lastError = kFruPastImageEnd;
            return 0;
        }
        std::memcpy(work, image + dataStart, recordLength);
        workLength = recordLength;
        ProcessHeader(work, recordLength, kFruRecordData);
    }
    // The next record follows this one in the image, whatever was accepted before it.
    offset = static_cast<uint32_t>(dataStart + recordLength);
    endOfRecordList_ = lastRecord;
    // Capped because the result is one byte: 251 data bytes plus 5 make 256, which would wrap to 0
    // and stop the walk as if the record had failed.
    const int total = recordLength + static_cast<int>(kFruRecordHeaderSize);
    return static_cast<uint8_t>(total > 255 ? 255 : total);
}

// With the offsets 0, 1, 4, 0 and 10 at indexes 1 to 5 this returns 80 and sets `which` to 5.
int KqFruParser::fruGetAreaLength(const uint8_t* header, uint8_t& which) {
    uint8_t largest = 0;
    which = 1;
    for (uint8_t i = 1; i <= 5; ++i) {
        if (header[i] > largest) {
            largest = header[i];
            which = i;
        }
    }
    // Offsets count 8-byte units; the last area must start inside a 1024-byte image.
    if (largest < 1 || largest > 128) {
        lastError = kFruNoArea;
        return 0;
    }
    return largest * 8;
}

// Changes the parser as well as answering: it overwrites the work buffer, and a valid header
// restarts the assembled data, while an invalid one clears `header`. Results of an earlier parse
// should be read before calling it.
bool KqFruParser::VerifyFruHeaderRev01(const uint8_t* image, uint32_t length) {
    if (image == nullptr || length < kFruHeaderSize || length > kFruImageMax)
        return false;
    std::memcpy(work, image, kFruHeaderSize);
    workLength = kFruHeaderSize;
    return ProcessHeader(work, kFruHeaderSize, kFruCommonHeader);
}

XmlObject KqFruParser::ParseFruRev01(const uint8_t* image, uint32_t length) {
    return ParseFruRev01(image, length, true);
}

XmlObject KqFruParser::ParseFruRev01(const uint8_t* image, uint32_t length, bool withDump) {
    // Nothing decoded from an earlier image may show in this one's output.
    Reset();
    XmlObject result;
    if (image == nullptr || length < kFruHeaderSize || length > kFruImageMax) {
        lastError = kFruBadInput;
        result.AddObject(
            FailureStructure(name, rackxml::fruReadBufEmptyError, N_("EEPROM read failure")));
        return result;
    }
    imageLength_ = length;
    std::memcpy(work, image, kFruHeaderSize);
    workLength = kFruHeaderSize;
    if (!ProcessHeader(work, kFruHeaderSize, kFruCommonHeader) || header == nullptr) {
        dbgprintf("Failed to get a valid EEPROM header!\n");
        result.AddObject(
            FailureStructure(name, rackxml::fruHeaderError, N_("FRU Header is invalid")));
        if (withDump)
            result.AddObject(GetXmlFruRaw(image, length));
        return result;
    }
    for (uint8_t kind = kFruInternalUseArea; kind <= kFruProductArea; ++kind) {
        // The kind is also the index of the area's offset in the common header. An area that fails
        // gets length 0 and the loop goes on with the next one.
        if (header[kind] != 0)
            areaLengths[kind - 1] = GetFruSection(image, kind, header[kind], areaLengths[kind - 1]);
    }
    if (header[5] != 0) {
        mrOffset = static_cast<uint32_t>(header[5]) * 8;
        // The call advances mrOffset itself. endOfRecordList_ is set after the last record has
        // been handled, so that record is still decoded.
        for (int i = 0; i < kMaxRecords && !endOfRecordList_; ++i) {
            const uint8_t recordLength =
                GetFruMultiRecordSection(image, kFruRecordHeader, mrOffset, mrLength);
            if (recordLength == 0)
                break;
            mrLength = recordLength;
            areaLengths[4] = recordLength;
        }
    }
    // Also reached after areas or records have failed; what was decoded is reported, and lastError
    // holds the latest error code.
    AddFruRev01Elements(result, image, length, withDump);
    return result;
}
