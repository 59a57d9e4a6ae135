#include "fru/fru_eeprom_reader.h"

#include "fru/fru_image_read.h"
#include "fru/fru_parser.h"
#include "vex/vex.h"

namespace {

using fru::FruEepromAddress;
using fru::FruImageReadResult;

// Record numbers run from 0 to 7; a gap in the numbering does not end the walk.
constexpr int kMaxEeproms = 8;

// One "FRUEEPROM%i" record of the host. Numbers are hex, read only when given.
struct EepromRecord {
    std::string controller;
    long asic = 0;
    long bus = 0;
    long device = 0;
    long config = 0;
    long setupByteSelect = 0;
    long setupAndMask = 0;
    long setupOrMask = 0;
    // Tells a device given as "0" from one not given, since both leave device at 0.
    bool hasDevice = false;
};

// Parses base 16, so "50" gives 80; an absent or empty attribute gives 0 without reaching the
// parser.
long HexAttribute(const XmlObject& record, const char* attribute) {
    const std::string text = record.GetAttributeValue(attribute, "");
    return text.empty() ? 0 : StringParseUtility::ParseLong(text, 16);
}

EepromRecord ReadRecord(const XmlObject& record) {
    EepromRecord r;
    r.controller = record.GetAttributeValue("controller", "");
    r.asic = HexAttribute(record, "asic");
    r.bus = HexAttribute(record, "bus");
    r.device = HexAttribute(record, "device");
    r.config = HexAttribute(record, "config");
    r.setupByteSelect = HexAttribute(record, "setupbyteselect");
    r.setupAndMask = HexAttribute(record, "setupandmask");
    r.setupOrMask = HexAttribute(record, "setupormask");
    r.hasDevice = !record.GetAttributeValue("device", "").empty();
    return r;
}

// The host record as an element; empty when there is none or it is not well-formed.
XmlObject LoadHostRecord(const std::string& recordName) {
    // A missing record and a malformed one both come back as an empty element, so callers need a
    // single IsEmpty test. Only the malformed one is logged.
    const std::string text = dvmGetUnprobedDeviceInfo(recordName);
    if (text.empty())
        return XmlObject();
    try {
        return XmlObject(text);
    } catch (const VexWarning&) {
        dbgprintf("Ignoring malformed unprobed device record %s\n", recordName.c_str());
        return XmlObject();
    }
}

// Only the exact text "1" switches reading on; a missing record or attribute leaves it off.
bool ImageReadingEnabled() {
    return LoadHostRecord("FRUPARSING").GetAttributeValue("readImages", "") == "1";
}

// Reads one EEPROM and adds the parser's elements; false when a read failed.
bool ReadEeprom(KestolController& controller, const EepromRecord& record,
                const std::string& eepromName, KqFruParser& parser, XmlObject& element) {
    // The range is tested before the casts to one byte below, which would otherwise turn a device
    // of 0x150 into 0x50 and address another chip. The answer is true because a bad record should
    // not stop the EEPROMs after it.
    if (!record.hasDevice || record.bus < 0 || record.bus > 0xFF || record.device < 0 ||
        record.device > 0xFF) {
        dbgprintf("No usable I2C address for %s\n", eepromName.c_str());
        return true;
    }
    const FruEepromAddress address{static_cast<uint8_t>(record.bus),
                                   static_cast<uint8_t>(record.device), record.config != 0};
    uint8_t image[kFruImageMax];
    uint32_t length = 0;
    switch (fru::ReadFruEepromImage(controller, address, parser, image, length)) {
        case FruImageReadResult::HeaderFailed:
            dbgprintf("Failed to read Fru Header DATA on I2C Controller\n");
            return false;
        case FruImageReadResult::RestFailed:
            dbgprintf("Failed to read rest of Fru DATA on I2C Controller\n");
            return false;
        case FruImageReadResult::Complete:
            break;
    }
    parser.name = eepromName;
    XmlObject result = parser.ParseFruRev01(image, length);
    // Only the children of the parser's result are passed on, so the elements of all EEPROMs end
    // up side by side under the caller's element.
    for (auto child = result.BeginObjects(); child != result.EndObjects(); ++child)
        element.AddObject(*child);
    return true;
}

}  // namespace

std::string parseEepromFruDevice(XmlObject& element) {
    element.SetAttribute(xmldef::category, Translate("Rack Topology"));
    element.SetAttribute(xmldef::caption, Translate("Rack"));
    const bool readImages = ImageReadingEnabled();
    bool controllerSecured = false;
    bool channelOpen = false;
    KestolController* controller = nullptr;
    KqFruParser parser;
    for (int i = 0; i < kMaxEeproms; ++i) {
        const std::string eepromName = strprintf("FRUEEPROM%i", i);
        const XmlObject recordElement = LoadHostRecord(eepromName);
        if (recordElement.IsEmpty())
            continue;
        const EepromRecord record = ReadRecord(recordElement);
        if (!controllerSecured && !record.controller.empty()) {
            controllerSecured = true;
            channelOpen = false;
            try {
                controller = dynamic_cast<KestolController*>(
                    ControllerORB::FindController(dvmGetControllerORB(), record.controller));
            } catch (...) {
                dbgprintf("Failed to secure I2C Controller\n");
                break;
            }
            if (controller == nullptr)
                controllerSecured = false;
        }
        if (controllerSecured && !channelOpen) {
            channelOpen = true;
            try {
                controller->OpenI2CChannel();
            } catch (...) {
                channelOpen = false;
            }
            if (!channelOpen) {
                dbgprintf("Failed to open I2C Controller Channel\n");
                break;
            }
        }
        if (readImages && channelOpen &&
            !ReadEeprom(*controller, record, eepromName, parser, element))
            break;
    }
    // Every channel opened here is closed, whichever way the loop ended.
    if (channelOpen) {
        try {
            controller->CloseI2CChannel();
        } catch (...) {
            dbgprintf("Failed to close I2C Controller Channel\n");
        }
    }
    return std::string();
}
