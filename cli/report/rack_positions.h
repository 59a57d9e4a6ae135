// The parts of an enclosure as the report draws and lists them, and what it may say of
// where each one sits. The identification lists an enclosure's supplies, switches and
// blades one after another without their bays, and leaves out a bay that is empty or whose
// query failed alike: such a part is "supply 3 of 4 reported", told apart on site by its
// readings, never "bay 3", and no bay is ever drawn as empty. Only an enclosure component
// carries its place (its device number and I2C address from the FRU cache).
#pragma once

#include <string>
#include <vector>

#include "rack/identified_rack.h"

enum class PartState { kSound, kFault, kNotReported };

struct ShownPart {
    std::string id;  // the part's Id as in the JSON ("powerSupply2"): report order, not a bay
    PartKind kind;
    const Part* part;  // null for a controller that did not answer
    PartState state;
    int ordinal = 0;   // n of "n of m reported" for supplies, switches and blades; else 0
    int reported = 0;  // m: the parts of that kind the enclosure reported
};

// "sound", "fault", "not-reported": the data-state of the drawing and tables.
const char* StateName(PartState state);
// What a reader sees, translated: "OK", "FAULT", "not reported".
std::string StateLabel(PartState state);

// The kind in words for a reader, "power supply" for powerSupply (its name split at each
// capital), translated: the tables' column can wrap it between words.
std::string PartKindWords(PartKind kind);

// The management processor, the controller, the switches, blades and supplies it reported,
// then its enclosure components; nothing for a chassis that was not reported.
std::vector<ShownPart> EnclosureParts(const IdentifiedChassis& chassis);

// kNotReported for a chassis that was not reported, kFault when one of its parts reports
// a fault, else kSound.
PartState EnclosureState(const IdentifiedChassis& chassis);

// How the page names the part: "supply 3 of 4 reported", "controller", the product name of
// an enclosure component. Translated; holds text from the rack.
std::string PartName(const ShownPart& shown);
// Where the answer places the part: "device 0x0b, I2C address 0x28" for an enclosure
// component that carries them, else "".
std::string PartPlace(const ShownPart& shown);
// The few readings that tell a part from its siblings on site, for the drawing: a supply's
// output current, line voltage and firmware ("out 400 · 230 V · fw 1.12"), a switch's
// type, a blade's product ID, an enclosure component's place.
std::string PartReadings(const ShownPart& shown);

// The chassis' serial number without the blanks that pad it to its 16 characters.
std::string ChassisSerial(const IdentifiedChassis& chassis);

// "part-1-switch1": the id of the part's row in the page's parts table, which the drawing
// and the summary link to.
std::string PartAnchor(int chassis, const std::string& id);

// The fault words of the part, space separated ("" when it has none).
std::string FaultWords(const Part& part);
