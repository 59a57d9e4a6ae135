#include "model_parser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <pugixml.hpp>

#include "fru_encoding.h"
#include "positions.h"
#include "xrbipmb/xrbipmb.h"

namespace xrbipmb {

namespace {

#define XRBIPMB_NAME(name) #name,
const char* const kOperationNames[] = {XRBIPMB_OPERATIONS(XRBIPMB_NAME, XRBIPMB_NO_SLOT)};
#undef XRBIPMB_NAME

// Thrown inside the parser only; ParseRackModel turns it into the error text.
struct ModelError {
    ptrdiff_t offset;
    std::string what;
};

class Parser {
  public:
    explicit Parser(RackModel* model) : model_(model) {}

    void Parse(const pugi::xml_document& doc);

  private:
    [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& what) const {
        throw ModelError{node.offset_debug(), "<" + std::string(node.name()) + ">: " + what};
    }

    void CheckAttributes(const pugi::xml_node& node,
                         std::initializer_list<const char*> allowed) const;
    void CheckChildren(const pugi::xml_node& node,
                       std::initializer_list<const char*> allowed) const;
    long Number(const pugi::xml_node& node, const char* name, long min, long max, long fallback,
                bool required = false) const;
    std::string Text(const pugi::xml_node& node, const char* name, bool required) const;

    void ParseChassis(const pugi::xml_node& node);
    void ParseVorna(const pugi::xml_node& node, Chassis* chassis);
    void ParsePimbo(const pugi::xml_node& node, Chassis* chassis);
    void ParseSupply(const pugi::xml_node& node, Chassis* chassis);
    void ParseSwitch(const pugi::xml_node& node, Chassis* chassis);
    void ParseBlade(const pugi::xml_node& node, Chassis* chassis);
    void ParseProcessor(const pugi::xml_node& node, Chassis* chassis);
    void ParseComponent(const pugi::xml_node& node, Chassis* chassis);
    void ParseArea(const pugi::xml_node& node, AreaKind kind, AreaSpec* spec);
    std::vector<uint8_t> ParseField(const pugi::xml_node& node, bool custom) const;
    void ParseFault(const pugi::xml_node& node);
    void ParseTriple(const pugi::xml_node& node, const char* name, uint8_t out[3]) const;
    void ApplyFaultsAndBuild(const pugi::xml_node& root);

    RackModel* model_;
};

void Parser::CheckAttributes(const pugi::xml_node& node,
                             std::initializer_list<const char*> allowed) const {
    for (const pugi::xml_attribute& a : node.attributes()) {
        const bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* n) {
            return std::strcmp(n, a.name()) == 0;
        });
        if (!known)
            Fail(node, std::string("unknown attribute '") + a.name() + "'");
    }
}

void Parser::CheckChildren(const pugi::xml_node& node,
                           std::initializer_list<const char*> allowed) const {
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            bool blank = true;
            for (const char* p = child.value(); *p; ++p) {
                if (!std::isspace(static_cast<unsigned char>(*p)))
                    blank = false;
            }
            if (!blank)
                Fail(node, "unexpected text");
            continue;
        }
        if (child.type() != pugi::node_element)
            continue;
        const bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* n) {
            return std::strcmp(n, child.name()) == 0;
        });
        if (!known)
            Fail(child, "unknown element in <" + std::string(node.name()) + ">");
    }
}

long Parser::Number(const pugi::xml_node& node, const char* name, long min, long max, long fallback,
                    bool required) const {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) {
        if (required)
            Fail(node, std::string("attribute '") + name + "' is required");
        return fallback;
    }
    const char* s = a.value();
    int base = 10;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    long value = 0;
    bool digits = *s != '\0';
    for (const char* p = s; *p && digits; ++p) {
        int d = -1;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        if (base == 16 && *p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        if (base == 16 && *p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        if (d < 0) {
            digits = false;
        } else {
            value = value * base + d;
            if (value > max)
                break;
        }
    }
    if (!digits || value < min || value > max) {
        Fail(node, std::string("attribute '") + name + "' = '" + a.value() +
                       "' is not a number from " + std::to_string(min) + " to " +
                       std::to_string(max));
    }
    return value;
}

std::string Parser::Text(const pugi::xml_node& node, const char* name, bool required) const {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a && required)
        Fail(node, std::string("attribute '") + name + "' is required");
    return a ? a.value() : "";
}

