// KqFruParser: turns the raw contents of a FRU EEPROM (IPMI FRU information storage,
// format version 1) into XML: a device element for the card, a structure of its decoded
// chassis, board and mezzanine port fields, and a hex dump of the raw bytes.
//
// Every byte of an image is untrusted. Each area and record is checked against the real
// image length and copied only into buffers it fits (250-byte work area, 1024-byte
// assembled data, 65-character texts), whatever its length bytes say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "vex/xml_object.h"
#include "vorlan/export.h"

// Codes of KqFruParser::lastError.
enum FruParseError : int {
    kFruOk = 0,
    kFruBadInput = 1,              // image missing, shorter than 8 or longer than 1024 bytes
    kFruHeaderVersion = 2,         // common header format version is not 1
    kFruUnknownKind = 3,           // unknown area kind
    kFruInternalUseVersion = 4,    // internal use area format version is not 1
    kFruChassisVersion = 5,        // chassis area format version is not 1
    kFruBoardVersion = 6,          // board area format version is not 1
    kFruProductVersion = 7,        // product area format version is not 1
    kFruRecordType = 8,            // multi-record type not accepted
    kFruRecordWithoutHeader = 10,  // multi-record data without a multi-record header
    kFruAssembledFull = 11,        // assembled data would exceed 1024 bytes
    kFruChecksum = 12,             // checksum error
    kFruNoArea = 13,               // no usable area offset in the common header
    kFruPastImageEnd = 14,         // area or record runs past the end of the image
    kFruAreaLength = 15,           // area length 0, or longer than the 250-byte work buffer
};

// Block kinds handed to ProcessHeader.
enum FruBlockKind : uint8_t {
    kFruCommonHeader = 0,
    kFruInternalUseArea = 1,
    kFruChassisArea = 2,
    kFruBoardArea = 3,
    kFruProductArea = 4,
    kFruRecordHeader = 5,
    kFruRecordData = 6,
};

inline constexpr size_t kFruImageMax = 1024;
inline constexpr size_t kFruWorkMax = 250;
inline constexpr size_t kFruTextSize = 65;
inline constexpr size_t kFruHeaderSize = 8;
inline constexpr size_t kFruRecordHeaderSize = 5;
inline constexpr int kFruMezzPorts = 4;

struct FruChassisInfo {
    uint8_t checksum;
    char chassisPartNumber[kFruTextSize];
    char chassisSerialNumber[kFruTextSize];
    // Custom fields recognised by their tag byte; kept, never reported.
    uint8_t customD0[9];
    uint8_t customD4[7];
    int areaLength;
};

struct FruBoardInfo {
    uint8_t checksum;
    char manufacturer[kFruTextSize];
    char productName[kFruTextSize];
    char serialNumber[kFruTextSize];
    char oemPartNumber[kFruTextSize];
    char sparePartNumber[kFruTextSize];
    char fruFileId[kFruTextSize];
    uint8_t customD2[2];
    int areaLength;
};

struct FruProductInfo {
    uint8_t checksum;
    char manufacturer[kFruTextSize];
    char productName[kFruTextSize];
    char partModelNumber[kFruTextSize];
    char version[kFruTextSize];
    char serialNumber[kFruTextSize];
    char assetTag[kFruTextSize];
    int areaLength;
};

struct MezzPort {
    uint8_t present;
    uint8_t typeHigh;
    uint8_t typeLow;
    uint8_t presence;  // the port's raw presence byte
    uint8_t recordByte5;
    uint8_t recordByte6;
    uint8_t recordByte7;
    uint8_t version;      // record header byte 1 without the end-of-list bit
    uint8_t headerByte3;  // record checksum byte
    uint8_t identifier[2];
    char portId[24];
    uint8_t clpSelector;
    char clpName[15];
    char clpDescription[80];
};

struct MezzInfo {
    uint8_t seen;
    uint8_t recordByte5;
    uint8_t optionFlag;
    MezzPort ports[kFruMezzPorts];
};

