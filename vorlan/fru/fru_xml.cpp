// The parser's three output elements and the hex dump of the raw image.
#include <cstring>
#include <iterator>
#include <string>

#include "fru/fru_names.h"
#include "fru/fru_parser.h"
#include "util/text_marker.h"
#include "util/xml_text.h"
#include "vex/vex.h"

namespace {

constexpr char kDeviceCaption[] = "Mezzonine Fru Data";
constexpr int kDumpLineBytes = 16;

// A decoded text without its leading and trailing white space, as XML text: FRU 8-bit text
// is Latin-1 (BCD plus and 6-bit ASCII decode to ASCII, which it leaves as it is).
std::string TrimmedText(const char* text) {
    static const char kSpace[] = " \t\n\r\f\v";
    const char* first = text + std::strspn(text, kSpace);
    const char* last = first + std::strlen(first);
    // strchr would also match a NUL, but last[-1] is never the terminator. For text of white space
    // alone, `first` already stands at the end and the result is empty.
    while (last != first && std::strchr(kSpace, last[-1]) != nullptr)
        --last;
    return xmltext::FromLatin1(std::string(first, last));
}

// The captions handed to Translate, as strings made once rather than on every call.
struct Captions {
    const std::string structure = N_("Mezzanine Card FRU Information");
    const std::string chassisNumber = N_("Chassis Number");
    const std::string chassisPartNumber = N_("Chassis part number");
    const std::string chassisSerialNumber = N_("Chassis serial number");
    const std::string boardManufacturer = N_("Board Manufacturer name");
    const std::string boardProductName = N_("Board Product name");
    const std::string boardSerialNumber = N_("Board Serial number");
    const std::string boardOemPartNumber = N_("Board OEM Part number");
    const std::string boardSparePartNumber = N_("Board Spare Part number");
    const std::string boardFruFileId = N_("Board FRU file ID");
    const std::string portId = N_("World Wide Part Number");
};

const Captions& Caption() {
    // Built on the first call, and initialised just once even when several threads arrive
    // together.
    static const Captions captions;
    return captions;
}

void AddTextProperty(XmlObject& element, const char* name, const std::string& caption,
                     const char* text) {
    element.AddProperty(name, Translate(caption), TrimmedText(text), 0);
}

void AddIfNotEmpty(XmlObject& element, const char* name, const std::string& caption,
                   const char* text) {
    // Tests the text before trimming, so a field of spaces alone still adds a property, with an
    // empty value.
    if (text[0] != '\0')
        AddTextProperty(element, name, caption, text);
}

// The host's AddObject appends a copy; a child with many descendants (the dump and its
// lines) is therefore appended empty and built where it stays.
XmlObject& AddEmptyChild(XmlObject& parent) {
    parent.AddObject(XmlObject());
    // The reference points at the child inside its parent. Each caller finishes with it before
    // adding the next sibling.
    return *std::prev(parent.EndObjects());
}

}  // namespace

XmlObject KqFruParser::CreateDeviceFruRev01() const {
    XmlObject device;
    FillDevice(device);
    return device;
}

XmlObject KqFruParser::FormatFruRev01() const {
    XmlObject structure;
    FillStructure(structure);
    return structure;
}

XmlObject KqFruParser::GetXmlFruRaw(const uint8_t* image, uint32_t length) const {
    XmlObject raw;
    FillXmlFruRaw(raw, image, length);
    return raw;
}

// The order of the children is fixed: device, decoded structure, then the dump if wanted. Each one
// is filled completely before the next is appended.
void KqFruParser::AddFruRev01Elements(XmlObject& result, const uint8_t* image, uint32_t length,
                                      bool withDump) const {
    FillDevice(AddEmptyChild(result));
    FillStructure(AddEmptyChild(result));
    if (withDump)
        FillXmlFruRaw(AddEmptyChild(result), image, length);
}

void KqFruParser::FillDevice(XmlObject& device) const {
    device.SetTag(xmldef::device);
    device.SetAttribute(xmldef::name, xmltext::FromUtf8(name));
    device.SetAttribute(xmldef::caption, kDeviceCaption);
    device.SetAttribute(xmldef::class_x, "bladesOption");
    const std::string product = TrimmedText(board.productName);
    // Falls back to the caption when the name is empty after trimming, which covers a missing
    // board area too, since Reset zeroes the board texts.
    device.SetAttribute(xmldef::value, product.empty() ? kDeviceCaption : product);
}

