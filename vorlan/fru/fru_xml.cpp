// The parser's three output elements and the hex dump of the raw image.
#include <cstring>

#include "fru/fru_names.h"
#include "fru/fru_parser.h"
#include "vex/vex.h"

namespace {

constexpr char kDeviceCaption[] = "Mezzonine Fru Data";
constexpr int kDumpLineBytes = 16;

void AddTextProperty(XmlObject& element, const char* name, const char* caption, const char* text) {
    element.AddProperty(name, Translate(caption), StringParseUtility::Trim(text, 0), 0);
}

void AddIfNotEmpty(XmlObject& element, const char* name, const char* caption, const char* text) {
    if (text[0] != '\0')
        AddTextProperty(element, name, caption, text);
}

char HexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0x0F];
}

// "%04X - %04X" of the first and last offset of a line.
std::string LineName(unsigned first, unsigned last) {
    char text[12] = {HexDigit(first >> 12),
                     HexDigit(first >> 8),
                     HexDigit(first >> 4),
                     HexDigit(first),
                     ' ',
                     '-',
                     ' ',
                     HexDigit(last >> 12),
                     HexDigit(last >> 8),
                     HexDigit(last >> 4),
                     HexDigit(last),
                     '\0'};
    return std::string(text, 11);
}

}  // namespace

XmlObject KqFruParser::CreateDeviceFruRev01() const {
    XmlObject device;
    device.SetTag(xmldef::device);
    device.SetAttribute(xmldef::name, name);
    device.SetAttribute(xmldef::caption, kDeviceCaption);
    device.SetAttribute(xmldef::class_x, "bladesOption");
    const std::string product = StringParseUtility::Trim(board.productName, 0);
    device.SetAttribute(xmldef::value, product.empty() ? std::string(kDeviceCaption) : product);
    return device;
}

XmlObject KqFruParser::FormatFruRev01() const {
    XmlObject structure;
    structure.SetTag(xmldef::structure);
    structure.SetAttribute(xmldef::name, name);
    structure.SetAttribute(xmldef::caption, Translate("Mezzanine Card FRU Information"));
    structure.SetAttribute(xmldef::techDetail, "1");
    if (header == nullptr)
        return structure;
    if (header[kFruInternalUseArea] != 0)
        AddTextProperty(structure, rackxml::chassisPartNumber, "Chassis Number",
                        chassis.chassisPartNumber);
    if (header[kFruChassisArea] != 0) {
        AddIfNotEmpty(structure, rackxml::chassisPartNumber, "Chassis part number",
                      chassis.chassisPartNumber);
        AddIfNotEmpty(structure, rackxml::chassisSerialNumber, "Chassis serial number",
                      chassis.chassisSerialNumber);
    }
    if (header[kFruBoardArea] != 0) {
        AddIfNotEmpty(structure, rackxml::boardManufactureName, "Board Manufacturer name",
                      board.manufacturer);
        AddIfNotEmpty(structure, rackxml::boardProductName, "Board Product name",
                      board.productName);
        AddIfNotEmpty(structure, rackxml::boardSerialNumber, "Board Serial number",
                      board.serialNumber);
        AddIfNotEmpty(structure, rackxml::oEMAssemblyPartNumber, "Board OEM Part number",
                      board.oemPartNumber);
        AddIfNotEmpty(structure, rackxml::sparePartNumber, "Board Spare Part number",
                      board.sparePartNumber);
        AddIfNotEmpty(structure, rackxml::fruFileId, "Board FRU file ID", board.fruFileId);
    }
    if (header[5] != 0) {
        for (const MezzPort& port : mezzanine.ports) {
            if (port.present)
                AddTextProperty(structure, rackxml::mezzPortID, "World Wide Part Number",
                                port.portId);
        }
    }
    return structure;
}

XmlObject KqFruParser::GetXmlFruRaw(const uint8_t* image, uint32_t length) const {
    XmlObject raw;
    raw.SetTag(xmldef::structure);
    raw.SetAttribute(xmldef::name, "RawFruData_" + name);
    raw.SetAttribute(xmldef::caption, "Fru Data from EEPROM");
    raw.SetAttribute(xmldef::techDetail, "1");
    const uint32_t bounded = length > kFruImageMax ? kFruImageMax : length;
    if (image != nullptr)
        BinToXml(raw, image, static_cast<int>(bounded));
    return raw;
}

