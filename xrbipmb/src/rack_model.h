// The simulated rack as the model file describes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fru_area.h"

namespace xrbipmb {

constexpr size_t kMaxChassis = 12;
// Far above what a test needs; every transaction looks through them.
constexpr size_t kMaxFaults = 1024;
constexpr size_t kSupplyPositions = 6;
constexpr size_t kSwitchPositions = 2;
constexpr size_t kMaxBladeSlots = 16;
constexpr size_t kDefaultEepromSize = 256;
constexpr size_t kSerialCharacters = 12;  // bytes 16..27 of a chassis entry, NUL at 28
constexpr size_t kMaxNameCharacters = 99;

struct VornaHealth {
    uint8_t temperature = 0, voltA = 0, voltB = 0, fuseA = 0, fuseB = 0;
    uint8_t netFuseA = 0, netFuseB = 0, netSlotType = 0;
};

struct PimboHealth {
    uint8_t temperature = 0, tempA = 0, tempB = 0, loadMode = 0;
    uint16_t redundancy = 0;
};

struct PowerSupply {
    bool present = false;
    uint8_t ctrlReg = 0;
    uint32_t outCur = 0, maxOutCur = 0, minOutCur = 0;  // 24-bit values
    uint16_t lineVolts = 0;
    uint8_t inTemp[3] = {0, 0, 0};  // current, threshold, fail
    uint8_t outTemp[3] = {0, 0, 0};
    uint8_t status = 0;  // bit 0 PSON, 1 ACOK, 2 Fail
    uint8_t fwMajor = 0, fwMinor = 0;
};

struct Switch {
    bool present = false;
    uint8_t type = 0;
    uint16_t status = 0;
};

struct Blade {
    uint8_t slot = 0;
    uint8_t manufacturer = 0;
    uint16_t productId = 0;
};

// A management processor's answer to Get Device ID.
struct ManagementProcessor {
    uint8_t device = 0;
    uint8_t deviceId = 0, deviceRevision = 0, fwMajor = 0, fwMinor = 0;
    uint8_t ipmiVersion = 0x51, support = 0;
    uint32_t manufacturerId = 0;
    uint16_t productId = 0;
};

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
};

}  // namespace xrbipmb