void Parser::Parse(const pugi::xml_document& doc) {
    const pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "rack") != 0)
        Fail(root, "the root element must be <rack>");
    CheckAttributes(root, {"name", "busKbps"});
    CheckChildren(root, {"server", "chassis", "faults"});
    model_->name = Text(root, "name", true);
    if (model_->name.empty() || model_->name.size() > kMaxNameCharacters) {
        Fail(root, "the rack name must have 1 to 99 characters");
    }
    model_->busKbps = static_cast<int>(Number(root, "busKbps", 0, 100000, 0));

    for (const pugi::xml_node& node : root.children("chassis"))
        ParseChassis(node);
    for (const pugi::xml_node& faults : root.children("faults")) {
        CheckAttributes(faults, {});
        CheckChildren(faults, {"fault"});
        for (const pugi::xml_node& node : faults.children("fault"))
            ParseFault(node);
    }

    const pugi::xml_node server = root.child("server");
    if (!server)
        Fail(root, "a <server> element is required");
    if (server.next_sibling("server"))
        Fail(server.next_sibling("server"), "only one <server>");
    CheckAttributes(server, {"chassis", "slot"});
    model_->serverChassis = static_cast<uint16_t>(Number(server, "chassis", 1, 0xFFFF, 0, true));
    model_->serverSlot = static_cast<uint8_t>(Number(server, "slot", 0, 0xFF, 0, true));
    const Chassis* own = model_->FindChassis(model_->serverChassis);
    if (own == nullptr)
        Fail(server, "no chassis has this ICMB address");
    const uint8_t processor = static_cast<uint8_t>(((model_->serverSlot >> 1) & 7) + 1);
    const bool declared =
        std::any_of(own->processors.begin(), own->processors.end(),
                    [&](const ManagementProcessor& p) { return p.device == processor; });
    if (!declared && !model_->HasFault(FaultType::NoManagementProcessor)) {
        Fail(server, "the slot names management processor " + std::to_string(processor) +
                         ", which its chassis does not declare");
    }
    ApplyFaultsAndBuild(root);
}

void Parser::ParseChassis(const pugi::xml_node& node) {
    if (model_->chassis.size() == kMaxChassis)
        Fail(node, "a rack holds at most 12 chassis");
    CheckAttributes(node, {"recordId", "productId", "icmb", "serial", "serialPad", "fwMajor",
                           "fwMinor", "powerZone", "name", "bladeSlots"});
    CheckChildren(
        node, {"vorna", "pimbo", "supply", "switch", "blade", "managementProcessor", "component"});
    Chassis c;
    c.recordId = static_cast<uint16_t>(Number(node, "recordId", 0, 0xFFFF, 0, true));
    c.productId = static_cast<uint16_t>(Number(node, "productId", 0, 0xFFFF, 0, true));
    c.icmbAddress = static_cast<uint16_t>(Number(node, "icmb", 1, 0xFFFF, 0, true));
    if (model_->FindChassis(c.icmbAddress) != nullptr)
        Fail(node, "ICMB address used twice");
    c.serial = Text(node, "serial", false);
    if (c.serial.size() > kSerialCharacters) {
        Fail(node, "a chassis serial number has at most 12 characters");
    }
    const std::string pad = Text(node, "serialPad", false);
    if (pad != "" && pad != "space" && pad != "zero") {
        Fail(node, "serialPad must be 'space' or 'zero'");
    }
    c.serialZeroPadded = pad == "zero";
    c.fwMajor = static_cast<uint8_t>(Number(node, "fwMajor", 0, 0xFF, 0));
    c.fwMinor = static_cast<uint8_t>(Number(node, "fwMinor", 0, 0xFF, 0));
    c.powerZone = static_cast<uint8_t>(Number(node, "powerZone", 0, 0xFF, 0));
    c.name = Text(node, "name", false);
    if (c.name.size() > kMaxNameCharacters)
        Fail(node, "a chassis name has at most 99 characters");
    c.bladeSlots = static_cast<size_t>(
        Number(node, "bladeSlots", 0, kMaxBladeSlots, c.IsBladeEnclosure() ? 8 : 0));

    for (const pugi::xml_node& child : node.children()) {
        const std::string name = child.name();
        if (name == "vorna")
            ParseVorna(child, &c);
        if (name == "pimbo")
            ParsePimbo(child, &c);
        if (name == "supply")
            ParseSupply(child, &c);
        if (name == "switch")
            ParseSwitch(child, &c);
        if (name == "blade")
            ParseBlade(child, &c);
        if (name == "managementProcessor")
            ParseProcessor(child, &c);
        if (name == "component")
            ParseComponent(child, &c);
    }
    model_->chassis.push_back(std::move(c));
}

