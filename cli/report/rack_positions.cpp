/*
 * Turns one identified chassis into the ordered list of parts that the drawing and the tables
 * show, and puts each part's state, name, place and readings into words. EnclosureParts builds the
 * list from the chassis' kind; the text functions then take its entries one at a time. The entries
 * point into the chassis' own parts, so the chassis must outlive them and its parts must stay
 * unchanged meanwhile. The text is plain, not HTML, so a page has to escape it.
 */
#include "report/rack_positions.h"

#include <algorithm>

#include "shell/translation.h"
#include "vex/strings.h"

namespace {

// Takes a part that answered, so kNotReported cannot come from here; AddController sets it where
// there is no part.
PartState StateOf(const Part& part) {
    return part.HasFault() ? PartState::kFault : PartState::kSound;
}

// Keeps the order in which the chassis holds its parts; the numbering in AddListed rests on it.
std::vector<const Part*> PartsOf(const IdentifiedChassis& chassis, PartKind kind) {
    std::vector<const Part*> parts;
    for (const Part& part : chassis.parts)
        if (part.kind == kind)
            parts.push_back(&part);
    return parts;
}

// The reported parts of a kind that the answer lists without their bays, each with its
// place among them.
void AddListed(const IdentifiedChassis& chassis, PartKind kind, std::vector<ShownPart>& out) {
    const std::vector<const Part*> parts = PartsOf(chassis, kind);
    const int reported = static_cast<int>(parts.size());
    // Ordinals count from 1: three supplies become 1 of 3, 2 of 3 and 3 of 3. When none was
    // reported, no entry is added.
    for (int n = 0; n < reported; ++n)
        out.push_back({parts[n]->Id(), kind, parts[n], StateOf(*parts[n]), n + 1, reported});
}

// The one controller of the enclosure; not reported when its health query failed (the
// enclosure's kind says it has one).
void AddController(const IdentifiedChassis& chassis, PartKind kind, std::vector<ShownPart>& out) {
    const std::vector<const Part*> parts = PartsOf(chassis, kind);
    // Without a Part there is no Id to take, so the name of the kind serves as the id. Ordinal and
    // reported keep their default 0, since a controller is not counted.
    if (parts.empty())
        out.push_back({PartKindName(kind), kind, nullptr, PartState::kNotReported});
    else
        out.push_back({parts.front()->Id(), kind, parts.front(), StateOf(*parts.front())});
}

}  // namespace

// These words go into data-state attributes and stay the same in every language; the text for a
// reader comes from StateLabel.
const char* StateName(PartState state) {
    switch (state) {
        case PartState::kSound:
            return "sound";
        case PartState::kFault:
            return "fault";
        case PartState::kNotReported:
            return "not-reported";
    }
    return "";
}

std::string StateLabel(PartState state) {
    switch (state) {
        case PartState::kSound:
            return Tr("OK");
        case PartState::kFault:
            return Tr("FAULT");
        case PartState::kNotReported:
            return Tr("not reported");
    }
    return "";
}

// Keeps the two controllers apart, where PartName calls both just "controller".
std::string PartKindWords(PartKind kind) {
    switch (kind) {
        case PartKind::kManagementProcessor:
            return Tr("management processor");
        case PartKind::kBladeEnclosureController:
            return Tr("blade enclosure controller");
        case PartKind::kPowerSupplyController:
            return Tr("power supply controller");
        case PartKind::kPowerSupply:
            return Tr("power supply");
        case PartKind::kSwitch:
            return Tr("switch");
        case PartKind::kBlade:
            return Tr("blade");
        case PartKind::kEnclosureComponent:
            return Tr("enclosure component");
    }
    return "";
}

std::vector<ShownPart> EnclosureParts(const IdentifiedChassis& chassis) {
    std::vector<ShownPart> out;
    // Leaving here matters: further down, a missing controller is added on the strength of the
    // kind alone.
    if (!chassis.reported)
        return out;
    const std::string kind = chassis.Kind();
    // Only the chassis the server sits in has its management processor reported.
    for (const Part* processor : PartsOf(chassis, PartKind::kManagementProcessor))
        out.push_back({processor->Id(), processor->kind, processor, StateOf(*processor)});
    // The kind decides which controller is expected and which lists are looked for. A chassis of
    // another kind shows only its management processors and its components.
    if (kind == "bladeEnclosure") {
        AddController(chassis, PartKind::kBladeEnclosureController, out);
        AddListed(chassis, PartKind::kSwitch, out);
        AddListed(chassis, PartKind::kBlade, out);
    } else if (kind == "powerSupplyEnclosure") {
        AddController(chassis, PartKind::kPowerSupplyController, out);
        AddListed(chassis, PartKind::kPowerSupply, out);
    }
    for (const Part* component : PartsOf(chassis, PartKind::kEnclosureComponent))
        out.push_back({component->Id(), component->kind, component, StateOf(*component)});
    return out;
}

