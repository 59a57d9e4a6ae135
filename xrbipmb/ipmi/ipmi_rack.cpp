#include "ipmi_rack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "area_calls.h"
#include "ipmi_commands.h"
#include "ipmi_errors.h"
#include "positions.h"
#include "records.h"
#include "trace.h"

namespace xrbipmb {
namespace ipmi {

std::atomic<int> IpmiRack::fruCachingMode{2};

namespace {

constexpr int kFail = -1;
constexpr uint16_t kFirstDeviceAddress = 0xB0;  // device n at 0xAE + 2n
constexpr uint16_t kChassisBus = 0;
constexpr size_t kMaxRawRequest = 255;

// Power Supply sensor (type 0x08) states.
constexpr int kPresent = 0, kFailure = 1, kInputLost = 3, kInputLostOrOutOfRange = 4, kInactive = 7;
constexpr uint8_t kStatusPson = 1 << 0, kStatusAcOk = 1 << 1, kStatusFail = 1 << 2;

int DeviceOfAddress(uint16_t address) {
    if (address < kFirstDeviceAddress || address % 2 != 0 || address > 0xFE)
        return -1;
    return (address - 0xAE) / 2;
}

bool Has(uint16_t states, int bit) {
    return (states >> bit) & 1;
}

// The status bits the topology report names for each switch type (the others are
// never read).
std::vector<int> SwitchBits(uint8_t type) {
    if (type == 1)
        return {0, 1, 3, 4, 5, 6};
    return {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};
}

std::vector<int> FirstBits(int count) {
    std::vector<int> bits;
    for (int i = 0; i < count; ++i)
        bits.push_back(i);
    return bits;
}

}  // namespace

IpmiRack::IpmiRack(RackConfig config, EventLoop* loop) : config_(std::move(config)), loop_(loop) {}

IpmiRack::~IpmiRack() = default;  // each link closes its session

std::unique_ptr<IpmiRack> IpmiRack::Open(RackConfig config, EventLoop* loop) {
    std::unique_ptr<IpmiRack> rack(new IpmiRack(std::move(config), loop));
    std::vector<std::unique_ptr<Live>> opening;
    for (const ChassisConfig& c : rack->config_.chassis) {
        auto live = std::make_unique<Live>();
        live->config = &c;
        live->link = std::make_unique<BmcLink>(loop, c.bmc);
        live->link->BeginOpen();
        opening.push_back(std::move(live));
    }
    for (auto& live : opening) {
        std::string cause;
        if (!live->link->WaitOpen(&cause)) {
            Problem("%s: %s; the chassis is left out of the rack", live->config->bmc.name.c_str(),
                    cause.c_str());
            continue;
        }
        rack->live_.push_back(std::move(live));
    }
    if (rack->live_.empty()) {
        Problem("%s: no BMC of the rack answered", rack->config_.source.c_str());
        return nullptr;
    }
    // Each chassis's discovery waits on its own BMC only: they run side by side, so a
    // slow BMC costs its own time once. Where no thread can be had, they run in turn.
    std::vector<std::thread> discoveries;
    for (size_t i = 0; i < rack->live_.size(); ++i) {
        Live* live = rack->live_[i].get();
        live->entry.recordId = static_cast<uint16_t>(i + 1);
        IpmiRack* self = rack.get();
        try {
            discoveries.emplace_back([self, live] { self->DiscoverSafely(*live); });
        } catch (const std::system_error&) {
            self->DiscoverSafely(*live);
        }
    }
    for (std::thread& t : discoveries)
        t.join();
    for (auto& live : rack->live_)
        rack->entries_.push_back(live->entry);
    return rack;
}

void IpmiRack::Discover(Live& live) {
    const ChassisConfig& c = *live.config;
    RackEntry& e = live.entry;
    if (c.recordId != 0)
        e.recordId = c.recordId;  // else its position in the rack, from 1
    e.productId = c.kind;
    e.icmbAddress = c.key;
    e.serverChassis = !config_.outside && c.key == config_.serverChassis;
    ResolveLocators(live);
    e.components = live.devices.size();
    e.bladeSlots = c.bladeSlots;
    e.supplies = static_cast<size_t>(std::count_if(c.supplies.begin(), c.supplies.end(),
                                                   [](const auto& s) { return !s.second.empty; }));
    e.switches = c.switches.size();
    e.powerZone = c.powerZone;
    // The serial is exactly what the FRU field holds: padding with blanks would add
    // characters the serial-number rules count.
    e.serialZeroPadded = true;
    LinkRequester r(*live.link);
    std::vector<uint8_t> id;
    std::string cause;
    if (GetDeviceId(r, kBmcAddress, &id, &cause)) {
        e.fwMajor = id[2] & 0x7F;
        e.fwMinor = id[3];  // BCD: shown as two hex digits it reads as decimal
    } else {
        Failed(live, "Get Device ID", cause);
    }
    // The chassis's serial number: its chassis area, else its board or product area.
    std::vector<uint8_t> image;
    if (!ReadFruImage(r, c.chassisFru.controller, c.chassisFru.fruDevice, &image, &cause)) {
        Failed(live, "chassis FRU", cause);
        return;
    }
    if (!CommonHeaderValid(image)) {
        Failed(live, "chassis FRU",
               "the FRU image's common header is corrupt (version or checksum)");
        return;
    }
    const struct {
        AreaKind kind;
        size_t serialField;
    } sources[] = {{AreaKind::Chassis, 1}, {AreaKind::Board, 2}, {AreaKind::Product, 4}};
    for (const auto& source : sources) {
        AreaLocation where;
        std::vector<std::vector<uint8_t>> fields;
        if (!LocateInfoArea(image, source.kind, &where) ||
            !ParseAreaFields(image.data() + where.offset, where.length, source.kind, &fields) ||
            fields.size() <= source.serialField) {
            continue;
        }
        const std::vector<uint8_t>& field = fields[source.serialField];
        // Only 8-bit text is taken as it stands; other encodings are not a serial's form.
        if (field.size() < 2 || (field[0] >> 6) != 3)
            continue;
        std::string serial(field.begin() + 1, field.end());
        serial.resize(std::min(serial.size(), kSerialCharacters));
        e.serial = serial;
        break;
    }
}

void IpmiRack::DiscoverSafely(Live& live) {
    try {
        Discover(live);
    } catch (...) {
        // Out of memory, say: the chassis is reported with what its rack file says.
        Problem("%s: discovery failed", live.config->bmc.name.c_str());
    }
}

void IpmiRack::ResolveLocators(Live& live) {
    const ChassisConfig& c = *live.config;
    live.devices = c.devices;
    live.hasManagementProcessor = c.hasManagementProcessor;
    live.managementProcessorDevice = c.managementProcessorDevice;
    live.managementProcessorController = c.managementProcessorController;
    bool wanted = !c.managementProcessorLocator.empty();
    for (const auto& d : c.devices)
        wanted = wanted || !d.second.locator.empty();
    if (!wanted)
        return;
    LinkRequester r(*live.link);
    std::vector<std::vector<uint8_t>> records;
    std::string cause;
    if (!ReadSdrRepository(r, &records, &cause)) {
        Problem(
            "%s: the SDR repository cannot be read (%s): the devices the rack file finds "
            "there are left out",
            c.bmc.name.c_str(), cause.c_str());
        records.clear();
    }
    for (auto it = live.devices.begin(); it != live.devices.end();) {
        FruLocation& where = it->second;
        if (!where.locator.empty() &&
            !FindLocator(records, where.locator, false, &where.controller, &where.fruDevice)) {
            Problem("%s: device %u: no FRU or controller locator \"%s\" in the SDR repository",
                    c.bmc.name.c_str(), it->first, where.locator.c_str());
            it = live.devices.erase(it);
            continue;
        }
        ++it;
    }
    if (!c.managementProcessorLocator.empty()) {
        uint8_t fru = 0;
        if (!FindLocator(records, c.managementProcessorLocator, true,
                         &live.managementProcessorController, &fru)) {
            Problem("%s: no management controller locator \"%s\" in the SDR repository",
                    c.bmc.name.c_str(), c.managementProcessorLocator.c_str());
            live.hasManagementProcessor = false;
        }
    }
}

void IpmiRack::Failed(const Live& live, const char* operation, const std::string& cause) const {
    Trace("%s: %s: %s", live.config->bmc.name.c_str(), operation, cause.c_str());
}

IpmiRack::Live* IpmiRack::FindLive(uint16_t key) {
    for (auto& live : live_) {
        if (live->config->key == key)
            return live.get();
    }
    return nullptr;
}

bool IpmiRack::Resolve(int hops, const uint16_t* path, Target* target, const char* operation) {
    if (path == nullptr)
        return false;
    uint16_t chassis;
    if (hops == 1) {
        if (config_.outside) {
            Trace("%s: a one-hop route, but the rack file puts this server outside the rack",
                  operation);
            return false;
        }
        chassis = config_.serverChassis;
        target->address = path[0];
    } else if (hops == 3 && path[0] == kBmcAddress) {
        chassis = path[1];
        target->address = path[2];
    } else {
        Trace("%s: not a route of the rack (hops %d)", operation, hops);
        return false;
    }
    target->chassis = FindLive(chassis);
    if (target->chassis == nullptr) {
        Trace("%s: chassis 0x%04x is not in the rack or its BMC did not answer", operation,
              chassis);
        return false;
    }
    return true;
}

bool IpmiRack::ResolveController(int hops, const _RackAddress* address, Target* target,
                                 const char* operation) {
    return address != nullptr && Resolve(hops, address->path, target, operation) &&
           target->address == kBmcAddress;
}

const FruLocation* IpmiRack::DeviceOf(const Live& live, int device, const char* operation) {
    // -1: the address or I2C lookup found no position, so nothing is mapped to it.
    if (device < 0 || device > UINT8_MAX)
        return nullptr;
    const auto it = live.devices.find(static_cast<uint8_t>(device));
    if (it == live.devices.end()) {
        Trace("%s: %s: the rack file maps no FRU device to device %u",
              live.config->bmc.name.c_str(), operation, device);
        return nullptr;
    }
    return &it->second;
}

int IpmiRack::DeviceOfI2c(const Live& live, uint8_t i2c, const char* operation) {
    const int device = xrbipmb::DeviceAtI2c(live.config->kind, i2c);
    if (device < 0) {
        Trace("%s: %s: no position at I2C address 0x%02x for chassis kind %u",
              live.config->bmc.name.c_str(), operation, i2c, live.config->kind);
    }
    return device;
}

bool IpmiRack::Image(Live& live, uint8_t device, const FruLocation& where, bool fresh,
                     std::vector<uint8_t>* image) {
    const ImageKey key(live.config->key, device);
    if (!fresh && fruCachingMode != 0) {
        std::lock_guard<std::mutex> lock(images_);
        const auto it = cache_.find(key);
        if (it != cache_.end()) {
            *image = it->second;
            return true;
        }
    }
    LinkRequester r(*live.link);
    std::string cause;
    if (!ReadFruImage(r, where.controller, where.fruDevice, image, &cause)) {
        Failed(live, "FRU read", cause);
        return false;
    }
    if (!CommonHeaderValid(*image)) {
        // Its offsets cannot be trusted: no area of it is served, nor written to.
        char what[64];
        std::snprintf(what, sizeof(what), "FRU device %u of controller 0x%02X", where.fruDevice,
                      where.controller);
        Failed(live, what, "the FRU image's common header is corrupt (version or checksum)");
        return false;
    }
    std::lock_guard<std::mutex> lock(images_);
    cache_[key] = *image;
    return true;
}

bool IpmiRack::Store(Live& live, uint8_t device, const FruLocation& where,
                     const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    LinkRequester r(*live.link);
    std::string cause;
    const bool ok = WriteFruChanges(r, where.controller, where.fruDevice, before, after, &cause);
    std::lock_guard<std::mutex> lock(images_);
    if (ok) {
        cache_[ImageKey(live.config->key, device)] = after;
    } else {
        // What the device holds now is unknown: the next read asks it.
        cache_.erase(ImageKey(live.config->key, device));
        Failed(live, "FRU write", cause);
    }
    return ok;
}

int IpmiRack::GetData(int kind, uint16_t chassis, int selector, int count, void* out) {
    if (out == nullptr || count < 1)
        return kFail;
    if (kind == XRBIPMB_KIND_RACK)
        return WriteRackRecord(entries_, out, kRackRecordSize) ? 0 : kFail;
    const Live* live = FindLive(chassis);
    if (kind != XRBIPMB_KIND_SRAM || live == nullptr)
        return kFail;
    if (selector == XRBIPMB_SRAM_RACK_NAME)
        return WriteNameRecord(2, chassis, config_.name, out, kSramInfoSize) ? 0 : kFail;
    if (selector == XRBIPMB_SRAM_CHASSIS_NAME && !live->config->name.empty())
        return WriteNameRecord(3, chassis, live->config->name, out, kSramInfoSize) ? 0 : kFail;
    return kFail;
}

int IpmiRack::GetDataEx(char letter, uint16_t chassis, uint8_t device, int code, void* buffer) {
    AreaKind kind;
    Live* live = FindLive(chassis);
    if (buffer == nullptr || live == nullptr || !AreaOfLetter(letter, code, &kind))
        return kFail;
    const FruLocation* where = DeviceOf(*live, device, "ipmb_get_data_ex");
    std::vector<uint8_t> image;
    if (where == nullptr || !Image(*live, device, *where, false, &image))
        return kFail;
    const int i2c = I2cOfDevice(live->config->kind, device);
    const AreaSource source{letter, code, chassis, device, static_cast<uint8_t>(i2c < 0 ? 0 : i2c)};
    return WriteAreaBuffer(image, kind, source, buffer) ? 0 : kFail;
}

int IpmiRack::SetDataEx(char letter, uint16_t chassis, uint8_t device, int code,
                        const uint8_t* data) {
    AreaKind kind;
    Live* live = FindLive(chassis);
    if (data == nullptr || live == nullptr || !AreaOfLetter(letter, code, &kind) ||
        kind == AreaKind::MultiRecord || data[1] == 0) {
        return kFail;
    }
    const FruLocation* where = DeviceOf(*live, device, "ipmb_set_data");
    if (where == nullptr)
        return kFail;
    std::lock_guard<std::mutex> one(writes_);
    std::vector<uint8_t> image;
    if (!Image(*live, device, *where, true, &image))
        return kFail;
    std::vector<uint8_t> changed = image;
    const std::vector<uint8_t> area(data, data + data[1] * size_t{8});
    if (!ReplaceInfoArea(&changed, kind, area))
        return kFail;
    return Store(*live, device, *where, image, changed) ? 0 : kFail;
}

int IpmiRack::WhoAmI(uint16_t* chassis, uint8_t* slot) {
    if (chassis == nullptr || slot == nullptr)
        return kFail;
    *chassis = config_.outside ? 0 : config_.serverChassis;
    *slot = config_.outside ? 0 : config_.serverSlot;
    return 0;
}

int IpmiRack::RawRequest(void* response, uint16_t hops, const _RackAddress* address, uint8_t netFn,
                         uint8_t command, int requestLength, const void* request) {
    Target target;
    if (response == nullptr || address == nullptr || requestLength < 0 ||
        (requestLength > 0 && request == nullptr) ||
        !Resolve(hops, address->path, &target, "ipmb_xx_trans")) {
        return kFail;
    }
    const ChassisConfig& c = *target.chassis->config;
    uint8_t controller = kBmcAddress;
    if (target.address != kBmcAddress) {
        const int device = DeviceOfAddress(target.address);
        const Live& live = *target.chassis;
        if (live.hasManagementProcessor && device == live.managementProcessorDevice) {
            controller = live.managementProcessorController;
        } else if (device > 0 && live.devices.count(static_cast<uint8_t>(device)) != 0) {
            controller = live.devices.at(static_cast<uint8_t>(device)).controller;
        } else {
            Trace("%s: ipmb_xx_trans: the rack file maps no controller to bus address 0x%02x",
                  c.bmc.name.c_str(), target.address);
            return kFail;
        }
    }
    const size_t limit = controller == kBmcAddress ? kMaxRawRequest : kMaxIpmbRequestData;
    if (static_cast<size_t>(requestLength) > limit)
        return kFail;
    const uint8_t* bytes = static_cast<const uint8_t*>(request);
    const std::vector<uint8_t> data(bytes, bytes + requestLength);
    Response answer;
    std::string cause;
    if (!target.chassis->link->Request(controller, netFn, command, data, &answer, &cause)) {
        Failed(*target.chassis, "ipmb_xx_trans", cause);
        return kFail;
    }
    // A bridge that found nobody, or silence, is no controller's answer.
    const uint8_t cc = answer[0];
    if (cc == kCompletionTimeout || (controller != kBmcAddress && cc >= 0x81 && cc <= 0x83)) {
        Failed(*target.chassis, "ipmb_xx_trans", DescribeCompletion(cc, controller != kBmcAddress));
        return kFail;
    }
    return WriteRawResponse(static_cast<uint8_t>(target.address), netFn, command, answer.data(),
                            answer.size(), response, XRBIPMB_RECORD_BUFFER_SIZE);
}

bool IpmiRack::Bits(Live& live, const std::string& field, const std::vector<int>& needed,
                    uint32_t* value) {
    *value = 0;
    const auto mapped = live.config->health.bits.find(field);
    LinkRequester r(*live.link);
    for (const int bit : needed) {
        const SensorSource* source = nullptr;
        if (mapped != live.config->health.bits.end()) {
            const auto it = mapped->second.find(bit);
            if (it != mapped->second.end())
                source = &it->second;
        }
        if (source == nullptr) {
            // A bit nobody read is not sound: the whole record fails.
            Trace("%s: %s bit %d has no source in the rack file", live.config->bmc.name.c_str(),
                  field.c_str(), bit);
            return false;
        }
        SensorReading reading;
        std::string cause;
        if (!ReadSensor(r, source->controller, source->sensor, &reading, &cause)) {
            Failed(live, field.c_str(), cause);
            return false;
        }
        if (Has(reading.states, source->offset) != source->inverted)
            *value |= 1u << bit;
    }
    return true;
}

bool IpmiRack::Bits(Live& live, const std::string& field, int count, uint32_t* value) {
    return Bits(live, field, FirstBits(count), value);
}

uint8_t IpmiRack::Value(Live& live, const std::string& field) {
    const auto it = live.config->health.values.find(field);
    if (it == live.config->health.values.end())
        return 0;  // measured values without a source read 0 (docs/ipmi.md)
    LinkRequester r(*live.link);
    SensorReading reading;
    std::string cause;
    if (!ReadSensor(r, it->second.controller, it->second.sensor, &reading, &cause)) {
        Failed(live, field.c_str(), cause);
        return 0;
    }
    return reading.reading;
}

int IpmiRack::SwitchHealth(void* out, uint16_t hops, const _RackAddress* address,
                           uint8_t instance) {
    Target target;
    if (out == nullptr || !ResolveController(hops, address, &target, "get_switch_health"))
        return kFail;
    Live& live = *target.chassis;
    const auto it = live.config->switches.find(instance);
    if (it == live.config->switches.end())
        return kFail;
    Switch s;
    s.present = true;
    s.type = it->second.type;
    uint32_t status = 0;
    if (!Bits(live, "switch.status." + std::to_string(instance), SwitchBits(s.type), &status))
        return kFail;
    s.status = static_cast<uint16_t>(status);
    const RecordHeader h{
        {'S', 'H'}, instance, live.config->key, kBmcAddress, static_cast<uint8_t>(hops)};
    return WriteSwitchRecord(h, s, out, XRBIPMB_RECORD_BUFFER_SIZE) ? 0 : kFail;
}

int IpmiRack::QuonHealth(void* out, uint16_t hops, const _RackAddress* address, uint8_t instance) {
    Target target;
    if (out == nullptr || !ResolveController(hops, address, &target, "get_quon_health"))
        return kFail;
    Live& live = *target.chassis;
    const auto it = live.config->supplies.find(instance);
    if (it == live.config->supplies.end()) {
        Trace("%s: power supply %u has no source in the rack file", live.config->bmc.name.c_str(),
              instance);
        return kFail;
    }
    PowerSupply s;
    if (!it->second.empty) {
        LinkRequester r(*live.link);
        const SensorSource& source = it->second.sensor;
        SensorReading reading;
        std::string cause;
        if (!ReadSensor(r, source.controller, source.sensor, &reading, &cause)) {
            Failed(live, "get_quon_health", cause);
            return kFail;
        }
        s.present = Has(reading.states, kPresent);
        if (s.present) {
            s.ctrlReg = 1;
            if (!Has(reading.states, kInactive))
                s.status |= kStatusPson;
            if (!Has(reading.states, kInputLost) && !Has(reading.states, kInputLostOrOutOfRange))
                s.status |= kStatusAcOk;
            if (Has(reading.states, kFailure))
                s.status |= kStatusFail;
            const std::string n = "." + std::to_string(instance);
            s.outCur = Value(live, "quon.outCurrent" + n);
            s.lineVolts = Value(live, "quon.lineVolts" + n);
            s.inTemp[0] = Value(live, "quon.inTemp" + n);
            s.outTemp[0] = Value(live, "quon.outTemp" + n);
        }
    }
    const RecordHeader h{
        {'Q', 'H'}, instance, live.config->key, kBmcAddress, static_cast<uint8_t>(hops)};
    return WriteQuonRecord(h, s, out, XRBIPMB_RECORD_BUFFER_SIZE) ? 0 : kFail;
}

int IpmiRack::PimboHealth(void* out, uint16_t hops, const _RackAddress* address) {
    Target target;
    if (out == nullptr || !ResolveController(hops, address, &target, "get_pimbo_health"))
        return kFail;
    Live& live = *target.chassis;
    xrbipmb::PimboHealth p;
    uint32_t load = 0, redundancy = 0;
    if (!Bits(live, "pimbo.loadMode", 2, &load) || !Bits(live, "pimbo.redundancy", 10, &redundancy))
        return kFail;
    p.loadMode = static_cast<uint8_t>(load);
    p.redundancy = static_cast<uint16_t>(redundancy);
    p.temperature = Value(live, "pimbo.temperature");
    p.tempA = Value(live, "pimbo.tempA");
    p.tempB = Value(live, "pimbo.tempB");
    const RecordHeader h{{'P', 'H'}, 0, live.config->key, kBmcAddress, static_cast<uint8_t>(hops)};
    return WritePimboRecord(h, p, out, XRBIPMB_RECORD_BUFFER_SIZE) ? 0 : kFail;
}

int IpmiRack::VornaHealth(void* out, uint16_t hops, const _RackAddress* address) {
    Target target;
    if (out == nullptr || !ResolveController(hops, address, &target, "get_vorna_health"))
        return kFail;
    Live& live = *target.chassis;
    xrbipmb::VornaHealth v;
    uint32_t fuseA = 0, fuseB = 0, netA = 0, netB = 0, slot = 0;
    if (!Bits(live, "vorna.fuseA", 8, &fuseA) || !Bits(live, "vorna.fuseB", 8, &fuseB) ||
        !Bits(live, "vorna.netFuseA", 2, &netA) || !Bits(live, "vorna.netFuseB", 2, &netB) ||
        !Bits(live, "vorna.netSlotType", 2, &slot)) {
        return kFail;
    }
    v.fuseA = static_cast<uint8_t>(fuseA);
    v.fuseB = static_cast<uint8_t>(fuseB);
    v.netFuseA = static_cast<uint8_t>(netA);
    v.netFuseB = static_cast<uint8_t>(netB);
    v.netSlotType = static_cast<uint8_t>(slot);
    v.temperature = Value(live, "vorna.temperature");
    v.voltA = Value(live, "vorna.voltA");
    v.voltB = Value(live, "vorna.voltB");
    const RecordHeader h{{'V', 'H'}, 0, live.config->key, kBmcAddress, static_cast<uint8_t>(hops)};
    return WriteVornaRecord(h, v, out, XRBIPMB_RECORD_BUFFER_SIZE) ? 0 : kFail;
}

int IpmiRack::ChassisRecord(void* out, uint16_t hops, const _RackAddress* address) {
    Target target;
    if (out == nullptr || !ResolveController(hops, address, &target, "get_chassis"))
        return kFail;
    const ChassisConfig& c = *target.chassis->config;
    if (!c.bladesConfigured) {
        Trace("%s: get_chassis: the rack file gives no blade slots", c.bmc.name.c_str());
        return kFail;
    }
    const RecordHeader h{{'C', 'H'}, 0, c.key, kBmcAddress, static_cast<uint8_t>(hops)};
    return WriteChassisRecord(h, c.bladeSlots, c.blades, out, XRBIPMB_RECORD_BUFFER_SIZE) ? 0
                                                                                          : kFail;
}

int IpmiRack::RackRecord(void* out) {
    return out != nullptr && WriteRackRecord(entries_, out, kRackRecordSize) ? 0 : kFail;
}

int IpmiRack::IsServerEnclosure(uint16_t chassis) {
    const ChassisConfig* c = config_.Find(chassis);
    if (c == nullptr)
        return kFail;
    return c->kind == 2 || c->kind == 7 ? 1 : 0;
}

int IpmiRack::FruType(uint16_t hops, const uint16_t* path, int* type, uint8_t* size) {
    Target target;
    if (type == nullptr || size == nullptr || !Resolve(hops, path, &target, "get_fru_type"))
        return kFail;
    const int device = DeviceOfAddress(target.address);
    const FruLocation* where = DeviceOf(*target.chassis, device, "get_fru_type");
    if (where == nullptr)
        return kFail;
    LinkRequester r(*target.chassis->link);
    size_t bytes = 0;
    std::string cause;
    if (!FruSize(r, where->controller, where->fruDevice, &bytes, &cause)) {
        Failed(*target.chassis, "get_fru_type", cause);
        return kFail;
    }
    *type = 1;
    *size = static_cast<uint8_t>((bytes + 255) / 256);
    return 0;
}

int IpmiRack::ReadFruBytes(uint16_t hops, const uint16_t* path, int offset, int unit, int count,
                           uint8_t* buffer) {
    Target target;
    if (buffer == nullptr || offset < 0 || count <= 0 || (unit != 1 && unit != 8) ||
        static_cast<size_t>(offset) + static_cast<size_t>(count) > kMaxFruBytes ||
        !Resolve(hops, path, &target, "read_fru_data")) {
        return kFail;
    }
    const int device = DeviceOfAddress(target.address);
    const FruLocation* where = DeviceOf(*target.chassis, device, "read_fru_data");
    if (where == nullptr)
        return kFail;
    LinkRequester r(*target.chassis->link);
    std::vector<uint8_t> bytes;
    std::string cause;
    if (!ReadFru(r, where->controller, where->fruDevice, static_cast<size_t>(offset),
                 static_cast<size_t>(count), &bytes, &cause)) {
        Failed(*target.chassis, "read_fru_data", cause);
        return kFail;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    return count;
}

int IpmiRack::WriteFruBytes(uint16_t hops, const uint16_t* path, int offset, int unit, int count,
                            const uint8_t* data) {
    Target target;
    if (data == nullptr || offset < 0 || count <= 0 || (unit != 1 && unit != 8) ||
        static_cast<size_t>(offset) + static_cast<size_t>(count) > kMaxFruBytes ||
        !Resolve(hops, path, &target, "write_fru_data")) {
        return kFail;
    }
    const int device = DeviceOfAddress(target.address);
    const FruLocation* where = DeviceOf(*target.chassis, device, "write_fru_data");
    if (where == nullptr)
        return kFail;
    std::lock_guard<std::mutex> one(writes_);
    LinkRequester r(*target.chassis->link);
    std::string cause;
    const bool ok = WriteFru(r, where->controller, where->fruDevice, static_cast<size_t>(offset),
                             std::vector<uint8_t>(data, data + count), &cause);
    {
        std::lock_guard<std::mutex> lock(images_);
        cache_.erase(ImageKey(target.chassis->config->key, static_cast<uint8_t>(device)));
    }
    if (!ok) {
        Failed(*target.chassis, "write_fru_data", cause);
        return kFail;
    }
    return count;
}

int IpmiRack::GetArea(int hops, const uint16_t* path, uint8_t i2c, int area, int selector,
                      uint8_t* summary, uint8_t* bytes) {
    Target target;
    AreaKind kind;
    if (!AreaOfSelector(area, selector, &kind) || !Resolve(hops, path, &target, "get_area") ||
        (target.address != kBmcAddress && target.address != kChassisBus)) {
        return kFail;
    }
    const int device = DeviceOfI2c(*target.chassis, i2c, "get_area");
    const FruLocation* where = DeviceOf(*target.chassis, device, "get_area");
    std::vector<uint8_t> image;
    if (where == nullptr ||
        !Image(*target.chassis, static_cast<uint8_t>(device), *where, false, &image)) {
        return kFail;
    }
    return WriteAreaSummary(image, kind, summary, bytes) ? 0 : kFail;
}

int IpmiRack::ModArea(int hops, const uint16_t* path, uint8_t i2c, int area, int selector,
                      uint8_t* summary, uint8_t fieldIndex, const uint8_t* field) {
    Target target;
    AreaKind kind;
    if (field == nullptr || !AreaOfSelector(area, selector, &kind) ||
        !Resolve(hops, path, &target, "mod_area") ||
        (target.address != kBmcAddress && target.address != kChassisBus)) {
        return kFail;
    }
    const int device = DeviceOfI2c(*target.chassis, i2c, "mod_area");
    const FruLocation* where = DeviceOf(*target.chassis, device, "mod_area");
    if (where == nullptr)
        return kFail;
    std::lock_guard<std::mutex> one(writes_);
    std::vector<uint8_t> image;
    if (!Image(*target.chassis, static_cast<uint8_t>(device), *where, true, &image))
        return kFail;
    std::vector<uint8_t> changed = image;
    if (!ModifyAreaField(&changed, kind, fieldIndex, field)) {
        Trace("%s: mod_area: the new field does not fit the FRU image",
              target.chassis->config->bmc.name.c_str());
        return kFail;
    }
    if (!Store(*target.chassis, static_cast<uint8_t>(device), *where, image, changed))
        return kFail;
    if (summary != nullptr)
        WriteAreaSummary(changed, kind, summary, nullptr);
    return 0;
}

int IpmiRack::SetArea(int hops, const uint16_t* path, uint8_t i2c, int area, int selector,
                      const uint8_t* data, int length) {
    Target target;
    AreaKind kind;
    if (data == nullptr || length < 8 || length % 8 != 0 || data[1] * 8 != length ||
        !AreaOfSelector(area, selector, &kind) || !Resolve(hops, path, &target, "set_area") ||
        (target.address != kBmcAddress && target.address != kChassisBus)) {
        return kFail;
    }
    const int device = DeviceOfI2c(*target.chassis, i2c, "set_area");
    const FruLocation* where = DeviceOf(*target.chassis, device, "set_area");
    if (where == nullptr)
        return kFail;
    std::lock_guard<std::mutex> one(writes_);
    std::vector<uint8_t> image;
    if (!Image(*target.chassis, static_cast<uint8_t>(device), *where, true, &image))
        return kFail;
    std::vector<uint8_t> changed = image;
    if (!ReplaceInfoArea(&changed, kind, std::vector<uint8_t>(data, data + length)))
        return kFail;
    return Store(*target.chassis, static_cast<uint8_t>(device), *where, image, changed) ? 0 : kFail;
}

}  // namespace ipmi
}  // namespace xrbipmb
