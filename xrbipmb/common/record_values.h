// The values the records carry, as either implementation of the library knows them:
// the simulator from its rack model, the IPMI library from the rack file and the BMCs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xrbipmb {

constexpr size_t kMaxChassis = 12;
constexpr size_t kSupplyPositions = 6;
constexpr size_t kSwitchPositions = 2;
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

// One chassis entry of the rack record.
struct RackEntry {
    uint16_t recordId = 0;
    uint16_t productId = 0;
    uint16_t icmbAddress = 0;
    bool serverChassis = false;  // the chassis this server sits in
    size_t components = 0, bladeSlots = 0, supplies = 0, switches = 0;
    std::string serial;  // at most kSerialCharacters
    bool serialZeroPadded = false;
    uint8_t fwMajor = 0, fwMinor = 0, powerZone = 0;
};

}  // namespace xrbipmb
