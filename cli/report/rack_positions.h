// The positions of an enclosure as the report draws and lists them, and the state of each.
// The identification names the parts an enclosure reported, in report order, but not the
// bays that are empty: the bays of a kind are therefore its reported parts in that order,
// followed by as many empty positions as the kind has bays left.
#pragma once

#include <string>
#include <vector>

#include "rack/identified_rack.h"

// Bays of each kind in an enclosure; a blade enclosure that reports more blades gets more.
inline constexpr int kSwitchBays = 2;
inline constexpr int kPowerSupplyBays = 6;
inline constexpr int kBladeBays = 8;

enum class PositionState { kSound, kFault, kAbsent, kNotReported };

struct Position {
    std::string id;  // the part's Id, or the Id a part in that bay would have
    PartKind kind;
    const Part* part;  // null for an empty position or a controller that did not answer
    PositionState state;
};

// "sound", "fault", "absent", "not-reported": the data-state of the drawing and tables.
const char* StateName(PositionState state);
// What a reader sees: "OK", "FAULT", "empty", "not reported".
const char* StateLabel(PositionState state);

// The kind in words for a reader, "power supply" for powerSupply (its name split at each
// capital): the tables' column can wrap it between words.
std::string PartKindWords(PartKind kind);

// The bays of the chassis (controller, management processor, switches, blades, supplies),
// then its enclosure components; nothing for a chassis that was not reported.
std::vector<Position> EnclosurePositions(const ChassisModel& chassis);

// kNotReported for a chassis that was not reported, kFault when one of its parts reports
// a fault, else kSound.
PositionState EnclosureState(const ChassisModel& chassis);

// "part-1-switch1": the id of the position's row in the page's parts table, which the
// drawing links to.
std::string PositionAnchor(int chassis, const std::string& id);

// The fault words of the part, space separated ("" when it has none).
std::string FaultWords(const Part& part);
