// The rack as vexhost presents it: built once from the rack device's identification
// element, then shown as text, written as JSON or as metrics (and by any later view of the
// rack). What counts as a fault is decided here, by IsFault, from the component's own words
// and fault lists (base/rack_status_words.h), and nowhere else.
#pragma once

#include <string>
#include <vector>

#include "vex/xml_object.h"

enum class PartKind {
    kManagementProcessor,       // this server's, in the chassis it sits in
    kBladeEnclosureController,  // of a blade enclosure
    kPowerSupplyController,     // of a power supply enclosure
    kPowerSupply,
    kSwitch,
    kBlade,
    // A component whose FRU data was read, or one that is present but whose chassis or
    // board area could not be read (FruUnreadable).
    kEnclosureComponent,
};

// "managementProcessor", "bladeEnclosureController", ... (the names of docs/json.md).
const char* PartKindName(PartKind kind);

struct Property {
    std::string name;
    std::string value;
};

struct StatusWord {
    std::string group;  // the property the word came from: "bitBucket", "fuseStatA", ...
    std::string word;
    bool fault;
};

// The status word of an enclosure component whose FRU data could not be read, in its group.
inline constexpr const char* kFruGroup = "fru";
inline constexpr const char* kFruUnreadable = "FruUnreadable";

struct Part {
    PartKind kind;
    // From 1 in report order among the chassis' parts of its kind (empty positions are not
    // reported, so this is not a bay number); 0 for the one controller and processor. An
    // enclosure component's number is its structure's index plus one ("Enclosure2" is
    // enclosureComponent3): the component counts the unreadable ones too.
    int number = 0;
    std::vector<Property> properties;
    std::vector<StatusWord> status;

    // "powerSupply2", "switch1", "bladeEnclosureController": unique within its chassis.
    std::string Id() const;
    // The property's value, or "" when the part has none.
    std::string Get(const std::string& name) const;
    bool HasFault() const;
    // An enclosure component that is present but whose FRU data could not be read: it has
    // no properties, only the FruUnreadable word.
    bool FruUnreadable() const;
};

struct IdentifiedChassis {
    int index = 0;
    // False for a chassis the report left out (its management processor did not answer):
    // a gap in the numbering. Such a chassis has no properties and no parts.
    bool reported = true;
    std::vector<Property> properties;  // identity: chassisType ... chassisICMBAddr
    std::vector<Part> parts;

    std::string Get(const std::string& name) const;
    // "bladeEnclosure", "powerSupplyEnclosure" or "other", from the product type.
    std::string Kind() const;
};

struct Fault {
    int chassis;
    std::string part;   // a part's Id, or "chassis" for a chassis that was not reported
    std::string group;  // as in StatusWord; "report" for a chassis that was not reported
    std::string word;   // the status word; "NotReported" for a chassis that was not reported
};

struct IdentifiedRack {
    std::string device;                      // the device's name (rack0)
    std::string name;                        // the rack's name; "" when the rack has none
    std::vector<IdentifiedChassis> chassis;  // by index, gaps included as chassis not reported

    // Every fault of every chassis, in chassis and part order.
    std::vector<Fault> Faults() const;
};

// True for the device class whose identification carries a rack topology.
bool IsRackDevice(const XmlObject& device);

// vexhost's view of the rack device's identification element (not the simulator's rack model).
IdentifiedRack BuildIdentifiedRack(const XmlObject& device);

// The one classification: whether a status word of a part of that kind reports a fault.
// The words of each kind are listed in docs/json.md.
bool IsFault(PartKind kind, const std::string& group, const std::string& word);