void Parser::ParseVorna(const pugi::xml_node& node, Chassis* chassis) {
    if (chassis->hasVorna)
        Fail(node, "declared twice");
    CheckAttributes(node, {"temperature", "voltA", "voltB", "fuseA", "fuseB", "netFuseA",
                           "netFuseB", "netSlotType"});
    CheckChildren(node, {});
    VornaHealth& v = chassis->vorna;
    v.temperature = static_cast<uint8_t>(Number(node, "temperature", 0, 255, 0));
    v.voltA = static_cast<uint8_t>(Number(node, "voltA", 0, 255, 0));
    v.voltB = static_cast<uint8_t>(Number(node, "voltB", 0, 255, 0));
    v.fuseA = static_cast<uint8_t>(Number(node, "fuseA", 0, 255, 0));
    v.fuseB = static_cast<uint8_t>(Number(node, "fuseB", 0, 255, 0));
    v.netFuseA = static_cast<uint8_t>(Number(node, "netFuseA", 0, 3, 0));
    v.netFuseB = static_cast<uint8_t>(Number(node, "netFuseB", 0, 3, 0));
    v.netSlotType = static_cast<uint8_t>(Number(node, "netSlotType", 0, 3, 0));
    chassis->hasVorna = true;
}

void Parser::ParsePimbo(const pugi::xml_node& node, Chassis* chassis) {
    if (chassis->hasPimbo)
        Fail(node, "declared twice");
    CheckAttributes(node, {"temperature", "tempA", "tempB", "loadMode", "redundancy"});
    CheckChildren(node, {});
    PimboHealth& p = chassis->pimbo;
    p.temperature = static_cast<uint8_t>(Number(node, "temperature", 0, 255, 0));
    p.tempA = static_cast<uint8_t>(Number(node, "tempA", 0, 255, 0));
    p.tempB = static_cast<uint8_t>(Number(node, "tempB", 0, 255, 0));
    p.loadMode = static_cast<uint8_t>(Number(node, "loadMode", 0, 3, 0));
    p.redundancy = static_cast<uint16_t>(Number(node, "redundancy", 0, 0x3FF, 0));
    chassis->hasPimbo = true;
}

void Parser::ParseTriple(const pugi::xml_node& node, const char* name, uint8_t out[3]) const {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return;
    unsigned v[3];
    char tail;
    if (std::sscanf(a.value(), "%u , %u , %u %c", &v[0], &v[1], &v[2], &tail) != 3 || v[0] > 255 ||
        v[1] > 255 || v[2] > 255) {
        Fail(node, std::string("attribute '") + name +
                       "' must be three numbers 0 to 255: current, threshold, fail");
    }
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<uint8_t>(v[i]);
}

void Parser::ParseSupply(const pugi::xml_node& node, Chassis* chassis) {
    CheckAttributes(node, {"position", "ctrlReg", "outCur", "maxOutCur", "minOutCur", "lineVolts",
                           "inTemp", "outTemp", "status", "fwMajor", "fwMinor"});
    CheckChildren(node, {});
    const long position = Number(node, "position", 1, kSupplyPositions, 0, true);
    PowerSupply& s = chassis->supplies[position - 1];
    if (s.present)
        Fail(node, "power supply position declared twice");
    s.present = true;
    s.ctrlReg = static_cast<uint8_t>(Number(node, "ctrlReg", 0, 255, 1));
    s.outCur = static_cast<uint32_t>(Number(node, "outCur", 0, 0xFFFFFF, 0));
    s.maxOutCur = static_cast<uint32_t>(Number(node, "maxOutCur", 0, 0xFFFFFF, 0));
    s.minOutCur = static_cast<uint32_t>(Number(node, "minOutCur", 0, 0xFFFFFF, 0));
    s.lineVolts = static_cast<uint16_t>(Number(node, "lineVolts", 0, 0xFFFF, 0));
    ParseTriple(node, "inTemp", s.inTemp);
    ParseTriple(node, "outTemp", s.outTemp);
    s.status = static_cast<uint8_t>(Number(node, "status", 0, 255, 0));
    s.fwMajor = static_cast<uint8_t>(Number(node, "fwMajor", 0, 255, 0));
    s.fwMinor = static_cast<uint8_t>(Number(node, "fwMinor", 0, 255, 0));
}

