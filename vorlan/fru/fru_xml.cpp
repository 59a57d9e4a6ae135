// The parser's three output elements and the hex dump of the raw image.
#include <cstring>

#include "fru/fru_names.h"
#include "fru/fru_parser.h"
#include "vex/vex.h"

namespace {

constexpr char kDeviceCaption[] = "Mezzonine Fru Data";
constexpr int kDumpLineBytes = 16;

void AddTextProperty(XmlObject& element, const char* name, const char* caption,
                     const char* text) {
    element.AddProperty(name, Translate(caption), StringParseUtility::Trim(text, 0), 0);
}

void AddIfNotEmpty(XmlObject& element, const char* name, const char* caption,
                   const char* text) {
    if (text[0] != '\0') AddTextProperty(element, name, caption, text);
}

char HexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0x0F]; }

// "%04X - %04X" of the first and last offset of a line.
std::string LineName(unsigned first, unsigned last) {
    char text[12] = {HexDigit(first >> 12), HexDigit(first >> 8), HexDigit(first >> 4),
                     HexDigit(first),       ' ',                  '-',
                     ' ',                   HexDigit(last >> 12), HexDigit(last >> 8),
                     HexDigit(last >> 4),   HexDigit(last),       '\0'};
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
    if (header == nullptr) return structure;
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
    if (image != nullptr) BinToXml(raw, image, static_cast<int>(bounded));
    return raw;
}

void KqFruParser::BinToXml(XmlObject& element, const uint8_t* image, int length) {
    element.SetTag(xmldef::structure);
    element.SetAttribute(xmldef::techDetail, "1");
    if (image == nullptr || length <= 0) return;
    element.GetObjects().reserve(element.GetObjectCount() +
                                 (length + kDumpLineBytes - 1) / kDumpLineBytes);
    for (int offset = 0; offset < length; offset += kDumpLineBytes) {
        const int count = length - offset < kDumpLineBytes ? length - offset : kDumpLineBytes;
        BinLineToXml(element, image + offset, static_cast<uint16_t>(offset), count);
    }
}

void KqFruParser::BinLineToXml(XmlObject& element, const uint8_t* bytes, uint16_t offset,
                               int count) {
    if (count <= 0) return;
    if (count > kDumpLineBytes) count = kDumpLineBytes;
    // Per byte: "%02X " in the hex half and "%2c " in the text half, with two extra
    // spaces after every group of four in both halves.
    char text[kDumpLineBytes * 3 + 8 + 16 + kDumpLineBytes * 3 + 8];
    size_t used = 0;
    for (int i = 0; i < count; ++i) {
        text[used++] = HexDigit(bytes[i] >> 4);
        text[used++] = HexDigit(bytes[i]);
        text[used++] = ' ';
        if (i % 4 == 3) {
            text[used++] = ' ';
            text[used++] = ' ';
        }
    }
    std::memset(text + used, '_', 16);
    used += 16;
    for (int i = 0; i < count; ++i) {
        text[used++] = ' ';
        text[used++] = ToChar(static_cast<char>(bytes[i]));
        text[used++] = ' ';
        if (i % 4 == 3) {
            text[used++] = ' ';
            text[used++] = ' ';
        }
    }
    XmlObject line;
    line.SetTag(xmldef::property);
    std::string lineName = LineName(offset, offset + count - 1u);
    line.SetAttribute(xmldef::name, lineName);
    line.SetAttribute(xmldef::caption, lineName);
    line.SetAttribute(xmldef::hexData, "1");
    line.SetAttribute(xmldef::value, std::string(text, used));
    element.AddObject(std::move(line));
}

char KqFruParser::ToChar(char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    return letter || digit || c == '-' || c == ' ' ? c : '.';
}