void KqFruParser::FillStructure(XmlObject& structure) const {
    const Captions& caption = Caption();
    structure.SetTag(xmldef::structure);
    structure.SetAttribute(xmldef::name, xmltext::FromUtf8(name));
    structure.SetAttribute(xmldef::caption, Translate(caption.structure));
    structure.SetAttribute(xmldef::techDetail, "1");
    // Without a valid common header there are no offsets to go by, so the structure keeps its
    // attributes alone.
    if (header == nullptr)
        return;
    // Added even when the text is empty, unlike the chassis and board fields below.
    if (header[kFruInternalUseArea] != 0)
        AddTextProperty(structure, rackxml::chassisPartNumber, caption.chassisNumber,
                        chassis.chassisPartNumber);
    if (header[kFruChassisArea] != 0) {
        AddIfNotEmpty(structure, rackxml::chassisPartNumber, caption.chassisPartNumber,
                      chassis.chassisPartNumber);
        AddIfNotEmpty(structure, rackxml::chassisSerialNumber, caption.chassisSerialNumber,
                      chassis.chassisSerialNumber);
    }
    // A non-zero offset only says that the image names the area. If the area was rejected its
    // texts are still empty, and AddIfNotEmpty leaves them out.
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
    // Index 5 holds the multi-record offset. Each present port gets a property, even one whose
    // identifier was not read; without a decoded mezzanine record no port is present and nothing
    // is added.
    if (header[5] != 0) {
        for (const MezzPort& port : mezzanine.ports) {
            if (port.present)
                AddTextProperty(structure, rackxml::mezzPortID, caption.portId, port.portId);
        }
    }
}

void KqFruParser::FillXmlFruRaw(XmlObject& raw, const uint8_t* image, uint32_t length) const {
    raw.SetTag(xmldef::structure);
    raw.SetAttribute(xmldef::name, xmltext::FromUtf8("RawFruData_" + name));
    raw.SetAttribute(xmldef::caption, "Fru Data from EEPROM");
    raw.SetAttribute(xmldef::techDetail, "1");
    // The cap also keeps each line offset within the uint16_t and the four hex digits used for it.
    const uint32_t bounded = length > kFruImageMax ? kFruImageMax : length;
    if (image != nullptr)
        BinToXml(raw, image, static_cast<int>(bounded));
}

void KqFruParser::BinToXml(XmlObject& element, const uint8_t* image, int length) {
    element.SetTag(xmldef::structure);
    element.SetAttribute(xmldef::techDetail, "1");
    if (image == nullptr)
        return;
    // 40 bytes give lines at 0, 16 and 32 with 16, 16 and 8 bytes.
    for (int offset = 0; offset < length; offset += kDumpLineBytes) {
        const int count = length - offset < kDumpLineBytes ? length - offset : kDumpLineBytes;
        BinLineToXml(element, image + offset, static_cast<uint16_t>(offset), count);
    }
}

// One line: name and caption "%04X - %04X" of its first and last offset; value "%02X " per
// byte, 16 underscores, then "%2c " per byte (ToChar), each half with two extra spaces after
// every group of four bytes.
void KqFruParser::BinLineToXml(XmlObject& element, const uint8_t* bytes, uint16_t offset,
                               int count) {
    if (count <= 0)
        return;
    if (count > kDumpLineBytes)
        count = kDumpLineBytes;
    static const char kHex[] = "0123456789ABCDEF";
    // The count is at least 1 here, so offset 0 cannot wrap below zero. Offset 0x10 with 16 bytes
    // gives the name "0010 - 001F".
    const unsigned last = offset + count - 1u;
    const char lineName[] = {kHex[(offset >> 12) & 0xF],
                             kHex[(offset >> 8) & 0xF],
                             kHex[(offset >> 4) & 0xF],
                             kHex[offset & 0xF],
                             ' ',
                             '-',
                             ' ',
                             kHex[(last >> 12) & 0xF],
                             kHex[(last >> 8) & 0xF],
                             kHex[(last >> 4) & 0xF],
                             kHex[last & 0xF],
                             '\0'};
    // Holds exactly one full line: each half takes 16 * 3 + 4 * 2 = 56 characters, and with 16
    // underscores that makes 128. No room is left for a NUL, and a larger count would overrun it,
    // hence the clamp above.
    char value[2 * (3 * kDumpLineBytes + 2 * (kDumpLineBytes / 4)) + 16];
    char* out = value;
    for (int i = 0; i < count; ++i) {
        *out++ = kHex[bytes[i] >> 4];
        *out++ = kHex[bytes[i] & 0x0F];
        *out++ = ' ';
        // Counts complete groups only. Six bytes give 18 characters and one pair of spaces, 20 in
        // all; a short line is not padded, so its underscores start further left.
        if (i % 4 == 3) {
            *out++ = ' ';
            *out++ = ' ';
        }
    }
    for (int i = 0; i < 16; ++i)
        *out++ = '_';
    // Each character takes three columns, as its hex pair does, so both halves have the same
    // width.
    for (int i = 0; i < count; ++i) {
        *out++ = ' ';
        *out++ = ToChar(static_cast<char>(bytes[i]));
        *out++ = ' ';
        if (i % 4 == 3) {
            *out++ = ' ';
            *out++ = ' ';
        }
    }
    XmlObject& line = AddEmptyChild(element);
    line.SetTag(xmldef::property);
    line.SetAttribute(xmldef::name, lineName);
    line.SetAttribute(xmldef::caption, lineName);
    line.SetAttribute(xmldef::hexData, "1");
    // Built from the range because `value` has no terminator.
    line.SetAttribute(xmldef::value, std::string(value, out));
}

// Explicit ranges keep the result independent of the locale. Bytes above 0x7F, control characters
// and XML markup such as '<' or '&' all become '.', while 0x41 stays 'A'.
char KqFruParser::ToChar(char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    return letter || digit || c == '-' || c == ' ' ? c : '.';
}