namespace {

// Formats one dump line's value into `text` (at least kDumpTextMax bytes); answers its length.
constexpr size_t kDumpTextMax = kDumpLineBytes * 3 + 8 + 16 + kDumpLineBytes * 3 + 8;

// Each byte's three characters in either half, plus a fourth that the next write covers.
// The text half shows letters, digits, "-" and space as they are, anything else as ".".
struct DumpTables {
    char hex[256][4];
    char shown[256][4];
    DumpTables() {
        for (int b = 0; b < 256; ++b) {
            const char hexChars[4] = {HexDigit(static_cast<unsigned>(b) >> 4),
                                      HexDigit(static_cast<unsigned>(b)), ' ', ' '};
            const char shownChars[4] = {' ', KqFruParser::ToChar(static_cast<char>(b)), ' ', ' '};
            std::memcpy(hex[b], hexChars, 4);
            std::memcpy(shown[b], shownChars, 4);
        }
    }
};

// One half of a line: three characters per byte, two extra spaces after every group of
// four. Writes up to one byte past the returned end (the buffer has room for it).
char* FormatDumpHalf(const uint8_t* bytes, int count, const char (*table)[4], char* out) {
    for (int i = 0; i < count; ++i) {
        std::memcpy(out, table[bytes[i]], 4);
        out += 3;
        if (i % 4 == 3) {
            std::memcpy(out, "  ", 2);
            out += 2;
        }
    }
    return out;
}

size_t FormatDumpLine(const uint8_t* bytes, int count, char* text) {
    // "%02X " per byte, 16 underscores, then "%2c " per byte.
    static const DumpTables tables;
    char* out = FormatDumpHalf(bytes, count, tables.hex, text);
    std::memset(out, '_', 16);
    out = FormatDumpHalf(bytes, count, tables.shown, out + 16);
    return static_cast<size_t>(out - text);
}

// A dump line with its four attributes in place: copies of it are filled in without
// growing their attribute lists (a dump of 1024 bytes has 64 lines).
XmlObject DumpLinePrototype() {
    XmlObject line;
    line.SetTag(xmldef::property);
    line.SetAttribute(xmldef::name, "");
    line.SetAttribute(xmldef::caption, "");
    line.SetAttribute(xmldef::hexData, "1");
    line.SetAttribute(xmldef::value, "");
    return line;
}

void AddDumpLine(XmlObject& element, const XmlObject& prototype, std::string& value,
                 const uint8_t* bytes, uint16_t offset, int count) {
    static const std::string kName = xmldef::name;
    static const std::string kCaption = xmldef::caption;
    static const std::string kValue = xmldef::value;
    char text[kDumpTextMax + 1];
    value.assign(text, FormatDumpLine(bytes, count, text));
    XmlObject line = prototype;
    const std::string name = LineName(offset, offset + count - 1u);
    line.SetAttribute(kName, name);
    line.SetAttribute(kCaption, name);
    line.SetAttribute(kValue, value);
    element.AddObject(std::move(line));
}

}  // namespace

void KqFruParser::BinToXml(XmlObject& element, const uint8_t* image, int length) {
    element.SetTag(xmldef::structure);
    element.SetAttribute(xmldef::techDetail, "1");
    if (image == nullptr || length <= 0)
        return;
    element.GetObjects().reserve(element.GetObjectCount() +
                                 (length + kDumpLineBytes - 1) / kDumpLineBytes);
    const XmlObject prototype = DumpLinePrototype();
    std::string value;
    value.reserve(kDumpTextMax);
    for (int offset = 0; offset < length; offset += kDumpLineBytes) {
        const int count = length - offset < kDumpLineBytes ? length - offset : kDumpLineBytes;
        AddDumpLine(element, prototype, value, image + offset, static_cast<uint16_t>(offset),
                    count);
    }
}

void KqFruParser::BinLineToXml(XmlObject& element, const uint8_t* bytes, uint16_t offset,
                               int count) {
    if (count <= 0)
        return;
    if (count > kDumpLineBytes)
        count = kDumpLineBytes;
    std::string value;
    AddDumpLine(element, DumpLinePrototype(), value, bytes, offset, count);
}

char KqFruParser::ToChar(char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    return letter || digit || c == '-' || c == ' ' ? c : '.';
}
