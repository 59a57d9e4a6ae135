// The rack topology report: one structure per chassis with its own properties, the
// management processor's identity and one structure per cached enclosure component.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/little_endian.h"
#include "rack/crack_ipmb.h"
#include "rack/fru_field.h"
#include "rack/rack_limits.h"
#include "rack/rackxml.h"
#include "util/xml_text.h"
#include "vex/strings.h"
#include "vex/xmldef.h"

using namespace rackfru;

namespace {
// Every property written through Property carries this text as its techDetail attribute; a direct
// call to PROPERTY can pass another text or none.
constexpr char kDetail[] = "1";

// Get Device ID (IPMI network function 6, command 1); response data from byte 6.
constexpr uint8_t kNetFnApp = 6;
constexpr uint8_t kCmdGetDeviceId = 1;
constexpr int kResponseData = 6;

XmlObject Structure(const std::string& name, const std::string& caption) {
    XmlObject element;
    element.SetTag(xmldef::structure);
    element.SetAttribute(xmldef::name, name);
    element.SetAttribute(xmldef::caption, caption);
    return element;
}

// A FRU field's text for the report: 8-bit text is Latin-1; the cache keeps the raw bytes.
std::string FruText(const FruField& field, int skip = 0, int count = -1) {
    return xmltext::FromLatin1(FieldText(field, skip, count));
}

// Goes through c_str(), so a value holding an embedded NUL is reported only up to that NUL.
void Property(XmlObject& parent, const char* name, const char* caption, const std::string& value) {
    CRackIpmb::PROPERTY(parent, name, caption, value.c_str(), kDetail);
}
}  // namespace

// Picks a window of the raw bytes, has ConvertToString decode it by the field's type, and cuts the
// result at the first NUL. A negative count means no limit. With length 10, skip 1 and count -1,
// nine bytes from data + 1 are converted; with count 4, four are. An absent field, or one no
// longer than skip, gives an empty text, so the length handed to the converter is never negative.
std::string rackfru::FieldText(const FruField& field, int skip, int count) {
    if (!field.present || field.length <= skip)
        return std::string();
    int length = field.length - skip;
    if (count >= 0 && count < length)
        length = count;
    char text[kFruItemSize];
    const int written = CRackIpmb::ConvertToString(
        text, sizeof(text), reinterpret_cast<const char*>(field.data + skip), length, field.type);
    // A zero or negative result is treated as nothing converted. The test must come before the
    // cast below, since a negative value cast to size_t would become a huge bound for strnlen.
    if (written <= 0)
        return std::string();
    return std::string(text, strnlen(text, static_cast<size_t>(written)));
}

// A null detail leaves the techDetail attribute out altogether instead of writing it empty. The
// other pointers have no such check.
void CRackIpmb::PROPERTY(XmlObject& parent, const char* name, const char* caption,
                         const char* value, const char* detail) {
    XmlObject property;
    property.SetTag(xmldef::property);
    property.SetAttribute(xmldef::name, name);
    property.SetAttribute(xmldef::caption, caption);
    property.SetAttribute(xmldef::value, value);
    if (detail != nullptr)
        property.SetAttribute(rackxml::techDetail, detail);
    parent.AddObject(std::move(property));
}

