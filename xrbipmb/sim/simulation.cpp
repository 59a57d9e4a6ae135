/*
 * Plays the part of a rack's management bus, answering health, identity, FRU and SRAM operations
 * from an in-memory model. A routed operation first turns its hop path into a chassis and a bus
 * address, then applies the model's injected faults, books the simulated traffic on the
 * transaction's meter and writes the reply. FRU edits are made on a copy of the EEPROM image and
 * pass through Commit, which saves before it replaces. SRAM contents are held apart from the
 * images, in sram_, and are not handed to the store.
 */
#include "simulation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "area_calls.h"
#include "positions.h"
#include "records.h"

namespace xrbipmb {

namespace {

constexpr int kFail = -1;
constexpr uint16_t kControllerAddress = 0x20;
constexpr uint16_t kFirstDeviceAddress = 0xB0;  // device n at 0xAE + 2n
constexpr size_t kSramSize = 1024;
constexpr uint8_t kNetFnApp = 0x06;
constexpr uint8_t kCmdGetDeviceId = 0x01;
constexpr uint8_t kCompletionInvalidCommand = 0xC1;
constexpr size_t kDeviceIdData = 11;

// Gives the hop count, a colon and the hops in hex: path {0x20, 0x12, 0xB2} with 3 hops becomes
// "3:20.12.b2". At most three entries of the path are read, even if the caller's count is larger,
// though the text still shows that count. A hop needs at most a dot, four digits and the
// terminator, which fits the 8 bytes.
std::string RouteText(int hops, const uint16_t* path) {
    std::string text = std::to_string(hops) + ":";
    for (int i = 0; i < hops && i < 3; ++i) {
        char hop[8];
        std::snprintf(hop, sizeof(hop), "%s%x", i ? "." : "", path[i]);
        text += hop;
    }
    return text;
}

// Device number of a bus address, or -1 when it names no device.
int DeviceOfAddress(uint16_t address) {
    // Device addresses are even and start at 0xB0, so 0xB0 is device 1 and 0xB2 is device 2, while
    // the controller's 0x20 gives -1.
    if (address < kFirstDeviceAddress || address % 2 != 0)
        return -1;
    const int device = (address - 0xAE) / 2;
    // Device numbers are stored in one byte: address 0x2AC is device 255, and 0x2AE would be 256
    // and is refused.
    return device <= 0xFF ? device : -1;
}

}  // namespace

// The body has to work on model_, because the parameter has already been moved from. Images are
// loaded under the rack name, ICMB address and device number, the same keys Commit saves with, so
// the two must be changed together.
Simulation::Simulation(RackModel model, EepromStore store)
    : model_(std::move(model)), store_(std::move(store)) {
    for (Chassis& c : model_.chassis) {
        for (Component& comp : c.components) {
            store_.Load(model_.name, c.icmbAddress, comp.device, comp.eepromSize, &comp.image);
        }
    }
}

// Accepts two shapes of route. One hop addresses something inside the server's own chassis; three
// hops go through the controller at 0x20 to the chassis whose ICMB address is path[1], and path[2]
// is the address inside it. Any other shape fails. When this returns true, target->chassis is not
// null, and callers dereference it without a further check.
bool Simulation::Resolve(Transaction& t, int hops, const uint16_t* path, Target* target) {
    if (path == nullptr)
        return false;
    // Set before the route is judged, so a refused route is still described in the transaction.
    t.route = RouteText(hops, path);
    if (hops == 1) {
        target->chassis = model_.FindChassis(model_.serverChassis);
        target->address = path[0];
    } else if (hops == 3 && path[0] == kControllerAddress) {
        target->chassis = model_.FindChassis(path[1]);
        target->address = path[2];
        // Marked before the result of the chassis lookup is tested, so a request to an unknown
        // chassis counts as bridged too.
        t.meter.set_bridged(true);
    } else {
        target->chassis = nullptr;
    }
    return target->chassis != nullptr;
}

bool Simulation::ResolveController(Transaction& t, int hops, const _RackAddress* address,
                                   Target* target) {
    // The order matters: target->address is assigned only on the accepted routes, so it may be
    // compared only after Resolve has succeeded.
    return address != nullptr && Resolve(t, hops, address->path, target) &&
           target->address == kControllerAddress;
}

// Tells whether an injected fault makes this operation fail. A field of -1 in the fault matches
// anything, but a -1 passed by the caller means "not applicable" and matches only such an open
// field. For example, a fault for device 3 does not hit a call made with device -1, and a fault
// tied to a chassis does not hit a call without one.
bool Simulation::Faulted(const Transaction& t, const Chassis* chassis, int device,
                         int instance) const {
    for (const Fault& f : model_.faults) {
        if (f.type != FaultType::Operation || f.operation != t.operation)
            continue;
        if (f.chassis >= 0 && (chassis == nullptr || chassis->icmbAddress != f.chassis))
            continue;
        if (f.device >= 0 && device != f.device)
            continue;
        if (f.instance >= 0 && instance != f.instance)
            continue;
        return true;
    }
    return false;
}

// Chassis, device and area must all be equal here; -1 is not treated as a wildcard as it is in
// Faulted.
bool Simulation::Unreadable(const Chassis& chassis, uint8_t device, AreaKind kind) const {
    for (const Fault& f : model_.faults) {
        if (f.type == FaultType::UnreadableArea && f.chassis == chassis.icmbAddress &&
            f.device == device && f.area == kind) {
            return true;
        }
    }
    return false;
}

// Returns null both when no component has the device number and when a fault covers it, so callers
// treat the two alike as an unanswered request. An address that names no device gives -1, which no
// 8-bit device number can equal.
Component* Simulation::DeviceComponent(Transaction& t, const Target& target) {
    const int device = DeviceOfAddress(target.address);
    for (Component& c : target.chassis->components) {
        if (static_cast<int>(c.device) == device) {
            return Faulted(t, target.chassis, device, -1) ? nullptr : &c;
        }
    }
    return nullptr;
}

Component* Simulation::I2cComponent(Transaction& t, const Target& target, uint8_t i2c) {
    // FRU areas are served by the chassis controller (or the chassis bus itself).
    if (target.address != kControllerAddress && target.address != 0)
        return nullptr;
    // The device number depends on the product type as well as the I2C address, so the chassis
    // must be resolved first.
    const int device = DeviceAtI2c(target.chassis->productId, i2c);
    for (Component& c : target.chassis->components) {
        if (static_cast<int>(c.device) == device) {
            return Faulted(t, target.chassis, device, -1) ? nullptr : &c;
        }
    }
    return nullptr;
}

// The single place where a component's image is replaced after construction. Callers pass an
// edited copy, so a rejected edit or a failed save leaves the old image in use, and memory does
// not run ahead of the store.
bool Simulation::Commit(const Chassis& chassis, Component& component, std::vector<uint8_t> image) {
    // Saved first: a write that cannot be made durable fails and changes nothing.
    if (!store_.Save(model_.name, chassis.icmbAddress, component.device, image))
        return false;
    component.image = std::move(image);
    return true;
}

void Simulation::Summarize(const Component& component, AreaKind kind, uint8_t* summary) const {
    if (summary != nullptr)
        WriteAreaSummary(component.image, kind, summary, nullptr);
}

// No chassis, device or instance applies, so only a fault that leaves all three open can make this
// fail.
int Simulation::ChangeConfig(Transaction& t, int timeoutMs, int retries) {
    t.route = "cfg " + std::to_string(timeoutMs) + "," + std::to_string(retries);
    return Faulted(t, nullptr, -1, -1) ? kFail : 0;
}

int Simulation::GetData(Transaction& t, int kind, uint16_t chassis, int selector, int count,
                        void* out) {
    // The longest text is 46 characters, with 8 hex digits for the kind, 4 for the chassis and 11
    // for a negative selector, so 48 bytes hold it with its terminator.
    char route[48];
    std::snprintf(route, sizeof(route), "kind 0x%02x chassis 0x%04x sel %d", kind, chassis,
                  selector);
    t.route = route;
    if (out == nullptr || count < 1)
        return kFail;
    // The rack record covers the whole model, so chassis and selector play no part beyond the
    // route text, and the chassis is not looked up.
    if (kind == XRBIPMB_KIND_RACK) {
        if (Faulted(t, nullptr, -1, -1))
            return kFail;
        // Request bytes come first, then response bytes: a rack of two chassis answers with 4 + 32
        // * 2 = 68.
        t.meter.Exchange(4, 4 + 32 * model_.chassis.size());
        return WriteRackRecord(model_.RackEntries(), out, kRackRecordSize) ? 0 : kFail;
    }
    const Chassis* c = model_.FindChassis(chassis);
    if (kind != XRBIPMB_KIND_SRAM || c == nullptr || Faulted(t, c, -1, -1)) {
        t.meter.Unanswered(4);
        return kFail;
    }
    // Names come from the model, not from the bytes that ReadSram and WriteSram work on. An
    // unknown selector or an empty chassis name leaves the pointer null, and the request goes
    // unanswered.
    const std::string* name = nullptr;
    if (selector == XRBIPMB_SRAM_RACK_NAME)
        name = &model_.name;
    if (selector == XRBIPMB_SRAM_CHASSIS_NAME && !c->name.empty())
        name = &c->name;
    if (name == nullptr) {
        t.meter.Unanswered(4);
        return kFail;
    }
    t.meter.Exchange(4, name->size() + 1);
    return WriteNameRecord(static_cast<uint8_t>(selector), chassis, *name, out, kSramInfoSize)
               ? 0
               : kFail;
}

// Reads one FRU area, chosen by letter and code, of the component with the given device number.
// Bad arguments or an unknown chassis fail without any traffic, while a missing component, a fault
// or an absent area is metered as a request nobody answered.
int Simulation::GetDataEx(Transaction& t, char letter, uint16_t chassis, uint8_t device, int code,
                          void* buffer) {
    char route[48];
    std::snprintf(route, sizeof(route), "%c%d chassis 0x%04x device %u", letter, code, chassis,
                  device);
    t.route = route;
    AreaKind kind;
    Chassis* c = model_.FindChassis(chassis);
    if (buffer == nullptr || c == nullptr || !AreaOfLetter(letter, code, &kind))
        return kFail;
    auto comp = std::find_if(c->components.begin(), c->components.end(),
                             [&](const Component& x) { return x.device == device; });
    AreaLocation where;
    // The end check must stay first, since the later tests use the component's image.
    // LocateInfoArea comes last and fills in the length metered below.
    if (comp == c->components.end() || Faulted(t, c, device, -1) || Unreadable(*c, device, kind) ||
        !LocateInfoArea(comp->image, kind, &where)) {
        t.meter.Unanswered(4);
        return kFail;
    }
    WriteAreaBuffer(comp->image, kind, {letter, code, chassis, device, comp->i2cAddress}, buffer);
    t.meter.Exchange(4, where.length);
    return 0;
}

int Simulation::SetDataEx(Transaction& t, char letter, uint16_t chassis, uint8_t device, int code,
                          const uint8_t* data) {
    char route[48];
    std::snprintf(route, sizeof(route), "%c%d chassis 0x%04x device %u", letter, code, chassis,
                  device);
    t.route = route;
    AreaKind kind;
    Chassis* c = model_.FindChassis(chassis);
    // Byte 1 of an area holds its length in units of 8 bytes, so 0 would describe an empty area.
    // Multirecord areas cannot be replaced through this call.
    if (data == nullptr || c == nullptr || !AreaOfLetter(letter, code, &kind) ||
        kind == AreaKind::MultiRecord || data[1] == 0) {
        return kFail;
    }
    auto comp = std::find_if(c->components.begin(), c->components.end(),
                             [&](const Component& x) { return x.device == device; });
    if (comp == c->components.end() || Faulted(t, c, device, -1)) {
        t.meter.Unanswered(4);
        return kFail;
    }
    // No length is passed in, so the size comes from the data itself: a byte 1 of 5 means 40
    // bytes, all of which the caller must supply.
    const std::vector<uint8_t> area(data, data + data[1] * size_t{8});
    std::vector<uint8_t> image = comp->image;
    if (!ReplaceInfoArea(&image, kind, area))
        return kFail;
    // Metered before the save, so a write that the store then refuses has still used the bus.
    t.meter.Exchange(4 + area.size(), 0);
    return Commit(*c, *comp, std::move(image)) ? 0 : kFail;
}

int Simulation::WhoAmI(Transaction& t, uint16_t* chassis, uint8_t* slot) {
    if (chassis == nullptr || slot == nullptr || Faulted(t, nullptr, -1, -1))
        return kFail;
    t.meter.Exchange(0, 3);
    *chassis = model_.serverChassis;
    *slot = model_.serverSlot;
    return 0;
}

// Sends a raw request to a controller or management processor. The return value is kFail when
// nobody answers, otherwise whatever the response writer returns; a command that is not supported
// still gets a response, carrying a completion code.
int Simulation::RawRequest(Transaction& t, void* response, uint16_t hops,
                           const _RackAddress* address, uint8_t netFn, uint8_t command,
                           int requestLength, const void* request) {
    Target target;
    if (response == nullptr || requestLength < 0 || requestLength > int{kRequestData} ||
        (requestLength > 0 && request == nullptr) || address == nullptr ||
        !Resolve(t, hops, address->path, &target)) {
        return kFail;
    }
    const size_t requestBytes = static_cast<size_t>(requestLength);
    ManagementProcessor identity;
    const int device = DeviceOfAddress(target.address);
    bool answers = false;
    if (target.address == kControllerAddress) {
        // The chassis controller reports its own firmware and product type.
        identity.deviceId = 0x20;
        // Keeps the low seven bits, so 0x83 becomes 0x03; in an IPMI Get Device ID response the
        // top bit of this byte is the device availability flag, not part of the version.
        identity.fwMajor = target.chassis->fwMajor & 0x7F;
        identity.fwMinor = target.chassis->fwMinor;
        identity.productId = target.chassis->productId;
        answers = true;
    } else if (device > 0) {
        // The loop does not stop at a match, so with duplicate device numbers the last processor
        // supplies the identity.
        for (const ManagementProcessor& p : target.chassis->processors) {
            if (p.device == device) {
                identity = p;
                answers = true;
            }
        }
        // Runs after the search so that the fault can withdraw an answer already found. It sits in
        // the device branch and therefore does not silence the chassis controller.
        for (const Fault& f : model_.faults) {
            if (f.type == FaultType::NoManagementProcessor &&
                (f.chassis < 0 || f.chassis == target.chassis->icmbAddress) &&
                (f.device < 0 || f.device == device)) {
                answers = false;
            }
        }
    }
    // For the controller, device is -1 here, so an operation fault that names a device does not
    // affect it.
    if (!answers || Faulted(t, target.chassis, device, -1)) {
        t.meter.Unanswered(requestBytes);
        return kFail;
    }
    const uint8_t responder = static_cast<uint8_t>(target.address);
    // Both the function and the command must match; the same command number under another function
    // falls through to the invalid command reply.
    if (netFn == kNetFnApp && command == kCmdGetDeviceId) {
        t.meter.Exchange(requestBytes, kDeviceIdData);
        return WriteDeviceIdResponse(responder, netFn, command, identity, response,
                                     XRBIPMB_RECORD_BUFFER_SIZE);
    }
    t.meter.Exchange(requestBytes, 0);
    return WriteCompletionResponse(responder, netFn, command, kCompletionInvalidCommand, response,
                                   XRBIPMB_RECORD_BUFFER_SIZE);
}

int Simulation::SwitchHealth(Transaction& t, void* out, uint16_t hops, const _RackAddress* address,
                             uint8_t instance) {
    Target target;
    if (out == nullptr || !ResolveController(t, hops, address, &target))
        return kFail;
    const Chassis& c = *target.chassis;
    // Instances count from 1, so the range test has to come before the array is indexed with
    // instance - 1. An empty switch position does not answer, unlike an empty supply position in
    // QuonHealth.
    if (instance < 1 || instance > kSwitchPositions || !c.switches[instance - 1].present ||
        Faulted(t, &c, -1, instance)) {
        t.meter.Unanswered(2);
        return kFail;
    }
    t.meter.Exchange(2, XRBIPMB_SWITCH_PAYLOAD);
    const RecordHeader h{
        {'S', 'H'}, instance, c.icmbAddress, kControllerAddress, static_cast<uint8_t>(hops)};
    return WriteSwitchRecord(h, c.switches[instance - 1], out, XRBIPMB_RECORD_BUFFER_SIZE) ? 0
                                                                                           : kFail;
}

int Simulation::QuonHealth(Transaction& t, void* out, uint16_t hops, const _RackAddress* address,
                           uint8_t instance) {
    Target target;
    if (out == nullptr || !ResolveController(t, hops, address, &target))
        return kFail;
    const Chassis& c = *target.chassis;
    // A power enclosure answers even with every position empty; another chassis needs at least one
    // supply present, and then its empty positions answer as well.
    const bool hasSupplies =
        c.IsPowerEnclosure() || std::any_of(std::begin(c.supplies), std::end(c.supplies),
                                            [](const PowerSupply& s) { return s.present; });
    if (!hasSupplies || instance < 1 || instance > kSupplyPositions ||
        Faulted(t, &c, -1, instance)) {
        t.meter.Unanswered(2);
        return kFail;
    }
    // An empty position answers with control register 0.
    t.meter.Exchange(2, XRBIPMB_QUON_PAYLOAD);
    const RecordHeader h{
        {'Q', 'H'}, instance, c.icmbAddress, kControllerAddress, static_cast<uint8_t>(hops)};
    return WriteQuonRecord(h, c.supplies[instance - 1], out, XRBIPMB_RECORD_BUFFER_SIZE) ? 0
                                                                                         : kFail;
}

int Simulation::PimboHealth(Transaction& t, void* out, uint16_t hops, const _RackAddress* address) {
    Target target;
    if (out == nullptr || !ResolveController(t, hops, address, &target))
        return kFail;
    const Chassis& c = *target.chassis;
    // The record exists once per chassis, so there is no instance to check and the header carries
    // 0.
    if (!c.hasPimbo || Faulted(t, &c, -1, -1)) {
        t.meter.Unanswered(1);
        return kFail;
    }
    t.meter.Exchange(1, XRBIPMB_PIMBO_PAYLOAD);
    const RecordHeader h{
        {'P', 'H'}, 0, c.icmbAddress, kControllerAddress, static_cast<uint8_t>(hops)};
    return WritePimboRecord(h, c.pimbo, out, XRBIPMB_RECORD_BUFFER_SIZE) ? 0 : kFail;
}

int Simulation::VornaHealth(Transaction& t, void* out, uint16_t hops, const _RackAddress* address) {
    Target target;
    if (out == nullptr || !ResolveController(t, hops, address, &target))
        return kFail;
    const Chassis& c = *target.chassis;
    if (!c.hasVorna || Faulted(t, &c, -1, -1)) {
        t.meter.Unanswered(1);
        return kFail;
    }
    t.meter.Exchange(1, XRBIPMB_VORNA_PAYLOAD);
    const RecordHeader h{
        {'V', 'H'}, 0, c.icmbAddress, kControllerAddress, static_cast<uint8_t>(hops)};
    return WriteVornaRecord(h, c.vorna, out, XRBIPMB_RECORD_BUFFER_SIZE) ? 0 : kFail;
}

int Simulation::ChassisRecord(Transaction& t, void* out, uint16_t hops,
                              const _RackAddress* address) {
    Target target;
    if (out == nullptr || !ResolveController(t, hops, address, &target))
        return kFail;
    const Chassis& c = *target.chassis;
    if (Faulted(t, &c, -1, -1)) {
        t.meter.Unanswered(1);
        return kFail;
    }
    // The payload size depends on the number of blade slots, not on how many blades are listed.
    t.meter.Exchange(1, ChassisPayload(c.bladeSlots));
    const RecordHeader h{
        {'C', 'H'}, 0, c.icmbAddress, kControllerAddress, static_cast<uint8_t>(hops)};
    return WriteChassisRecord(h, c.bladeSlots, c.blades, out, XRBIPMB_RECORD_BUFFER_SIZE) ? 0
                                                                                          : kFail;
}

// Gives the same record as the rack kind of GetData, but faults are matched by the transaction's
// operation name, so the two can be made to fail independently.
int Simulation::RackRecord(Transaction& t, void* out) {
    if (out == nullptr || Faulted(t, nullptr, -1, -1))
        return kFail;
    t.meter.Exchange(4, 4 + 32 * model_.chassis.size());
    return WriteRackRecord(model_.RackEntries(), out, kRackRecordSize) ? 0 : kFail;
}

// Three results are possible: 1 for a blade enclosure, 0 for another known chassis, and kFail when
// the chassis is unknown or a fault applies. Callers must not treat the result as a plain boolean,
// because kFail is nonzero.
int Simulation::IsServerEnclosure(Transaction& t, uint16_t chassis) {
    char route[24];
    std::snprintf(route, sizeof(route), "chassis 0x%04x", chassis);
    t.route = route;
    const Chassis* c = model_.FindChassis(chassis);
    if (c == nullptr || Faulted(t, c, -1, -1))
        return kFail;
    return c->IsBladeEnclosure() ? 1 : 0;
}

int Simulation::FruType(Transaction& t, uint16_t hops, const uint16_t* path, int* type,
                        uint8_t* size) {
    Target target;
    if (!Resolve(t, hops, path, &target))
        return kFail;
    const Component* comp = DeviceComponent(t, target);
    if (comp == nullptr) {
        t.meter.Unanswered(1);
        return kFail;
    }
    t.meter.Exchange(1, 3);
    if (type != nullptr)
        *type = 1;
    // Reported in 256-byte blocks rounded up, so 256 bytes give 1 and 300 bytes give 2. Either
    // output may be null when the caller does not want it.
    if (size != nullptr)
        *size = static_cast<uint8_t>((comp->eepromSize + 255) / 256);
    return 0;
}

int Simulation::ReadFru(Transaction& t, uint16_t hops, const uint16_t* path, int offset, int unit,
                        int count, uint8_t* buffer) {
    Target target;
    if (buffer == nullptr || (unit != 1 && unit != 8) || offset < 0 || count < 1 ||
        !Resolve(t, hops, path, &target)) {
        return kFail;
    }
    const Component* comp = DeviceComponent(t, target);
    if (comp == nullptr) {
        t.meter.Unanswered(4);
        return kFail;
    }
    const size_t begin = static_cast<size_t>(offset);
    const size_t length = static_cast<size_t>(count);
    // Comparing with what remains after begin avoids an overflowing sum. With a 256-byte image and
    // offset 250, 6 bytes are accepted and 7 are refused; there are no partial reads.
    if (begin > comp->image.size() || length > comp->image.size() - begin)
        return kFail;
    std::memcpy(buffer, comp->image.data() + begin, length);
    t.meter.Exchange(4, length);
    return count;
}

// Overwrites bytes in place and returns the count written. The bytes go in as given: no area
// checksum or header offset is recomputed here, so the caller has to keep the contents consistent.
int Simulation::WriteFru(Transaction& t, uint16_t hops, const uint16_t* path, int offset, int unit,
                         int count, const uint8_t* data) {
    Target target;
    if (data == nullptr || (unit != 1 && unit != 8) || offset < 0 || count < 1 ||
        !Resolve(t, hops, path, &target)) {
        return kFail;
    }
    Component* comp = DeviceComponent(t, target);
    if (comp == nullptr) {
        t.meter.Unanswered(4);
        return kFail;
    }
    const size_t begin = static_cast<size_t>(offset);
    const size_t length = static_cast<size_t>(count);
    if (begin > comp->image.size() || length > comp->image.size() - begin)
        return kFail;
    std::vector<uint8_t> image = comp->image;
    std::memcpy(image.data() + begin, data, length);
    t.meter.Exchange(3 + length, 0);
    return Commit(*target.chassis, *comp, std::move(image)) ? count : kFail;
}

int Simulation::ReadSram(Transaction& t, int hops, const uint16_t* path, uint16_t offset, int count,
                         uint8_t* data) {
    Target target;
    // The count is known to be positive before it is converted to an unsigned type, and the
    // address is looked at only after Resolve succeeds. The sum may reach but not pass 1024:
    // offset 1020 allows 4 bytes, not 5.
    if (data == nullptr || count < 1 || !Resolve(t, hops, path, &target) ||
        target.address != kControllerAddress || Faulted(t, target.chassis, -1, -1) ||
        size_t{offset} + static_cast<size_t>(count) > kSramSize) {
        return kFail;
    }
    std::vector<uint8_t>& sram = sram_[target.chassis->icmbAddress];
    // Fills a still empty buffer with zeros and leaves a full-sized one alone, so bytes never
    // written read as 0 and earlier writes are kept.
    sram.resize(kSramSize, 0);
    std::memcpy(data, sram.data() + offset, static_cast<size_t>(count));
    t.meter.Exchange(3, static_cast<size_t>(count));
    return count;
}

// Shares the per-chassis buffer with ReadSram under the same limits. Nothing is saved, so the
// contents last no longer than this object.
int Simulation::WriteSram(Transaction& t, int hops, const uint16_t* path, uint16_t offset,
                          int count, const uint8_t* data) {
    Target target;
    if (data == nullptr || count < 1 || !Resolve(t, hops, path, &target) ||
        target.address != kControllerAddress || Faulted(t, target.chassis, -1, -1) ||
        size_t{offset} + static_cast<size_t>(count) > kSramSize) {
        return kFail;
    }
    std::vector<uint8_t>& sram = sram_[target.chassis->icmbAddress];
    sram.resize(kSramSize, 0);
    std::memcpy(sram.data() + offset, data, static_cast<size_t>(count));
    t.meter.Exchange(3 + static_cast<size_t>(count), 0);
    return count;
}

int Simulation::GetArea(Transaction& t, int hops, const uint16_t* path, uint8_t i2c, int area,
                        int selector, uint8_t* summary, uint8_t* bytes) {
    Target target;
    AreaKind kind;
    if (!AreaOfSelector(area, selector, &kind) || !Resolve(t, hops, path, &target))
        return kFail;
    const Component* comp = I2cComponent(t, target, i2c);
    AreaLocation where;
    // A missing component must be ruled out first, as the other two tests dereference it.
    if (comp == nullptr || Unreadable(*target.chassis, comp->device, kind) ||
        !LocateInfoArea(comp->image, kind, &where)) {
        t.meter.Unanswered(4);
        return kFail;
    }
    WriteAreaSummary(comp->image, kind, summary, bytes);
    t.meter.Exchange(4, kCommonHeaderSize + where.length);
    return 0;
}

// Changes one field of an area and reports the new summary. It starts by reading the area, which
// is why an unreadable area stops it, whereas SetArea replaces the area without reading it and
// does not ask.
int Simulation::ModArea(Transaction& t, int hops, const uint16_t* path, uint8_t i2c, int area,
                        int selector, uint8_t* summary, uint8_t fieldIndex, const uint8_t* field) {
    Target target;
    AreaKind kind;
    if (field == nullptr || !AreaOfSelector(area, selector, &kind) ||
        !Resolve(t, hops, path, &target)) {
        return kFail;
    }
    Component* comp = I2cComponent(t, target, i2c);
    if (comp == nullptr || Unreadable(*target.chassis, comp->device, kind)) {
        t.meter.Unanswered(4);
        return kFail;
    }
    std::vector<uint8_t> image = comp->image;
    AreaLocation old;
    // The old location is taken before the edit, since the read metered below concerns the area as
    // it was.
    if (!LocateInfoArea(image, kind, &old) || !ModifyAreaField(&image, kind, fieldIndex, field))
        return kFail;
    // Read the area, write back every byte from the area to the end of what moved.
    size_t changed = 0;
    // Finds one past the last differing byte: if that byte is at index 119, changed is 120. This
    // has to happen before Commit, which overwrites the old image, and indexing both images alike
    // requires the edited one to be no longer.
    for (size_t i = 0; i < image.size(); ++i) {
        if (image[i] != comp->image[i])
            changed = i + 1;
    }
    t.meter.Exchange(4, kCommonHeaderSize + old.length);
    t.meter.Exchange(4 + changed, 0);
    if (!Commit(*target.chassis, *comp, std::move(image)))
        return kFail;
    // Written only after a successful commit, so the summary describes the image now in use.
    Summarize(*comp, kind, summary);
    return 0;
}

int Simulation::SetArea(Transaction& t, int hops, const uint16_t* path, uint8_t i2c, int area,
                        int selector, const uint8_t* data, int length) {
    Target target;
    AreaKind kind;
    // The length test comes first so that data[1] lies within the given data. The area's own
    // length byte must agree with the argument: 40 bytes need a 5 there.
    if (data == nullptr || length < 8 || length % 8 != 0 || data[1] * 8 != length ||
        !AreaOfSelector(area, selector, &kind) || !Resolve(t, hops, path, &target)) {
        return kFail;
    }
    Component* comp = I2cComponent(t, target, i2c);
    if (comp == nullptr) {
        t.meter.Unanswered(4);
        return kFail;
    }
    std::vector<uint8_t> image = comp->image;
    // Works on the copy, so an area that cannot be placed leaves the component unchanged and no
    // traffic is metered.
    if (!ReplaceInfoArea(&image, kind, std::vector<uint8_t>(data, data + length)))
        return kFail;
    t.meter.Exchange(4 + static_cast<size_t>(length), 0);
    return Commit(*target.chassis, *comp, std::move(image)) ? 0 : kFail;
}

}  // namespace xrbipmb
