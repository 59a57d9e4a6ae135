#include "rack/identified_rack.h"

#include <algorithm>

#include "base/rack_status_words.h"
#include "vex/translate.h"
#include "vex/xmldef.h"

namespace {

// The status properties of a blade enclosure controller that hold its fuses' words.
const char* const kFuseGroups[] = {"fuseStatA", "fuseStatB", "netFuseStatA", "netFuseStatB"};

template <size_t N>
bool Listed(const char* const (&list)[N], const std::string& word) {
    return std::any_of(std::begin(list), std::end(list),
                       [&word](const char* entry) { return word == entry; });
}

std::string Find(const std::vector<Property>& properties, const std::string& name) {
    for (const Property& property : properties)
        if (property.name == name)
            return property.value;
    return "";
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while ((start = text.find_first_not_of(' ', start)) != std::string::npos) {
        const size_t end = text.find(' ', start);
        words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

// The index in an element's name made of `prefix` and at most `maxDigits` decimal digits
// ("rackChassis3"), or -1: a longer number is no index of the component's.
int IndexInName(const XmlObject& element, const std::string& prefix, size_t maxDigits) {
    const std::string name = element.GetAttributeValue(xmldef::name, "");
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() ||
        name.size() > prefix.size() + maxDigits ||
        name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
        return -1;
    return std::stoi(name.substr(prefix.size()));
}

// The chassis index from the structure's name ("rackChassis3"), or -1.
int ChassisIndex(const XmlObject& chassis) {
    return IndexInName(chassis, "rackChassis", 4);
}

int CountOf(const IdentifiedChassis& chassis, PartKind kind) {
    int count = 0;
    for (const Part& part : chassis.parts)
        count += part.kind == kind;
    return count;
}

// Adds a part and returns its position in the chassis' parts.
size_t AddPart(IdentifiedChassis& chassis, PartKind kind, bool numbered) {
    chassis.parts.push_back(Part{kind, numbered ? CountOf(chassis, kind) + 1 : 0, {}, {}});
    return chassis.parts.size() - 1;
}

void AddStatus(Part& part, const std::string& group, const std::string& word) {
    part.status.push_back({group, word, IsFault(part.kind, group, word)});
}

// The index of an enclosure component's structure ("Enclosure2"), or -1. The component
// holds at most 14 components per chassis: an index of more than two digits is not one.
int EnclosureIndex(const XmlObject& structure) {
    return IndexInName(structure, "Enclosure", 2);
}

// The component numbers the components of a chassis it holds FRU data for, from 0, and
// shows one only when both its chassis and its board area were read; a position that
// answered neither is not counted. A gap in the numbering before an index is therefore a
// component that is present but whose FRU data could not be read (one after the highest
// index shown cannot be told).
void AddUnreadableComponents(IdentifiedChassis& chassis, int index) {
    while (CountOf(chassis, PartKind::kEnclosureComponent) < index)
        AddStatus(chassis.parts[AddPart(chassis, PartKind::kEnclosureComponent, true)], kFruGroup,
                  kFruUnreadable);
}

// The chassis properties come in a fixed order: identity up to the ICMB address, then the
// management processor, the controller with its blades, and the supplies and switches,
// each opened by its first property and followed by its status words; the enclosure
// components are nested structures.
IdentifiedChassis BuildChassis(const XmlObject& element, int index) {
    IdentifiedChassis chassis;
    chassis.index = index;
    enum { kIdentity, kController, kSupply, kSwitch } state = kIdentity;
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t current = kNone, controller = kNone, processor = kNone;
    std::string bladeManufacturer;
    for (const XmlObject& child : element.GetObjects()) {
        if (child.GetTag() == xmldef::structure) {
            AddUnreadableComponents(chassis, EnclosureIndex(child));
            Part& component = chassis.parts[AddPart(chassis, PartKind::kEnclosureComponent, true)];
            // The caption is "Enclosure - " and the product name from the board area.
            static const std::string kCaptionPrefix = "Enclosure - ";
            const std::string caption = child.GetAttributeValue(xmldef::caption, "");
            component.properties.push_back(
                {"EnclosureProductName",
                 caption.compare(0, kCaptionPrefix.size(), kCaptionPrefix) == 0
                     ? caption.substr(kCaptionPrefix.size())
                     : caption});
            for (const XmlObject& property : child.GetObjects())
                component.properties.push_back({property.GetAttributeValue(xmldef::name, ""),
                                                property.GetAttributeValue(xmldef::value, "")});
            continue;
        }
        const std::string name = child.GetAttributeValue(xmldef::name, "");
        const std::string value = child.GetAttributeValue(xmldef::value, "");
        if (state == kIdentity) {
            chassis.properties.push_back({name, value});
            if (name == "chassisICMBAddr")
                state = kController;
            continue;
        }
        if (name.compare(0, 3, "Nrv") == 0) {
            if (processor == kNone)
                processor = AddPart(chassis, PartKind::kManagementProcessor, false);
            chassis.parts[processor].properties.push_back({name, value});
            continue;
        }
        if (name == "ctrlReg") {
            current = AddPart(chassis, PartKind::kPowerSupply, true);
            state = kSupply;
        } else if (name == "switchType") {
            current = AddPart(chassis, PartKind::kSwitch, true);
            state = kSwitch;
        } else if (name == "manufacturerID") {
            bladeManufacturer = value;
            continue;
        } else if (name == "productID") {
            chassis.parts[AddPart(chassis, PartKind::kBlade, true)].properties = {
                {"manufacturerID", bladeManufacturer}, {name, value}};
            continue;
        }
        if (state == kController) {
            if (controller == kNone)
                controller = AddPart(chassis,
                                     chassis.Kind() == "powerSupplyEnclosure"
                                         ? PartKind::kPowerSupplyController
                                         : PartKind::kBladeEnclosureController,
                                     false);
            current = controller;
        }
        if (current == kNone)
            continue;
        Part& part = chassis.parts[current];
        if (name == "bitBucket") {
            AddStatus(part, name, value);
            continue;
        }
        part.properties.push_back({name, value});
        if (part.kind == PartKind::kBladeEnclosureController &&
            (Listed(kFuseGroups, name) || name == "netSlotType"))
            for (const std::string& word : Words(value))
                AddStatus(part, name, word);
    }
    return chassis;
}

}  // namespace

const char* PartKindName(PartKind kind) {
    switch (kind) {
        case PartKind::kManagementProcessor:
            return "managementProcessor";
        case PartKind::kBladeEnclosureController:
            return "bladeEnclosureController";
        case PartKind::kPowerSupplyController:
            return "powerSupplyController";
        case PartKind::kPowerSupply:
            return "powerSupply";
        case PartKind::kSwitch:
            return "switch";
        case PartKind::kBlade:
            return "blade";
        case PartKind::kEnclosureComponent:
            return "enclosureComponent";
    }
    return "";
}

bool IsFault(PartKind kind, const std::string& group, const std::string& word) {
    switch (kind) {
        case PartKind::kBladeEnclosureController:
            return Listed(kFuseGroups, group) && Listed(rackstatus::fuseFailed, word);
        case PartKind::kPowerSupplyController:
            return Listed(rackstatus::redundancyFaults, word);
        case PartKind::kPowerSupply:
            return Listed(rackstatus::powerSupplyFaults, word);
        case PartKind::kSwitch:
            return Listed(rackstatus::switchFaults, word);
        case PartKind::kEnclosureComponent:
            return group == kFruGroup && word == kFruUnreadable;
        default:
            return false;
    }
}

std::string Part::Id() const {
    return PartKindName(kind) + (number > 0 ? std::to_string(number) : std::string());
}

std::string Part::Get(const std::string& name) const {
    return Find(properties, name);
}

bool Part::HasFault() const {
    return std::any_of(status.begin(), status.end(), [](const StatusWord& s) { return s.fault; });
}

bool Part::FruUnreadable() const {
    return kind == PartKind::kEnclosureComponent &&
           std::any_of(status.begin(), status.end(), [](const StatusWord& s) {
               return s.group == kFruGroup && s.word == kFruUnreadable;
           });
}

std::string IdentifiedChassis::Get(const std::string& name) const {
    return Find(properties, name);
}

std::string IdentifiedChassis::Kind() const {
    const std::string product = Get("productID");
    const long type = product.empty() ? -1 : std::strtol(product.c_str(), nullptr, 16);
    return type == 2 || type == 7 ? "bladeEnclosure" : type == 3 ? "powerSupplyEnclosure" : "other";
}

std::vector<Fault> IdentifiedRack::Faults() const {
    std::vector<Fault> faults;
    for (const IdentifiedChassis& c : chassis) {
        if (!c.reported)
            faults.push_back({c.index, "chassis", "report", "NotReported"});
        for (const Part& part : c.parts)
            for (const StatusWord& status : part.status)
                if (status.fault)
                    faults.push_back({c.index, part.Id(), status.group, status.word});
    }
    return faults;
}

bool IsRackDevice(const XmlObject& device) {
    return device.GetAttributeValue(xmldef::class_x) == "rack";
}

IdentifiedRack BuildIdentifiedRack(const XmlObject& device) {
    IdentifiedRack rack;
    rack.device = device.GetAttributeValue(xmldef::name, "");
    // A rack without a name of its own is described by the component's translated fallback
    // text (the component's catalogue has it, not vexhost's).
    static const std::string kFallback = "Rack Topology";
    const std::string description = device.GetAttributeValue(xmldef::description, "");
    rack.name = description == Translate(kFallback) ? "" : description;
    for (const XmlObject* element : device.FindObjects(xmldef::structure)) {
        const int index = ChassisIndex(*element);
        if (index < 0)
            continue;
        for (int gap = rack.chassis.empty() ? 0 : rack.chassis.back().index + 1; gap < index;
             ++gap) {
            IdentifiedChassis missing;
            missing.index = gap;
            missing.reported = false;
            rack.chassis.push_back(missing);
        }
        if (!rack.chassis.empty() && index <= rack.chassis.back().index)
            continue;  // out of order or repeated: the first one stands
        rack.chassis.push_back(BuildChassis(*element, index));
    }
    return rack;
}
