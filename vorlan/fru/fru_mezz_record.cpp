// The multi-record dispatcher and the maker's mezzanine port record (sub-type 0x30):
// per-port presence, type and identifier bytes, CLP strings and port identifiers.
// Every offset is checked against the record; bytes past its end read as 0 and texts or
// identifiers that would run past it are ignored.
#include <cstring>

#include "fru/fru_parser.h"

namespace {

constexpr size_t kPresenceOffset = 11;
constexpr size_t kTypeOffset = 20;
constexpr size_t kIdentifierOffset = 29;
constexpr size_t kClpCountOffset = 47;
constexpr size_t kClpStart = 48;
constexpr uint8_t kMaxClpStrings = 40;
constexpr unsigned kClpDescriptionKind = 15;
constexpr size_t kClpTextMax = 80;

// A record view whose bytes beyond its end read as 0.
struct RecordBytes {
    const uint8_t* data;
    size_t length;
    uint8_t operator[](size_t i) const { return i < length ? data[i] : 0; }
};

// Offset of the NUL that ends the text starting at `start`, or `length` when none does.
size_t TextEnd(const uint8_t* record, size_t length, size_t start) {
    size_t end = start;
    while (end < length && record[end] != 0)
        ++end;
    return end;
}

void CopyText(char* out, size_t outSize, const uint8_t* text, size_t textLength) {
    const size_t n = textLength < outSize - 1 ? textLength : outSize - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

void AppendHexByte(char* out, size_t& used, size_t outSize, uint8_t byte, bool separator) {
    static const char kDigits[] = "0123456789abcdef";
    const char text[3] = {kDigits[byte >> 4], kDigits[byte & 0x0F], ':'};
    const size_t n = separator ? 3 : 2;
    for (size_t i = 0; i < n && used + 1 < outSize; ++i)
        out[used++] = text[i];
    out[used] = '\0';
}

}  // namespace

int KqFruParser::fruParseMultiRecord(const uint8_t* data, size_t length) {
    if (mrStart == nullptr) {
        lastError = kFruRecordWithoutHeader;
        return 1;
    }
    if (length < 4)
        return 1;
    switch (data[3]) {
        case 0x30:
            keyParseMezzMREC_30(data, length);
            return 0;
        case 0x02:
        case 0x31:
            return 0;
        default:
            return 1;
    }
}

int KqFruParser::keyParseMezzMREC_30(const uint8_t* record, size_t length) {
    // The record's own length byte bounds it, but never beyond the bytes handed in.
    const size_t recordLength = recordHeader_[2] < length ? recordHeader_[2] : length;
    const RecordBytes bytes{record, recordLength};
    mezzanine.seen = 1;
    mezzanine.recordByte5 = bytes[5];
    for (int i = 0; i < kFruMezzPorts; ++i) {
        MezzPort& port = mezzanine.ports[i];
        port.version = recordHeader_[1] & 0x7F;
        port.headerByte3 = recordHeader_[3];
        port.recordByte5 = bytes[5];
        port.recordByte6 = bytes[6];
        port.recordByte7 = bytes[7];
        port.presence = bytes[kPresenceOffset + i];
        port.present = port.presence != 0;
        const uint8_t type = bytes[kTypeOffset + i];
        port.typeHigh = type >> 4;
        port.typeLow = type & 0x0F;
        port.identifier[0] = bytes[kIdentifierOffset + 2 * i];
        port.identifier[1] = bytes[kIdentifierOffset + 2 * i + 1];
    }
    mezzanine.optionFlag = (bytes[7] & 0x10) != 0 && bytes[19] == 0;

    const uint8_t count = bytes[kClpCountOffset];
    // A card without CLP strings ends here: its port identifiers are not read.
    if (count == 0)
        return 1;
    if (count > kMaxClpStrings)
        return 0;
    size_t position = kClpStart;
    for (uint8_t s = 0; s < count && position < recordLength; ++s) {
        const unsigned kind = record[position] >> 4;
        const uint8_t selector = record[position] & 0x0F;
        if (kind == 0) {
            position += 2;
            continue;
        }
        if (!(kind >= 1 && kind <= kFruMezzPorts) && kind != kClpDescriptionKind)
            return 0;
        const size_t textStart = position + 1;
        const size_t textEnd = TextEnd(record, recordLength, textStart);
        if (textEnd >= recordLength)
            break;  // unterminated inside the record: ignored
        const uint8_t* text = record + textStart;
        size_t textLength = textEnd - textStart;
        if (textLength > kClpTextMax)
            textLength = kClpTextMax;
        if (kind != kClpDescriptionKind) {
            MezzPort& port = mezzanine.ports[kind - 1];
            CopyText(port.clpName, sizeof port.clpName, text, textLength);
            port.clpSelector = selector;
        } else {
            for (MezzPort& port : mezzanine.ports) {
                if (port.present && port.clpSelector == selector && port.clpDescription[0] == 0) {
                    CopyText(port.clpDescription, sizeof port.clpDescription, text, textLength);
                    break;
                }
            }
        }
        position = textEnd + 1;
    }
    ReadPortIDMezzFru(static_cast<int>(recordLength), record,
                      SkipCLPMezzFru(static_cast<uint32_t>(recordLength), record));
    return 1;
}

uint8_t KqFruParser::SkipCLPMezzFru(uint32_t length, const uint8_t* record) {
    const RecordBytes bytes{record, length};
    const uint8_t count = bytes[kClpCountOffset];
    size_t position = kClpStart;
    for (uint8_t s = 0; s < count && position < length; ++s) {
        position = TextEnd(record, length, position + 1);
        if (position >= length)
            break;
        ++position;  // past the NUL
    }
    return static_cast<uint8_t>(position);
}

void KqFruParser::ReadPortIDMezzFru(int length, const uint8_t* record, int offset) {
    if (offset >= 0 && offset < length) {
        const int bytesPerId = record[offset];
        int position = offset + 1;
        for (MezzPort& port : mezzanine.ports) {
            if (!port.present || (port.identifier[0] == 0 && port.identifier[1] == 0))
                continue;
            // An identifier that would run past the record is not read.
            if (position >= length || position + bytesPerId > length)
                break;
            size_t used = 0;
            port.portId[0] = '\0';
            for (int b = 0; b < bytesPerId; ++b)
                AppendHexByte(port.portId, used, sizeof port.portId, record[position + b],
                              b + 1 < bytesPerId);
            position += bytesPerId;
        }
    }
    MezzPort& port3 = mezzanine.ports[2];
    MezzPort& port4 = mezzanine.ports[3];
    if (port4.present && port4.portId[0] == 0)
        std::memcpy(port4.portId, port3.portId, sizeof port4.portId);
}
