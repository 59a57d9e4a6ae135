// The simulated rack as the model file describes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fru_area.h"
#include "record_values.h"

namespace xrbipmb {

// Far above what a test needs; every transaction looks through them.
constexpr size_t kMaxFaults = 1024;
constexpr size_t kMaxBladeSlots = 16;
constexpr size_t kDefaultEepromSize = 256;

// One FRU EEPROM position of a chassis.
struct Component {
    uint8_t device = 0;
    uint8_t i2cAddress = 0;
    size_t eepromSize = kDefaultEepromSize;
    AreaSpec chassisArea, boardArea, productArea;
    std::vector<uint8_t> image;  // built by the parser
};

struct Chassis {
    uint16_t recordId = 0;
    uint16_t productId = 0;
    uint16_t icmbAddress = 0;
    std::string serial;
    bool serialZeroPadded = false;
    uint8_t fwMajor = 0, fwMinor = 0, powerZone = 0;
    std::string name;
    bool hasVorna = false, hasPimbo = false;
    VornaHealth vorna;
    PimboHealth pimbo;
    PowerSupply supplies[kSupplyPositions];
    Switch switches[kSwitchPositions];
    size_t bladeSlots = 0;
    std::vector<Blade> blades;
    std::vector<ManagementProcessor> processors;
    std::vector<Component> components;

    bool IsBladeEnclosure() const { return productId == 2 || productId == 7; }
    bool IsPowerEnclosure() const { return productId == 3; }
};

enum class FaultType {
    StartFailure,           // start_dispatch_client refuses to start
    Operation,              // one operation fails (optionally for a chassis/device/instance)
    UnreadableArea,         // an FRU area of one component cannot be read
    BadChecksum,            // an FRU area is built with a wrong checksum (applied at parse)
    NoManagementProcessor,  // Get Device ID to a management processor goes unanswered
    BusDies,                // the dispatch client stops itself after N transactions
};

struct Fault {
    FaultType type = FaultType::Operation;
    std::string operation;
    int chassis = -1;   // ICMB address, -1 any
    int device = -1;    // device number, -1 any
    int instance = -1;  // power supply or switch, -1 any
    AreaKind area = AreaKind::Board;
    long after = 0;
};

struct RackModel {
    std::string name;
    uint16_t serverChassis = 0;
    uint8_t serverSlot = 0;
    int busKbps = 0;  // 0: no bus timing
    std::vector<Chassis> chassis;
    std::vector<Fault> faults;

    const Chassis* FindChassis(uint16_t icmbAddress) const;
    Chassis* FindChassis(uint16_t icmbAddress);
    bool HasFault(FaultType type) const;
    const Fault* FindFault(FaultType type) const;
    // The chassis entries of the rack record, in the model's order.
    std::vector<RackEntry> RackEntries() const;
};

}  // namespace xrbipmb