// Looks at reported parts only. A controller that did not answer is not among them, so it does not
// change the enclosure's state, though EnclosureParts lists it as not reported.
PartState EnclosureState(const IdentifiedChassis& chassis) {
    if (!chassis.reported)
        return PartState::kNotReported;
    const bool fault = std::any_of(chassis.parts.begin(), chassis.parts.end(),
                                   [](const Part& part) { return part.HasFault(); });
    return fault ? PartState::kFault : PartState::kSound;
}

std::string PartName(const ShownPart& shown) {
    switch (shown.kind) {
        case PartKind::kManagementProcessor:
            return Tr("management processor");
        case PartKind::kBladeEnclosureController:
        case PartKind::kPowerSupplyController:
            return Tr("controller");
        // A translation must keep both %d in this order, as the numbers are matched by position:
        // ordinal 3 and reported 4 give "supply 3 of 4 reported".
        case PartKind::kSwitch:
            return strprintf(Tr("switch %d of %d reported").c_str(), shown.ordinal, shown.reported);
        case PartKind::kBlade:
            return strprintf(Tr("blade %d of %d reported").c_str(), shown.ordinal, shown.reported);
        case PartKind::kPowerSupply:
            return strprintf(Tr("supply %d of %d reported").c_str(), shown.ordinal, shown.reported);
        case PartKind::kEnclosureComponent:
            // The null test has to come first, since FruUnreadable is called on the part. Readable
            // data may still lack a product name; then the general words stand in.
            if (shown.part == nullptr || shown.part->FruUnreadable())
                return Tr("component with unreadable FRU data");
            {
                const std::string product = shown.part->Get("EnclosureProductName");
                return product.empty() ? Tr("enclosure component") : product;
            }
    }
    return "";
}

std::string PartPlace(const ShownPart& shown) {
    if (shown.kind != PartKind::kEnclosureComponent || shown.part == nullptr)
        return "";
    const std::string device = shown.part->Get("EnclosureIndex");
    const std::string address = shown.part->Get("EnclosureI2CAddr");
    // Both values or nothing: one of them alone gives no place.
    if (device.empty() || address.empty())
        return "";
    return strprintf(Tr("device %s, I2C address %s").c_str(), device.c_str(), address.c_str());
}

std::string PartReadings(const ShownPart& shown) {
    if (shown.part == nullptr)
        return "";
    const Part& part = *shown.part;
    switch (shown.kind) {
        case PartKind::kPowerSupply:
            // The bytes C2 B7 are the middle dot in UTF-8. The blank after them also ends the hex
            // escape, which would otherwise take in a hex digit that followed.
            return strprintf(Tr("out %s \xC2\xB7 %s V \xC2\xB7 fw %s").c_str(),
                             part.Get("outCur").c_str(), part.Get("lineVolts").c_str(),
                             part.Get("fwRev").c_str());
        case PartKind::kSwitch:
            return part.Get("switchType");
        case PartKind::kBlade:
            return strprintf(Tr("product %s").c_str(), part.Get("productID").c_str());
        case PartKind::kEnclosureComponent:
            return PartPlace(shown);
        // The management processor and the controllers are not listed in numbers, so they need no
        // readings to tell them apart.
        default:
            return "";
    }
}

std::string ChassisSerial(const IdentifiedChassis& chassis) {
    std::string serial = chassis.Get("serialNumber");
    // For "KB7" and one blank, the last other character is at 2 and erasing starts at 3. An empty
    // or all-blank serial gives npos, and npos + 1 wraps to 0, so the whole string is cleared.
    serial.erase(serial.find_last_not_of(' ') + 1);
    return serial;
}

// The chassis number keeps apart equal ids of two enclosures, such as switch1 in chassis 1 and in
// chassis 2.
std::string PartAnchor(int chassis, const std::string& id) {
    return "part-" + std::to_string(chassis) + "-" + id;
}

std::string FaultWords(const Part& part) {
    std::string words;
    for (const StatusWord& status : part.status)
        if (status.fault)
            words += (words.empty() ? "" : " ") + status.word;
    return words;
}