// Builds the structure for one chassis in a local element and hands it to the parent as the last
// step. Returns 0 on success, -1 for a null record or an index outside the chassis table, and
// otherwise the non-zero result of GetKestolInfo. On each of those failures the parent gains no
// structure for this chassis.
int CRackIpmb::ProcessChassisObj(XmlObject& parent, const rack* rackRecord, int index) {
    if (rackRecord == nullptr || index < 0 || index >= XRBIPMB_MAX_CHASSIS)
        return -1;
    const chassis_entry& entry = rackRecord->chassis[index];
    XmlObject chassis = Structure(strprintf("%s%d", rackxml::rackChassisName, index),
                                  strprintf("%s%d", rackxml::rackChassisCaption, index));

    // Product ids 2 and 7 are handled as blade enclosures. Any other id is captioned as a power
    // supply enclosure, but only id 3 also gets the power supply sections further down, so an id
    // such as 5 shows the caption and the general properties alone.
    const bool bladeEnclosure = entry.productId == 2 || entry.productId == 7;
    Property(chassis, rackxml::chassisTypeName, rackxml::chassisTypeCaption,
             bladeEnclosure ? rackxml::chassisTypeValue1 : rackxml::chassisTypeValue2);
    // At least four hex digits, zero-padded: product id 2 reads "0002".
    Property(chassis, rackxml::productIDName, rackxml::productIDCaption,
             strprintf("%4.4x", entry.productId));
    Property(chassis, rackxml::recordIDName, rackxml::recordIDCaption,
             strprintf("%d", entry.recordId));
    // Where a chassis entry carries a manufacturer is not known: the record id stands in.
    Property(chassis, rackxml::manufacturerIDName, rackxml::manufacturerIDCaption,
             strprintf("%d", entry.recordId));
    Property(chassis, rackxml::serialNumberName, rackxml::serialNumberCaption,
             ChassisSerial(entry));
    // Zeroed first, and read only when the lookup succeeds; a chassis without a name has no name
    // property rather than an empty one.
    sram_info info{};
    if (get_chassisName(entry.icmbAddress, info))
        Property(chassis, rackxml::chassisName, rackxml::chassisNameCaption, SramName(info));
    // The major number is decimal and the minor one two hex digits, so 2 and 0x05 read "2.05", and
    // 2 and 0x15 read "2.15".
    Property(chassis, rackxml::chassisCtrlrFWRevName, rackxml::chassisCtrlrFWRevCaption,
             strprintf("%d.%2.2x", entry.fwMajor, entry.fwMinor));
    Property(chassis, rackxml::powerZoneName, rackxml::powerZoneCaption,
             strprintf("%d", entry.powerZone));
    Property(chassis, rackxml::chassisICMBAddrName, rackxml::chassisICMBAddrCaption,
             strprintf("0x%4.4x", entry.icmbAddress));

    // GetKestolInfo addresses a device on the local bus, so its answer describes only the chassis
    // this code runs in. The address comparison keeps that identity from being attached to any
    // other chassis.
    if (entry.icmbAddress == myChassisAddress) {
        const int result = GetKestolInfo(chassis);
        if (result != 0) {
            std::printf("Error getting kestol information\n");
            return result;
        }
    }

    // The results of these section calls are not looked at; whatever they return, the report goes
    // on to the cached components.
    if (entry.productId == 3) {
        ProcessPimboObj(rackRecord, chassis, index);
        ProcessQuonObj(rackRecord, chassis, index);
    } else if (bladeEnclosure) {
        ProcessVornaObj(rackRecord, chassis, index);
        ProcessBladeObj(rackRecord, chassis, index);
        ProcessSwitchObj(rackRecord, chassis, index);
    }

    // The clamped count keeps k inside the record's chassis table even when the stored count is
    // larger. A zero or negative count runs no pass, so no cache entry is refreshed and no
    // component is listed.
    const int chassisCount = ChassisCountOf(*rackRecord);
    for (int k = 0; k < chassisCount; ++k) {
        chassis_fru_cache& cached = fruCache[k];
        if (cached.icmbAddress != entry.icmbAddress)
            continue;
        cached.fwMajor = entry.fwMajor;
        cached.fwMinor = entry.fwMinor;
        cached.powerZone = entry.powerZone;
        std::memcpy(cached.serialNumber, rackRecord->chassis[k].serialNumber,
                    sizeof(cached.serialNumber));
        cached.chassisCount = chassisCount;
        DisplayChassisComponent(chassis, index, 0);
    }
    // The element is moved from here, so every property and nested structure has to be in place
    // before this line.
    parent.AddObject(std::move(chassis));
    return 0;
}

int CRackIpmb::GetKestolInfo(XmlObject& chassis) {
    // The management processor is device ((slot >> 1) & 7) + 1 on the local chassis bus.
    const int slave = ((mySlot >> 1) & 7) + 1;
    _FunctionArgs args{};
    if (RackNav_BuildTargetAddress(&args.address, -1, slave) != RACKNAV_SUCCESS) {
        std::printf("error building network address.\n");
        return -1;
    }
    uint8_t response[kRecordBufferSize] = {};
    args.request = nullptr;
    args.response = response;
    args.netFn = kNetFnApp;
    args.command = kCmdGetDeviceId;
    if (RackNav_NetFunction(&args) != RACKNAV_SUCCESS) {
        std::printf("error getting NET function.\n");
        return -1;
    }
    const uint8_t* id = response + kResponseData;  // id[0] is the completion code
    Property(chassis, rackxml::kestolFWRevName, rackxml::kestolFWRevCaption,
             strprintf("%d.%2.2x", id[3], id[4]));
    Property(chassis, rackxml::kestolIDName, rackxml::kestolIDCaption, strprintf("%d", id[1]));
    Property(chassis, rackxml::kestolRevName, rackxml::kestolRevCaption, strprintf("%d", id[2]));
    Property(chassis, rackxml::kestolIPMIName, rackxml::kestolIPMICaption,
             strprintf("%d (dev %2.2x)", id[5], id[6]));
    Property(chassis, rackxml::kestolManIDName, rackxml::kestolManIDCaption,
             strprintf("%u", base::LoadLe24(id + 7)));
    Property(chassis, rackxml::kestolProdIDName, rackxml::kestolProdIDCaption,
             strprintf("%u", base::LoadLe16(id + 10)));
    return 0;
}