void Parser::ParseSwitch(const pugi::xml_node& node, Chassis* chassis) {
    CheckAttributes(node, {"position", "type", "status"});
    CheckChildren(node, {});
    const long position = Number(node, "position", 1, kSwitchPositions, 0, true);
    Switch& s = chassis->switches[position - 1];
    if (s.present)
        Fail(node, "switch position declared twice");
    s.present = true;
    s.type = static_cast<uint8_t>(Number(node, "type", 0, 255, 0, true));
    s.status = static_cast<uint16_t>(Number(node, "status", 0, 0xFFFF, 0));
}

void Parser::ParseBlade(const pugi::xml_node& node, Chassis* chassis) {
    CheckAttributes(node, {"slot", "manufacturer", "productId"});
    CheckChildren(node, {});
    Blade b;
    b.slot = static_cast<uint8_t>(Number(node, "slot", 1, kMaxBladeSlots, 0, true));
    for (const Blade& other : chassis->blades) {
        if (other.slot == b.slot)
            Fail(node, "blade slot declared twice");
    }
    b.manufacturer = static_cast<uint8_t>(Number(node, "manufacturer", 0, 255, 0));
    b.productId = static_cast<uint16_t>(Number(node, "productId", 0, 0xFFFF, 0, true));
    chassis->bladeSlots = std::max<size_t>(chassis->bladeSlots, b.slot);
    chassis->blades.push_back(b);
}

void Parser::ParseProcessor(const pugi::xml_node& node, Chassis* chassis) {
    CheckAttributes(node, {"device", "deviceId", "deviceRevision", "fwMajor", "fwMinor",
                           "ipmiVersion", "support", "manufacturerId", "productId"});
    CheckChildren(node, {});
    ManagementProcessor p;
    p.device = static_cast<uint8_t>(Number(node, "device", 1, 8, 0, true));
    for (const ManagementProcessor& other : chassis->processors) {
        if (other.device == p.device)
            Fail(node, "management processor declared twice");
    }
    p.deviceId = static_cast<uint8_t>(Number(node, "deviceId", 0, 255, 0));
    p.deviceRevision = static_cast<uint8_t>(Number(node, "deviceRevision", 0, 15, 0));
    p.fwMajor = static_cast<uint8_t>(Number(node, "fwMajor", 0, 127, 0));
    p.fwMinor = static_cast<uint8_t>(Number(node, "fwMinor", 0, 255, 0));
    p.ipmiVersion = static_cast<uint8_t>(Number(node, "ipmiVersion", 0, 255, 0x51));
    p.support = static_cast<uint8_t>(Number(node, "support", 0, 255, 0));
    p.manufacturerId = static_cast<uint32_t>(Number(node, "manufacturerId", 0, 0xFFFFF, 0));
    p.productId = static_cast<uint16_t>(Number(node, "productId", 0, 0xFFFF, 0));
    chassis->processors.push_back(p);
}

void Parser::ParseComponent(const pugi::xml_node& node, Chassis* chassis) {
    CheckAttributes(node, {"device", "eepromSize"});
    CheckChildren(node, {"chassisArea", "boardArea", "productArea"});
    Component c;
    c.device = static_cast<uint8_t>(Number(node, "device", 0, 255, 0, true));
    const int i2c = I2cOfDevice(chassis->productId, c.device);
    if (i2c < 0) {
        Fail(node, "device " + std::to_string(c.device) + " is not a position of product type " +
                       std::to_string(chassis->productId));
    }
    for (const Component& other : chassis->components) {
        if (other.device == c.device)
            Fail(node, "component device declared twice");
    }
    c.i2cAddress = static_cast<uint8_t>(i2c);
    c.eepromSize = static_cast<size_t>(Number(node, "eepromSize", 64, 2048, kDefaultEepromSize));
    if (c.eepromSize % 8 != 0)
        Fail(node, "eepromSize must be a multiple of 8");
    const struct {
        const char* name;
        AreaKind kind;
        AreaSpec* spec;
    } areas[] = {{"chassisArea", AreaKind::Chassis, &c.chassisArea},
                 {"boardArea", AreaKind::Board, &c.boardArea},
                 {"productArea", AreaKind::Product, &c.productArea}};
    for (const auto& a : areas) {
        const pugi::xml_node area = node.child(a.name);
        if (!area)
            continue;
        if (area.next_sibling(a.name))
            Fail(area.next_sibling(a.name), "declared twice");
        ParseArea(area, a.kind, a.spec);
    }
    chassis->components.push_back(std::move(c));
}

