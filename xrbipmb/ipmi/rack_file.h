// The rack file: the user's description of their rack for the IPMI library (format in
// docs/ipmi.md and xrbipmb-ipmi-rack(5)). Each chassis has a BMC reached over RMCP+; the
// file maps the component's positions (devices, supplies, switches, blades) and health
// bits to standard IPMI controllers, FRU devices and sensors.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bmc_link.h"
#include "record_values.h"

namespace xrbipmb {
namespace ipmi {

// A controller on the chassis's IPMB (0x20: the BMC itself) and one of its FRU devices;
// or, with a locator, the device ID string of the BMC's SDR repository record (a FRU or
// management controller device locator) that says where they are.
struct FruLocation {
    uint8_t controller = kBmcAddress;
    uint8_t fruDevice = 0;
    std::string locator;
};

// One sensor state bit (a discrete sensor's offset) or reading byte.
struct SensorSource {
    uint8_t controller = kBmcAddress;
    uint8_t sensor = 0;
    uint8_t offset = 0;     // bits: the state offset 0-14
    bool inverted = false;  // bits: the record's bit is set when the state is clear
};

struct SupplyMapping {
    bool empty = false;   // the rack file says the position holds no supply
    SensorSource sensor;  // a Power Supply sensor (type 0x08)
};

struct SwitchMapping {
    uint8_t type = 0;
};

// Health record fields the rack file maps: "record.field" (with ".N" of the position for
// supplies and switches) to one source per bit, or for measured values to one reading.
struct HealthMappings {
    std::map<std::string, std::map<int, SensorSource>> bits;
    std::map<std::string, SensorSource> values;
};

struct ChassisConfig {
    uint16_t key = 0;   // ICMB address: how the component names the chassis
    uint16_t kind = 0;  // product type of the position table
    uint16_t recordId = 0;
    uint8_t powerZone = 0;
    std::string name;
    FruLocation chassisFru;  // where the chassis's own serial number is read
    BmcSettings bmc;
    bool hasManagementProcessor = false;
    uint8_t managementProcessorDevice = 0;
    uint8_t managementProcessorController = kBmcAddress;
    std::string managementProcessorLocator;  // found in the SDR repository when set
    std::map<uint8_t, FruLocation> devices;  // device number to FRU device
    std::map<int, SupplyMapping> supplies;   // position 1-6
    std::map<int, SwitchMapping> switches;   // position 1-2
    HealthMappings health;
    bool bladesConfigured = false;
    size_t bladeSlots = 0;
    std::vector<Blade> blades;
};

struct RackConfig {
    std::string source;  // the file, for messages
    std::string name;
    bool outside = true;  // the server running the host is not in the rack
    uint16_t serverChassis = 0;
    uint8_t serverSlot = 0;
    std::vector<ChassisConfig> chassis;
    bool passwordInRackFile = false;

    const ChassisConfig* Find(uint16_t key) const;
};

// Where the rack file is: XRBIPMB_IPMI_RACK (ignored with raised privileges, read with
// secure_getenv), else kFixedRackPath.
extern const char* const kFixedRackPath;
std::string RackFilePath(bool* privileged);

// Reads and checks the rack file and the passwords it names. False with one line that
// names the file and, where it applies, the line and the problem.
bool LoadRackFile(const std::string& path, bool privileged, RackConfig* config, std::string* error);
// The same from text (tests); `folder` resolves a relative credentials file.
bool ParseRackText(const std::string& text, const std::string& source, const std::string& folder,
                   RackConfig* config, std::string* error);

// A file that holds passwords: refused unless a regular file owned by this user with no
// access for group or others (as ssh does for its keys).
bool ReadSecretFile(const std::string& path, std::string* text, std::string* error);

}  // namespace ipmi
}  // namespace xrbipmb
