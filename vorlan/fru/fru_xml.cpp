// The parser's three output elements and the hex dump of the raw image.
#include <cstring>
#include <string>
#include <utility>

#include "fru/fru_names.h"
#include "fru/fru_parser.h"
#include "vex/vex.h"

namespace {

constexpr char kDeviceCaption[] = "Mezzonine Fru Data";
constexpr int kDumpLineBytes = 16;
// Most properties the decoded structure can hold: one internal use, two chassis and six
// board fields, and a port ID per mezzanine port.
constexpr size_t kStructurePropertiesMax = 1 + 2 + 6 + kFruMezzPorts;

// A decoded text without its leading and trailing white space, in one string.
std::string TrimmedText(const char* text) {
    static const char kSpace[] = " \t\n\r\f\v";
    const char* first = text + std::strspn(text, kSpace);
    const char* last = first + std::strlen(first);
    while (last != first && std::strchr(kSpace, last[-1]) != nullptr)
        --last;
    return std::string(first, last);
}

// The captions handed to Translate, as strings made once rather than on every call.
struct Captions {
    const std::string structure = "Mezzanine Card FRU Information";
    const std::string chassisNumber = "Chassis Number";
    const std::string chassisPartNumber = "Chassis part number";
    const std::string chassisSerialNumber = "Chassis serial number";
    const std::string boardManufacturer = "Board Manufacturer name";
    const std::string boardProductName = "Board Product name";
    const std::string boardSerialNumber = "Board Serial number";
    const std::string boardOemPartNumber = "Board OEM Part number";
    const std::string boardSparePartNumber = "Board Spare Part number";
    const std::string boardFruFileId = "Board FRU file ID";
    const std::string portId = "World Wide Part Number";
};

const Captions& Caption() {
    static const Captions captions;
    return captions;
}

void AddTextProperty(XmlObject& element, const char* name, const std::string& caption,
                     const char* text) {
    element.AddProperty(name, Translate(caption), TrimmedText(text), 0);
}

void AddIfNotEmpty(XmlObject& element, const char* name, const std::string& caption,
                   const char* text) {
    if (text[0] != '\0')
        AddTextProperty(element, name, caption, text);
}

char HexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0x0F];
}

// "%04X - %04X" of the first and last offset of a line.
std::string LineName(unsigned first, unsigned last) {
    const char text[11] = {HexDigit(first >> 12),
                           HexDigit(first >> 8),
                           HexDigit(first >> 4),
                           HexDigit(first),
                           ' ',
                           '-',
                           ' ',
                           HexDigit(last >> 12),
                           HexDigit(last >> 8),
                           HexDigit(last >> 4),
                           HexDigit(last)};
    return std::string(text, sizeof text);
}

}  // namespace

XmlObject KqFruParser::CreateDeviceFruRev01() const {
    XmlObject device;
    device.SetTag(xmldef::device);
    device.ReserveAttributes(4);
    device.AppendAttribute(xmldef::name, name);
    device.AppendAttribute(xmldef::caption, kDeviceCaption);
    device.AppendAttribute(xmldef::class_x, "bladesOption");
    std::string product = TrimmedText(board.productName);
    device.AppendAttribute(xmldef::value, product.empty() ? kDeviceCaption : std::move(product));
    return device;
}

XmlObject KqFruParser::FormatFruRev01() const {
    const Captions& caption = Caption();
    XmlObject structure;
    structure.SetTag(xmldef::structure);
    structure.ReserveAttributes(3);
    structure.AppendAttribute(xmldef::name, name);
    structure.AppendAttribute(xmldef::caption, Translate(caption.structure));
    structure.AppendAttribute(xmldef::techDetail, "1");
    if (header == nullptr)
        return structure;
    structure.ReserveObjects(kStructurePropertiesMax);
    if (header[kFruInternalUseArea] != 0)
        AddTextProperty(structure, rackxml::chassisPartNumber, caption.chassisNumber,
                        chassis.chassisPartNumber);
    if (header[kFruChassisArea] != 0) {
        AddIfNotEmpty(structure, rackxml::chassisPartNumber, caption.chassisPartNumber,
                      chassis.chassisPartNumber);
        AddIfNotEmpty(structure, rackxml::chassisSerialNumber, caption.chassisSerialNumber,
                      chassis.chassisSerialNumber);
    }
    if (header[kFruBoardArea] != 0) {
        AddIfNotEmpty(structure, rackxml::boardManufactureName, caption.boardManufacturer,
                      board.manufacturer);
        AddIfNotEmpty(structure, rackxml::boardProductName, caption.boardProductName,
                      board.productName);
        AddIfNotEmpty(structure, rackxml::boardSerialNumber, caption.boardSerialNumber,
                      board.serialNumber);
        AddIfNotEmpty(structure, rackxml::oEMAssemblyPartNumber, caption.boardOemPartNumber,
                      board.oemPartNumber);
        AddIfNotEmpty(structure, rackxml::sparePartNumber, caption.boardSparePartNumber,
                      board.sparePartNumber);
        AddIfNotEmpty(structure, rackxml::fruFileId, caption.boardFruFileId, board.fruFileId);
    }
    if (header[5] != 0) {
        for (const MezzPort& port : mezzanine.ports) {
            if (port.present)
                AddTextProperty(structure, rackxml::mezzPortID, caption.portId, port.portId);
        }
    }
    return structure;
}