void Parser::ParseArea(const pugi::xml_node& node, AreaKind kind, AreaSpec* spec) {
    spec->present = true;
    if (node.attribute("raw")) {
        CheckAttributes(node, {"raw"});
        CheckChildren(node, {});
        std::string error;
        if (!ParseHexBytes(node.attribute("raw").value(), &spec->rawBytes, &error)) {
            Fail(node, "attribute 'raw': " + error);
        }
        if (spec->rawBytes.empty())
            Fail(node, "attribute 'raw' holds no bytes");
        spec->raw = true;
        return;
    }
    // Named fields in their fixed order; missing ones are empty.
    std::vector<const char*> names;
    if (kind == AreaKind::Chassis) {
        CheckAttributes(node, {"chassisType"});
        CheckChildren(node, {"partNumber", "serialNumber", "custom"});
        spec->typeOrLanguage = static_cast<uint8_t>(Number(node, "chassisType", 0, 255, 0x17));
        names = {"partNumber", "serialNumber"};
    } else if (kind == AreaKind::Board) {
        CheckAttributes(node, {"language", "mfgMinutes"});
        CheckChildren(node, {"manufacturer", "productName", "serialNumber", "partNumber",
                             "fruFileId", "custom"});
        spec->typeOrLanguage = static_cast<uint8_t>(Number(node, "language", 0, 255, 0));
        spec->mfgMinutes = static_cast<uint32_t>(Number(node, "mfgMinutes", 0, 0xFFFFFF, 0));
        names = {"manufacturer", "productName", "serialNumber", "partNumber", "fruFileId"};
    } else {
        CheckAttributes(node, {"language"});
        CheckChildren(node, {"manufacturer", "productName", "partNumber", "version", "serialNumber",
                             "assetTag", "fruFileId", "custom"});
        spec->typeOrLanguage = static_cast<uint8_t>(Number(node, "language", 0, 255, 0));
        names = {"manufacturer", "productName", "partNumber", "version",
                 "serialNumber", "assetTag",    "fruFileId"};
    }
    for (const char* name : names) {
        const pugi::xml_node field = node.child(name);
        if (field && field.next_sibling(name))
            Fail(field.next_sibling(name), "declared twice");
        spec->fields.push_back(field ? ParseField(field, false) : std::vector<uint8_t>{0xC0});
    }
    for (const pugi::xml_node& field : node.children("custom")) {
        spec->fields.push_back(ParseField(field, true));
    }
}

std::vector<uint8_t> Parser::ParseField(const pugi::xml_node& node, bool custom) const {
    if (custom) {
        CheckAttributes(node, {"encoding", "tag"});
    } else {
        CheckAttributes(node, {"encoding"});
    }
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_element)
            Fail(child, "a field holds text only");
    }
    FieldEncoding encoding = FieldEncoding::Text;
    const std::string encodingName = Text(node, "encoding", false);
    if (!encodingName.empty() && !ParseEncodingName(encodingName, &encoding)) {
        Fail(node, "encoding '" + encodingName + "' is not text, 8bit, 6bit, bcdplus or binary");
    }
    std::vector<uint8_t> data;
    if (custom && node.attribute("tag")) {
        data.push_back(static_cast<uint8_t>(Number(node, "tag", 0, 255, 0)));
    }
    std::string error;
    if (!EncodeFieldData(encoding, node.child_value(), &data, &error))
        Fail(node, error);
    if (data.size() > kMaxFieldData) {
        Fail(node,
             "the field holds " + std::to_string(data.size()) + " bytes, a FRU field at most 63");
    }
    std::vector<uint8_t> field;
    field.push_back(static_cast<uint8_t>(static_cast<uint8_t>(encoding) << 6 | data.size()));
    field.insert(field.end(), data.begin(), data.end());
    // 0xC1 is the end-of-fields marker, so an 8-bit field cannot hold exactly one byte.
    if (field[0] == kEndOfFields)
        Fail(node, "an 8-bit field of one byte reads as the end marker");
    return field;
}