// Adds one structure for each cached component whose board and chassis areas are both valid. The
// return value is the clamped component count, including entries that were skipped, so it can
// exceed the number of structures added; an index out of range gives 0.
int CRackIpmb::DisplayChassisComponent(XmlObject& chassis, int index, int /*extra*/) {
    if (index < 0 || index >= XRBIPMB_MAX_CHASSIS)
        return 0;
    const chassis_fru_cache& entry = fruCache[index];
    const int count = ComponentCountOf(entry);
    for (int j = 0; j < count; ++j) {
        const component_fru& component = entry.components[j];
        // Skipping does not renumber: with component 1 invalid, the structures are named
        // Enclosure0 and Enclosure2.
        if (!component.boardValid || !component.chassisValid)
            continue;
        // Fields are read inside the 128 cached bytes whatever the area's length byte says.
        uint8_t board[kFruAreaSize];
        std::memcpy(board, component.boardArea, sizeof(board));
        // The second byte of the area counts in units of eight bytes: 11 means 88 bytes, while 255
        // would mean 2040 and is cut to kFruAreaSize.
        const int declaredLength = board[1] * 8;
        const int areaLength = declaredLength < kFruAreaSize ? declaredLength : kFruAreaSize;
        // The fields have variable length and no index, so each one is found only from the end of
        // the one before. The order of these four lines is the order of storage and cannot be
        // changed.
        const FruField manufacturer = BoardField(board, kFruAreaSize, 0);
        const FruField product = FruFieldAt(board, kFruAreaSize, manufacturer.Next());
        const FruField serial = FruFieldAt(board, kFruAreaSize, product.Next());
        const FruField partNumber = FruFieldAt(board, kFruAreaSize, serial.Next());

        XmlObject structure =
            Structure(strprintf("%s%d", rackxml::EnclosureName, j),
                      strprintf("%s - %s", rackxml::EnclosureName, FruText(product).c_str()));
        Property(structure, rackxml::chassisICMBAddrName, rackxml::EnclosureICMBAddrCaption,
                 strprintf("0x%4.4x", entry.icmbAddress));
        Property(structure, rackxml::EnclosureI2CAddr, rackxml::EnclosureI2CAddrCaption,
                 strprintf("0x%2.2x", component.i2cAddress));
        Property(structure, rackxml::EnclosureIndex, rackxml::EnclosureIndexCaption,
                 strprintf("0x%2.2x", component.deviceNumber));
        Property(structure, rackxml::EnclosureSerialNumber, rackxml::EnclosureSerialNumberCaption,
                 FruText(serial));

        // Custom fields whose first data byte is a tag; the tag itself is not shown.
        struct TaggedField {
            uint8_t tag;
            const char* name;
            const char* caption;
        };
        static const TaggedField kTagged[] = {
            {0xD2, rackxml::EnclosureAutorev, rackxml::EnclosureAutorevCaption},
            {0xD3, rackxml::EnclosureAssemblyPartNumber,
             rackxml::EnclosureAssemblyPartNumberCaption}};
        // The search starts at the part number and ends at the declared area length, so the
        // manufacturer, product and serial fields are not searched for the tag. A tag that is not
        // found adds no property.
        for (const TaggedField& tagged : kTagged) {
            const uint8_t* found = SearchFruData(board, areaLength, partNumber.offset, tagged.tag);
            if (found == nullptr)
                continue;
            // The match is turned back into an offset so that the field is parsed with the usual
            // bounds. Skipping one byte drops the tag: 11 data bytes show 10 characters, and a
            // field holding the tag alone shows an empty value.
            const FruField field = FruFieldAt(board, kFruAreaSize, static_cast<int>(found - board));
            Property(structure, tagged.name, tagged.caption, FruText(field, 1));
        }

        // Unlike the board fields, this one is read from the chassis area at a fixed offset. The
        // count is one less than the declared length, so a field declared with 11 bytes shows at
        // most its first 10.
        const FruField spare =
            FruFieldAt(component.chassisArea, kFruAreaSize, kChassisPartNumberOffset);
        Property(structure, rackxml::EnclosureSparePartNumber,
                 rackxml::EnclosureSparePartNumberCaption, FruText(spare, 0, spare.declared - 1));
        chassis.AddObject(std::move(structure));
    }
    return count;
}