XmlObject KqFruParser::GetXmlFruRaw(const uint8_t* image, uint32_t length) const {
    XmlObject raw;
    raw.SetTag(xmldef::structure);
    raw.ReserveAttributes(3);
    raw.AppendAttribute(xmldef::name, "RawFruData_" + name);
    raw.AppendAttribute(xmldef::caption, "Fru Data from EEPROM");
    raw.AppendAttribute(xmldef::techDetail, "1");
    const uint32_t bounded = length > kFruImageMax ? kFruImageMax : length;
    if (image != nullptr)
        BinToXml(raw, image, static_cast<int>(bounded));
    return raw;
}

namespace {

// Longest value of a dump line: each half has three characters per byte and two more after
// every group of four; 16 underscores separate the halves.
constexpr size_t kDumpValueMax = 2 * (3 * kDumpLineBytes + 2 * (kDumpLineBytes / 4)) + 16;

// Each byte's three characters in either half, looked up rather than computed (the dump
// formats every byte of the image twice), plus a fourth so that every byte is one 4-byte
// copy: the next byte's copy overwrites it.
struct DumpCharacters {
    char hex[256][4];
    char shown[256][4];
    DumpCharacters() {
        for (unsigned b = 0; b < 256; ++b) {
            const char hexChars[4] = {HexDigit(b >> 4), HexDigit(b), ' ', ' '};
            const char shownChars[4] = {' ', KqFruParser::ToChar(static_cast<char>(b)), ' ', ' '};
            std::memcpy(hex[b], hexChars, 4);
            std::memcpy(shown[b], shownChars, 4);
        }
    }
};

const DumpCharacters& Characters() {
    static const DumpCharacters characters;
    return characters;
}

// One half of a line: three characters per byte, two extra spaces after every group of
// four. Writes up to one byte past the returned end.
char* FormatDumpHalf(const uint8_t* bytes, int count, const char (*table)[4], char* out) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        std::memcpy(out, table[bytes[i]], 4);
        std::memcpy(out + 3, table[bytes[i + 1]], 4);
        std::memcpy(out + 6, table[bytes[i + 2]], 4);
        std::memcpy(out + 9, table[bytes[i + 3]], 4);
        std::memcpy(out + 12, "  ", 2);
        out += 14;
    }
    for (; i < count; ++i) {
        std::memcpy(out, table[bytes[i]], 4);
        out += 3;
    }
    return out;
}

// The value of one line, "%02X " per byte, 16 underscores, then "%2c " per byte: formatted
// on the stack (with room for the last half's spill-over byte), then copied into a string.
std::string DumpLineValue(const uint8_t* bytes, int count) {
    const DumpCharacters& characters = Characters();
    char text[kDumpValueMax + 1];
    char* out = FormatDumpHalf(bytes, count, characters.hex, text);
    std::memset(out, '_', 16);
    out = FormatDumpHalf(bytes, count, characters.shown, out + 16);
    // Into the buffer of a value freed with an earlier tree, where there is one.
    std::string value = XmlObject::SpareString(static_cast<size_t>(out - text));
    value.assign(text, out);
    return value;
}

// The names every dump line carries, made once.
struct DumpLineNames {
    const std::string tag = xmldef::property;
    const std::string name = xmldef::name;
    const std::string caption = xmldef::caption;
    const std::string hexData = xmldef::hexData;
    const std::string value = xmldef::value;
};

// Appends <property name= caption= hexData="1" value=/>, built in place in the child list:
// a dump line costs its attribute list and its value, nothing else.
void AddDumpLine(XmlObject& element, const uint8_t* bytes, uint16_t offset, int count) {
    static const DumpLineNames names;
    std::string lineName = LineName(offset, offset + count - 1u);
    std::string value = DumpLineValue(bytes, count);
    XmlObject& line = element.GetObjects().emplace_back();
    line.SetTag(names.tag);
    line.ReserveAttributes(4);
    line.AppendAttribute(names.name, lineName);
    line.AppendAttribute(names.caption, std::move(lineName));
    line.AppendAttribute(names.hexData, "1");
    line.AppendAttribute(names.value, std::move(value));
}

}  // namespace

void KqFruParser::BinToXml(XmlObject& element, const uint8_t* image, int length) {
    element.SetTag(xmldef::structure);
    element.SetAttribute(xmldef::techDetail, "1");
    if (image == nullptr || length <= 0)
        return;
    element.ReserveObjects(element.GetObjectCount() +
                           static_cast<size_t>((length + kDumpLineBytes - 1) / kDumpLineBytes));
    for (int offset = 0; offset < length; offset += kDumpLineBytes) {
        const int count = length - offset < kDumpLineBytes ? length - offset : kDumpLineBytes;
        AddDumpLine(element, image + offset, static_cast<uint16_t>(offset), count);
    }
}

void KqFruParser::BinLineToXml(XmlObject& element, const uint8_t* bytes, uint16_t offset,
                               int count) {
    if (count <= 0)
        return;
    if (count > kDumpLineBytes)
        count = kDumpLineBytes;
    AddDumpLine(element, bytes, offset, count);
}

char KqFruParser::ToChar(char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    return letter || digit || c == '-' || c == ' ' ? c : '.';
}