void Parser::ParseFault(const pugi::xml_node& node) {
    // Every bus transaction looks through the faults, so their number is bounded.
    if (model_->faults.size() == kMaxFaults)
        Fail(node, "a rack model holds at most 1024 faults");
    CheckAttributes(node, {"type", "operation", "chassis", "device", "instance", "area", "after"});
    CheckChildren(node, {});
    Fault f;
    const std::string type = Text(node, "type", true);
    if (type == "startFailure") {
        f.type = FaultType::StartFailure;
    } else if (type == "operation") {
        f.type = FaultType::Operation;
        f.operation = Text(node, "operation", true);
        if (!IsOperationName(f.operation))
            Fail(node, "'" + f.operation + "' is no operation");
    } else if (type == "unreadableArea") {
        f.type = FaultType::UnreadableArea;
    } else if (type == "badChecksum") {
        f.type = FaultType::BadChecksum;
    } else if (type == "noManagementProcessor") {
        f.type = FaultType::NoManagementProcessor;
    } else if (type == "busDies") {
        f.type = FaultType::BusDies;
        f.after = Number(node, "after", 1, 0x7FFFFFFF, 0, true);
    } else {
        Fail(node, "fault type '" + type +
                       "' is not startFailure, operation, unreadableArea, badChecksum, "
                       "noManagementProcessor or busDies");
    }
    f.chassis = static_cast<int>(Number(node, "chassis", 1, 0xFFFF, -1));
    f.device = static_cast<int>(Number(node, "device", 0, 255, -1));
    f.instance = static_cast<int>(Number(node, "instance", 0, 255, -1));
    if (f.type == FaultType::UnreadableArea || f.type == FaultType::BadChecksum) {
        const std::string area = Text(node, "area", true);
        if (area == "chassis") {
            f.area = AreaKind::Chassis;
        } else if (area == "board") {
            f.area = AreaKind::Board;
        } else if (area == "product") {
            f.area = AreaKind::Product;
        } else {
            Fail(node, "area must be chassis, board or product");
        }
        if (f.chassis < 0 || f.device < 0)
            Fail(node, "this fault needs chassis and device");
    }
    model_->faults.push_back(f);
}

void Parser::ApplyFaultsAndBuild(const pugi::xml_node& root) {
    for (const Fault& f : model_->faults) {
        if (f.type != FaultType::BadChecksum)
            continue;
        Chassis* c = model_->FindChassis(static_cast<uint16_t>(f.chassis));
        if (c == nullptr)
            throw ModelError{root.offset_debug(), "badChecksum fault: no chassis"};
        bool applied = false;
        for (Component& comp : c->components) {
            if (comp.device != f.device)
                continue;
            AreaSpec& spec = f.area == AreaKind::Chassis ? comp.chassisArea
                             : f.area == AreaKind::Board ? comp.boardArea
                                                         : comp.productArea;
            spec.badChecksum = applied = spec.present;
        }
        if (!applied)
            throw ModelError{root.offset_debug(), "badChecksum fault: no such area"};
    }
    for (const pugi::xml_node& cnode : root.children("chassis")) {
        Chassis* c =
            model_->FindChassis(static_cast<uint16_t>(Number(cnode, "icmb", 1, 0xFFFF, 0, true)));
        pugi::xml_node comp = cnode.child("component");
        for (Component& component : c->components) {
            std::string error;
            if (!BuildImage(component.eepromSize, component.chassisArea, component.boardArea,
                            component.productArea, &component.image, &error)) {
                Fail(comp, error);
            }
            comp = comp.next_sibling("component");
        }
    }
}

size_t LineOf(const std::string& text, ptrdiff_t offset) {
    if (offset < 0)
        return 1;
    const size_t end = std::min(text.size(), static_cast<size_t>(offset));
    return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + end, '\n'));
}

}  // namespace

bool IsOperationName(const std::string& name) {
    return std::any_of(std::begin(kOperationNames), std::end(kOperationNames),
                       [&](const char* n) { return name == n; });
}

bool ParseRackModel(const std::string& text, const std::string& source, RackModel* model,
                    std::string* error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
    if (!result) {
        *error = source + ":" + std::to_string(LineOf(text, result.offset)) +
                 ": XML syntax: " + result.description();
        return false;
    }
    RackModel parsed;
    try {
        Parser(&parsed).Parse(doc);
    } catch (const ModelError& e) {
        *error = source + ":" + std::to_string(LineOf(text, e.offset)) + ": " + e.what;
        return false;
    }
    *model = std::move(parsed);
    return true;
}

}  // namespace xrbipmb
