// The parser's three output elements and the hex dump of the raw image.
#include <cstring>
#include <string>
#include <tuple>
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

// "%04X - %04X" of the first and last offset of a line, into `text`.
constexpr size_t kLineNameLength = 11;
void FormatLineName(unsigned first, unsigned last, char* text) {
    const char name[kLineNameLength] = {HexDigit(first >> 12),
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
    std::memcpy(text, name, kLineNameLength);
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

// Length of either half of a line: three characters per byte, two extra spaces after every
// group of four.
size_t DumpHalfLength(int count) {
    return static_cast<size_t>(3 * count + 2 * (count / 4));
}

// The value of one line, "%02X " per byte, 16 underscores, then "%2c " per byte: both halves
// formatted in one pass over the bytes, on the stack (each table entry is one 4-byte copy, so
// a half writes one byte past its end: into the underscores, written last, or into the
// buffer's spare byte), then copied into a string.
std::string DumpLineValue(const uint8_t* bytes, int count) {
    const DumpCharacters& characters = Characters();
    const auto& hex = characters.hex;
    const auto& shown = characters.shown;
    char text[kDumpValueMax + 1];
    const size_t halfLength = DumpHalfLength(count);
    char* hexOut = text;
    char* shownOut = text + halfLength + 16;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint8_t b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2], b3 = bytes[i + 3];
        std::memcpy(hexOut, hex[b0], 4);
        std::memcpy(hexOut + 3, hex[b1], 4);
        std::memcpy(hexOut + 6, hex[b2], 4);
        std::memcpy(hexOut + 9, hex[b3], 4);
        std::memcpy(hexOut + 12, "  ", 2);
        std::memcpy(shownOut, shown[b0], 4);
        std::memcpy(shownOut + 3, shown[b1], 4);
        std::memcpy(shownOut + 6, shown[b2], 4);
        std::memcpy(shownOut + 9, shown[b3], 4);
        std::memcpy(shownOut + 12, "  ", 2);
        hexOut += 14;
        shownOut += 14;
    }
    for (; i < count; ++i) {
        std::memcpy(hexOut, hex[bytes[i]], 4);
        std::memcpy(shownOut, shown[bytes[i]], 4);
        hexOut += 3;
        shownOut += 3;
    }
    std::memset(text + halfLength, '_', 16);
    // Into the buffer of a value freed with an earlier tree, where there is one.
    std::string value = XmlObject::SpareString(static_cast<size_t>(shownOut - text));
    value.assign(text, shownOut);
    return value;
}

// Adds the attribute, its name and value made in place in the list from texts of known
// length, rather than made aside and moved or copied from prebuilt strings.
template <size_t N>
void EmplaceAttribute(XmlObject::AttributeList& attributes, const char (&name)[N],
                      const char* value, size_t length) {
    attributes.emplace_back(std::piecewise_construct, std::forward_as_tuple(name, N - 1),
                            std::forward_as_tuple(value, length));
}

// Appends <property name= caption= hexData="1" value=/>, its attribute list built here in
// one block: a dump line costs that block and its value, nothing else.
void AddDumpLine(XmlObject& element, const uint8_t* bytes, uint16_t offset, int count) {
    char lineName[kLineNameLength];
    FormatLineName(offset, offset + count - 1u, lineName);
    XmlObject::AttributeList attributes;
    attributes.reserve(4);
    EmplaceAttribute(attributes, xmldef::name, lineName, kLineNameLength);
    EmplaceAttribute(attributes, xmldef::caption, lineName, kLineNameLength);
    EmplaceAttribute(attributes, xmldef::hexData, "1", 1);
    attributes.emplace_back(std::piecewise_construct,
                            std::forward_as_tuple(xmldef::value, sizeof xmldef::value - 1),
                            std::forward_as_tuple(DumpLineValue(bytes, count)));
    element.AppendChild(std::string(xmldef::property, sizeof xmldef::property - 1),
                        std::move(attributes));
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
