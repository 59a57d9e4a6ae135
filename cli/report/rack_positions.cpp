/*
 * Turns the parts a chassis reported into the ordered positions that the report shows, and gives
 * the texts and anchors that go with them. EnclosurePositions chooses the kinds by the enclosure's
 * Kind, and the helpers before it collect the parts of one kind and fill up with positions that
 * have no part. A Position points into chassis.parts, so the chassis must outlive the list and its
 * parts must not be added to or removed while the list is in use.
 */
#include "report/rack_positions.h"

#include <algorithm>
#include <cctype>

namespace {

PositionState StateOf(const Part& part) {
    return part.HasFault() ? PositionState::kFault : PositionState::kSound;
}

std::vector<const Part*> PartsOf(const ChassisModel& chassis, PartKind kind) {
    std::vector<const Part*> parts;
    for (const Part& part : chassis.parts)
        if (part.kind == kind)
            parts.push_back(&part);
    return parts;
}

// The reported parts of a numbered kind, then empty positions up to bays.
void AddBays(const ChassisModel& chassis, PartKind kind, int bays, std::vector<Position>& out) {
    const std::vector<const Part*> parts = PartsOf(chassis, kind);
    for (const Part* part : parts)
        out.push_back({part->Id(), kind, part, StateOf(*part)});
    // With 3 power supplies reported and 6 bays the loop starts at 4 and adds empty positions 4, 5
    // and 6. With 9 blades and 8 bays it starts at 10 and adds none, so no reported part is
    // dropped.
    for (int number = static_cast<int>(parts.size()) + 1; number <= bays; ++number)
        out.push_back(
            {PartKindName(kind) + std::to_string(number), kind, nullptr, PositionState::kAbsent});
}

// The one controller of the enclosure; not reported when its health query failed.
void AddController(const ChassisModel& chassis, PartKind kind, std::vector<Position>& out) {
    const std::vector<const Part*> parts = PartsOf(chassis, kind);
    if (parts.empty())
        out.push_back({PartKindName(kind), kind, nullptr, PositionState::kNotReported});
    else
        out.push_back({parts.front()->Id(), kind, parts.front(), StateOf(*parts.front())});
}

}  // namespace

const char* StateName(PositionState state) {
    switch (state) {
        case PositionState::kSound:
            return "sound";
        case PositionState::kFault:
            return "fault";
        case PositionState::kAbsent:
            return "absent";
        case PositionState::kNotReported:
            return "not-reported";
    }
    // Reached only by a value outside the enumeration. Without a default label a compiler can warn
    // when a new state has no case.
    return "";
}

const char* StateLabel(PositionState state) {
    switch (state) {
        case PositionState::kSound:
            return "OK";
        case PositionState::kFault:
            return "FAULT";
        case PositionState::kAbsent:
            return "empty";
        case PositionState::kNotReported:
            return "not reported";
    }
    return "";
}

std::string PartKindWords(PartKind kind) {
    std::string words;
    for (const char* c = PartKindName(kind); *c != '\0'; ++c) {
        // The casts are needed because isupper and tolower are undefined for negative char values.
        if (std::isupper(static_cast<unsigned char>(*c))) {
            words += ' ';
            words += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        } else {
            words += *c;
        }
    }
    return words;
}

std::vector<Position> EnclosurePositions(const ChassisModel& chassis) {
    std::vector<Position> out;
    if (!chassis.reported)
        return out;
    const std::string kind = chassis.Kind();
    // Only the chassis the server sits in has its management processor reported.
    for (const Part* processor : PartsOf(chassis, PartKind::kManagementProcessor))
        out.push_back({processor->Id(), processor->kind, processor, StateOf(*processor)});
    // A chassis of another kind gets no bays and no controller, only its management processors and
    // enclosure components.
    if (kind == "bladeEnclosure") {
        AddController(chassis, PartKind::kBladeEnclosureController, out);
        AddBays(chassis, PartKind::kSwitch, kSwitchBays, out);
        AddBays(chassis, PartKind::kBlade, kBladeBays, out);
    } else if (kind == "powerSupplyEnclosure") {
        AddController(chassis, PartKind::kPowerSupplyController, out);
        AddBays(chassis, PartKind::kPowerSupply, kPowerSupplyBays, out);
    }
    for (const Part* component : PartsOf(chassis, PartKind::kEnclosureComponent))
        out.push_back({component->Id(), component->kind, component, StateOf(*component)});
    return out;
}

PositionState EnclosureState(const ChassisModel& chassis) {
    // Must come first: any_of over an empty list is false, so a chassis without parts would
    // otherwise count as sound.
    if (!chassis.reported)
        return PositionState::kNotReported;
    const bool fault = std::any_of(chassis.parts.begin(), chassis.parts.end(),
                                   [](const Part& part) { return part.HasFault(); });
    return fault ? PositionState::kFault : PositionState::kSound;
}

// The chassis number keeps the ids unique in the page when two enclosures both have a switch1.
std::string PositionAnchor(int chassis, const std::string& id) {
    return "part-" + std::to_string(chassis) + "-" + id;
}

std::string FaultWords(const Part& part) {
    std::string words;
    for (const StatusWord& status : part.status)
        if (status.fault)
            words += (words.empty() ? "" : " ") + status.word;
    return words;
}