class VORLAN_EXPORT KqFruParser {
  public:
    KqFruParser();
    virtual ~KqFruParser();
    KqFruParser(const KqFruParser&) = delete;
    KqFruParser& operator=(const KqFruParser&) = delete;

    // The whole image to XML: a tagless element holding the device element, the decoded
    // structure and the raw dump (or, for a bad image or header, the failure elements).
    XmlObject ParseFruRev01(const uint8_t* image, uint32_t length);
    // Same, leaving out the raw dump (for tools that do not show it).
    XmlObject ParseFruRev01(const uint8_t* image, uint32_t length, bool withDump);
    // True when the image is present, 8..1024 bytes long and its common header is valid.
    bool VerifyFruHeaderRev01(const uint8_t* image, uint32_t length);

    bool ProcessHeader(const uint8_t* data, uint8_t length, uint8_t kind);
    uint8_t GetFruSection(const uint8_t* image, uint8_t kind, uint8_t offset, uint8_t& length);
    uint8_t GetFruMultiRecordSection(const uint8_t* image, uint8_t kind, uint32_t& offset,
                                     uint8_t& length);
    bool AppendSection(const uint8_t* data, uint8_t length, uint8_t kind);

    static uint8_t fruVerifyChecksum(const uint8_t* data, int length);
    // Largest area offset of the common header in bytes (which = its header index), or 0.
    int fruGetAreaLength(const uint8_t* header, uint8_t& which);
    // One type/length field to text; `available` bytes may be read from `field`.
    // 0 when decoded (or empty), 1 for a binary field or one that runs past `available`.
    static int fruStringDecode(const uint8_t* field, size_t available, char* out, int outLength);

    // Area decoders: each reads only the `length` bytes of its area or record.
    int fruParseChassisArea(const uint8_t* area, size_t length);
    int fruParseBoardArea(const uint8_t* area, size_t length);
    int fruParseProductArea(const uint8_t* area, size_t length);
    int fruParseMultiRecord(const uint8_t* data, size_t length);
    int keyParseMezzMREC_30(const uint8_t* record, size_t length);
    uint8_t SkipCLPMezzFru(uint32_t length, const uint8_t* record);
    void ReadPortIDMezzFru(int length, const uint8_t* record, int offset);

    XmlObject CreateDeviceFruRev01() const;
    XmlObject FormatFruRev01() const;
    XmlObject GetXmlFruRaw(const uint8_t* image, uint32_t length) const;
    // Appends the three elements above (the dump when asked) to `result`, each built in place
    // rather than copied in.
    void AddFruRev01Elements(XmlObject& result, const uint8_t* image, uint32_t length,
                             bool withDump) const;
    static void BinToXml(XmlObject& element, const uint8_t* image, int length);
    static void BinLineToXml(XmlObject& element, const uint8_t* bytes, uint16_t offset, int count);
    static char ToChar(char c);

    std::string name;
    int lastError = kFruOk;
    const uint8_t* header = nullptr;  // the common header inside `assembled`
    uint8_t areaLengths[5] = {};
    uint8_t mrLength = 0;
    uint32_t mrOffset = 0;  // image offset of the next multi-record header
    FruChassisInfo chassis;
    FruBoardInfo board;
    FruProductInfo product;
    MezzInfo mezzanine;
    const uint8_t* mrStart = nullptr;  // header of the current multi-record in `assembled`
    uint8_t assembled[kFruImageMax];
    int assembledLength = 0;
    uint8_t work[kFruWorkMax];
    uint8_t workLength = 0;

  private:
    void Reset();
    void FillDevice(XmlObject& device) const;
    void FillStructure(XmlObject& structure) const;
    void FillXmlFruRaw(XmlObject& raw, const uint8_t* image, uint32_t length) const;
    uint32_t imageLength_ = 0;                         // bound of the image being parsed
    uint8_t recordHeader_[kFruRecordHeaderSize] = {};  // header of the record being decoded
    bool endOfRecordList_ = false;
};
