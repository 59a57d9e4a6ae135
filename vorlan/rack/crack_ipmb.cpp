// CRackIpmb: lifetime, persistence, dispatcher, position, routes, raw requests,
// information queries and component keys.
#include "rack/crack_ipmb.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "persist/stream_ops.h"
#include "rack/rack_limits.h"
#include "vex/trace.h"

// Reaches the rack's components through the ipmbLib function table and keeps the rack record and
// per-chassis FRU areas it reads. RackNav_StartIpmbDispatcher has to succeed first: it loads the
// table, starts the dispatch client and fills rackInfo, which the route builder then uses to turn
// a chassis index and slave into hops for raw requests and information queries. The client belongs
// to the process, so navigators share a count of starts and the last one to stop ends it.
// Component keys are a separate text form of type, chassis and slot, and turning one into a route
// compares its chassis with the one SetMyKestolAdress stored.
std::atomic<bool> g_bDispatchStarted{false};

namespace {
// Registration builds a default navigator while the library is loading, so the default constructor
// must stay free of dispatcher calls.
ClassRegistrar<CRackIpmb> CRackIpmbClassRegistrar;

// The access library runs one dispatch client per process, which every navigator shares:
// only the last started navigator to go away stops it, so destroying a copy does not cut
// off the navigator it was copied from.
std::atomic<int> startedNavigators{0};

// Slot number - 1 to FRU EEPROM address on the chassis bus.
constexpr uint8_t kSlotI2cAddresses[19] = {0x0E, 0x02, 0x30, 0x3A, 0x14, 0x24, 0x16,
                                           0x26, 0x18, 0x28, 0x0E, 0x00, 0x12, 0x14,
                                           0x16, 0x18, 0x1A, 0x1C, 0x00};

constexpr uint16_t kChassisController = 0x20;

// Calls of the termination handler: the library calls it when its dispatch client ends,
// whether stopped or dying by itself.
std::atomic<unsigned> dispatchEndings{0};
}  // namespace

// Leaves the dispatcher stopped; queries are refused until RackNav_StartIpmbDispatcher succeeds.
CRackIpmb::CRackIpmb()
    : rackInfo{},
      dispatchStarted(false),
      savedFruCacheMode(2),
      myChassisAddress(0),
      mySlot(0),
      fruCache{},
      lastKeyType(255) {}

// The copy does not inherit the source's started state: it starts for itself, so that it holds its
// own place in startedNavigators and its destructor gives back exactly that one.
CRackIpmb::CRackIpmb(const CRackIpmb& other)
    : Persistent(other),
      rackInfo(other.rackInfo),
      dispatchStarted(false),
      savedFruCacheMode(2),
      myChassisAddress(other.myChassisAddress),
      mySlot(other.mySlot),
      lastKeyType(other.lastKeyType) {
    // Must come before the start below, which reads FRU areas only for chassis whose
    // componentCount is still 0; copied areas are thus kept instead of being read again.
    std::memcpy(fruCache, other.fruCache, sizeof(fruCache));
    if (RackNav_StartIpmbDispatcher() == RACKNAV_SUCCESS) {
        dispatchStarted = true;
        RackNav_Set_Cached_FRU(0);
    }
}

CRackIpmb::~CRackIpmb() {
    StopDispatcher();
}

// Does nothing on a navigator that never started or has already stopped, so the destructor and
// ReadAndWrite can call it freely and the shared count drops once per start.
void CRackIpmb::StopDispatcher() {
    if (!dispatchStarted)
        return;
    RackNav_Set_Cached_FRU(savedFruCacheMode);
    dispatchStarted = false;
    // fetch_sub gives the count before the subtraction, so 1 means this was the last started
    // navigator. With two started, the first to stop sees 2 and leaves the client running.
    if (startedNavigators.fetch_sub(1) == 1)
        ipmbLib.stop_dispatch_client();
}

void CRackIpmb::CopyFromPointer(const Persistent* other) {
    const CRackIpmb* source = dynamic_cast<const CRackIpmb*>(other);
    // Null, an object of another class, a derived object and this object itself all leave the
    // navigator unchanged. The self check matters because the source must still be alive after
    // this object is destroyed.
    if (source == nullptr || source == this || typeid(*source) != typeid(CRackIpmb))
        return;
    // Rebuilt in place straight from the source: a temporary copy would start and stop a
    // dispatcher of its own for nothing.
    this->~CRackIpmb();
    new (this) CRackIpmb(*source);
}

// One field order serves both saving and loading, so reordering these lines makes existing state
// files unreadable. rackInfo and fruCache travel as raw memory, which makes the layout of their
// structs part of the file format too.
void CRackIpmb::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
    if (!dir)
        StopDispatcher();  // a live navigator being refilled starts again below
    TransferBytes(stream, dir, &rackInfo, sizeof(rackInfo));
    Transfer(stream, dir, myChassisAddress);
    Transfer(stream, dir, mySlot);
    TransferBytes(stream, dir, fruCache, sizeof(fruCache));
    Transfer(stream, dir, lastKeyType);
    if (dir)
        return;
    dispatchStarted = false;
    // Starting comes after the fields are read so that restored FRU areas are kept. The rack
    // record from the file survives only if the start fails before its rack query; otherwise the
    // start clears it and asks the hardware again.
    if (RackNav_StartIpmbDispatcher() == RACKNAV_SUCCESS) {
        dispatchStarted = true;
        RackNav_Set_Cached_FRU(0);
    }
}

// --- Library and dispatcher ----------------------------------------------------------------

int CRackIpmb::LoadDLLProvider() {
    return ipmbLib.LoadFunctionTable();
}

// Also runs for an ordinary stop, so the counter alone does not tell a failure. Navigators compare
// it with the value they noted when they started.
void CRackIpmb::termination_handler(int /*reason*/) {
    dispatchEndings.fetch_add(1);
    g_bDispatchStarted = false;
}

// If the count was 4 at the start and is 5 now, the client this navigator relied on has ended. A
// navigator that is not started answers false, whatever the counter says.
bool CRackIpmb::DispatchEndedSinceStart() const {
    return dispatchStarted && dispatchEndings.load() != dispatchEndingsAtStart;
}

int CRackIpmb::alert_handler(int /*event*/, void* /*data*/) {
    return 0;
}

RACKNAVcode CRackIpmb::RackNav_StartIpmbDispatcher() {
    if (dispatchStarted)
        return RACKNAV_SUCCESS;
    startFailure.clear();
    if (!ipmbLib.LoadFunctionTable()) {
        startFailure = ipmbLib.LoadFailure();
        return RACKNAV_DISPATCH_START;
    }
    const int started = ipmbLib.start_dispatch_client(&CRackIpmb::termination_handler);
    if (started != 0) {
        dbgprintf("start dispatch client failed.\n");
        startFailure = "start_dispatch_client answered " + std::to_string(started);
        return RACKNAV_DISPATCH_START;
    }
    startedNavigators.fetch_add(1);
    dispatchEndingsAtStart = dispatchEndings.load();
    g_bDispatchStarted = true;
    ipmbLib.ipmb_change_cfg(5000, 3);
    std::memset(&rackInfo, 0, sizeof(rackInfo));
    const int rackRead = ipmbLib.ipmb_get_data(XRBIPMB_KIND_RACK, 0, 0, 1, &rackInfo);
    if (rackRead < 0) {
        if (startedNavigators.fetch_sub(1) == 1)
            ipmbLib.stop_dispatch_client();
        startFailure = "ipmb_get_data of the rack record answered " + std::to_string(rackRead);
        return RACKNAV_RACK_INFO;
    }
    const int chassisCount = ChassisCountOf(rackInfo);
    for (int i = 0; i < chassisCount; ++i) {
        // Chassis restored from a state file keep their cached areas.
        if (fruCache[i].componentCount == 0)
            RackNav_GetComponentFruData(i, rackInfo.chassis[i].icmbAddress);
    }
    dispatchStarted = true;
    return RACKNAV_SUCCESS;
}

// --- Position and routes -----------------------------------------------------------------

RACKNAVcode CRackIpmb::RackNav_WhoAmI(uint16_t* chassisAddress, uint8_t* slot) {
    // Both results are set to 0 before the started check, so a caller that ignores the code reads
    // 0 rather than an old address.
    if (chassisAddress == nullptr || slot == nullptr)
        return RACKNAV_DISPATCH_START;
    *chassisAddress = 0;
    *slot = 0;
    if (!dispatchStarted)
        return RACKNAV_DISPATCH_START;
    ipmbLib.whoami(chassisAddress, slot);
    return RACKNAV_SUCCESS;
}

// Stores the position that key_to_addr uses to recognise keys of the local chassis. After a
// failure both fields are 0, and only keys without a chassis address then count as local.
int CRackIpmb::SetMyKestolAdress() {
    if (RackNav_WhoAmI(&myChassisAddress, &mySlot) != RACKNAV_SUCCESS) {
        std::printf("failure getting rack address.\n");
        return -1;
    }
    return 0;
}

// A negative slave means the chassis controller and 0 means the bus itself. Positive numbers map
// to even addresses from 0xB0 up: slave 1 gives 0xB0, slave 5 gives 0xB8.
uint16_t CRackIpmb::DetermineTargetAddressHelper(int slave) {
    if (slave < 0)
        return kChassisController;
    if (slave == 0)
        return 0;
    return static_cast<uint16_t>(0xAE + 2 * slave);
}

RACKNAVcode CRackIpmb::DetermineTargetAddress(_RackAddress* address, int chassisIndex, int slave) {
    // Clears the instance field as well, so a caller asking for switch or quon health must set the
    // instance after building the address.
    std::memset(address, 0, sizeof(*address));
    address->chassisIndex = static_cast<int16_t>(chassisIndex);
    address->slave = static_cast<int16_t>(slave);
    // A negative chassis index means the local chassis, reached in one hop without consulting the
    // rack record.
    if (chassisIndex < 0) {
        address->path[0] = DetermineTargetAddressHelper(slave);
        address->hopCount = 1;
        return RACKNAV_SUCCESS;
    }
    // An empty rack record is fetched once more before the index is judged, so an index is not
    // refused merely because the record was never filled.
    if (rackInfo.chassisCount == 0 && dispatchStarted &&
        ipmbLib.ipmb_get_data(XRBIPMB_KIND_RACK, 0, 0, 1, &rackInfo) < 0)
        return RACKNAV_RACK_INFO;
    if (chassisIndex >= ChassisCountOf(rackInfo))
        return RACKNAV_INVALID_CHASSIS_INDEX;
    // A remote route goes through the local controller, then the chassis, then the target. For a
    // chassis at 0x12 and slave 3 the path is 0x20, 0x12, 0xB4.
    address->path[0] = kChassisController;
    address->path[1] = rackInfo.chassis[chassisIndex].icmbAddress;
    address->path[2] = DetermineTargetAddressHelper(slave);
    address->hopCount = 3;
    return RACKNAV_SUCCESS;
}

RACKNAVcode CRackIpmb::RackNav_BuildTargetAddress(_RackAddress* address, int chassisIndex,
                                                  int slave) {
    if (!dispatchStarted)
        return RACKNAV_DISPATCH_START;
    if (address == nullptr)
        return RACKNAV_BUFFER_REQUIRED;
    return DetermineTargetAddress(address, chassisIndex, slave);
}

// --- Raw requests and information queries --------------------------------------------------

RACKNAVcode CRackIpmb::RackNav_NetFunction(_FunctionArgs* args) {
    if (!dispatchStarted)
        return RACKNAV_DISPATCH_START;
    if (args == nullptr)
        return RACKNAV_BUFFER_REQUIRED;
    // A null request means a command without data, and any length given with it is reset to 0 in
    // the caller's struct. A buffer with length 0 is refused as contradictory.
    if (args->request == nullptr)
        args->requestLength = 0;
    else if (args->requestLength == 0)
        return RACKNAV_INVALID_BUFFER_SIZE;
    if (args->response == nullptr)
        return RACKNAV_BUFFER_REQUIRED;
    const int result =
        ipmbLib.ipmb_xx_trans(args->response, args->address.hopCount, &args->address, args->netFn,
                              args->command, args->requestLength, args->request);
    if (result < 0)
        return RACKNAV_IPMB_API;
    // A result of 0 or more is the response length. On an error the field keeps its previous
    // value, so callers must check the code first.
    args->responseLength = result;
    return RACKNAV_SUCCESS;
}

RACKNAVcode CRackIpmb::RackNav_GetInfo(getinfoType type, char* buffer, int length,
                                       _RackAddress* address) {
    if (buffer == nullptr)
        return RACKNAV_BUFFER_REQUIRED;
    if (length < kRecordBufferSize)
        return RACKNAV_INVALID_BUFFER_SIZE;
    // The rack query is the only one that takes no route, so it alone accepts a null address.
    if (address == nullptr && type != getinfoRack)
        return RACKNAV_PARAMETER_MISSING;
    if (!dispatchStarted)
        return RACKNAV_DISPATCH_START;
    // Clears the caller's full length, not just one record, so no old bytes remain behind a short
    // answer. An unknown type also leaves the buffer zeroed.
    std::memset(buffer, 0, static_cast<size_t>(length));
    int result;
    switch (type) {
        case getinfoSwitchHealth:
            result = ipmbLib.get_switch_health(buffer, address->hopCount, address,
                                               static_cast<uint8_t>(address->instance));
            break;
        case getinfoQuonHealth:
            result = ipmbLib.get_quon_health(buffer, address->hopCount, address,
                                             static_cast<uint8_t>(address->instance));
            break;
        case getinfoPimboHealth:
            result = ipmbLib.get_pimbo_health(buffer, address->hopCount, address);
            break;
        case getinfoVornaHealth:
            result = ipmbLib.get_vorna_health(buffer, address->hopCount, address);
            break;
        case getinfoChassis:
            result = ipmbLib.get_chassis(buffer, address->hopCount, address);
            break;
        case getinfoRack:
            result = ipmbLib.get_rack(buffer);
            break;
        default:
            return RACKNAV_INVALID_COMMAND_FORMAT;
    }
    return result < 0 ? RACKNAV_IPMB_API : RACKNAV_SUCCESS;
}

// Asks the chassis in record order and takes the first name that is not empty; a chassis that
// fails to answer is passed over. When 0 is returned, name is unchanged.
int CRackIpmb::get_RackName(const rack* rackRecord, std::string& name) {
    if (rackRecord == nullptr || !dispatchStarted)
        return 0;
    sram_info info{};
    const int chassisCount = ChassisCountOf(*rackRecord);
    for (int i = 0; i < chassisCount; ++i) {
        if (ipmbLib.ipmb_get_data(XRBIPMB_KIND_SRAM, rackRecord->chassis[i].icmbAddress,
                                  XRBIPMB_SRAM_RACK_NAME, 11, &info) < 0)
            continue;
        if (info.name[0] == '\0')
            continue;
        name = SramName(info);
        return 1;
    }
    return 0;
}

// True means only that the read succeeded: the name in info may still be empty.
bool CRackIpmb::get_chassisName(uint16_t chassisAddress, sram_info& info) {
    if (!dispatchStarted)
        return false;
    return ipmbLib.ipmb_get_data(XRBIPMB_KIND_SRAM, chassisAddress, XRBIPMB_SRAM_CHASSIS_NAME, 11,
                                 &info) >= 0;
}

// Slots count from 1, so slot 1 reads entry 0 and slot 19 entry 18; anything outside gives 0xFF.
uint8_t CRackIpmb::get_rack_i2c_addr(uint16_t /*chassisAddress*/, uint8_t slot) {
    if (slot < 1 || slot > sizeof(kSlotI2cAddresses))
        return 0xFF;
    return kSlotI2cAddresses[slot - 1];
}

// --- Component keys ------------------------------------------------------------------------

int CRackIpmb::create_key(char* buffer, uint16_t chassisAddress, uint8_t slot, ComponentType type) {
    // The type travels as the byte value itself, not as a letter.
    char* end = buffer + kComponentKeySize;
    char* p = buffer;
    *p++ = static_cast<char>(type);
    if (chassisAddress != 0)
        p += std::snprintf(p, end - p, "%04x", chassisAddress);
    if (slot != 0)
        p += std::snprintf(p, end - p, ".%02x", slot);
    *p = '\0';
    lastKeyType = type;
    return 0;
}

int CRackIpmb::parse_key(const char* key, char* type, uint16_t* chassisAddress, uint8_t* slot) {
    *chassisAddress = 0;
    *slot = 0;
    if (key == nullptr || key[0] == '\0')
        return -0x10000;
    *type = key[0];
    const size_t length = strnlen(key, kComponentKeySize);
    // More than 4 characters means the four chassis digits are present; strtoul stops at the dot,
    // so "0012.03" yields 0x12.
    if (length > 4)
        *chassisAddress = static_cast<uint16_t>(std::strtoul(key + 1, nullptr, 16));
    // Offset 6 skips the type byte, four digits and the dot. A full key has 8 characters, hence
    // the test for more than 7.
    if (length > 7)
        *slot = static_cast<uint8_t>(std::strtoul(key + 6, nullptr, 16));
    return 0;
}

// The path array needs room for three hops. When the key is null or empty, parse_key's negative
// code is passed on and hops and path are not written.
int CRackIpmb::key_to_addr(const char* key, int* hops, uint16_t* path, uint8_t* slot) {
    char type = 0;
    uint16_t chassisAddress = 0;
    const int parsed = parse_key(key, &type, &chassisAddress, slot);
    if (parsed < 0)
        return parsed;
    // Bit 7 of a slot byte names the chassis bus itself rather than its controller.
    uint16_t lastHop = kChassisController;
    // The flag is removed once it has chosen the last hop: slot 0x83 comes back as 3 with last hop
    // 0, while slot 0x03 keeps the controller, 0x20.
    if (*slot & 0x80) {
        *slot &= 0x7F;
        lastHop = 0;
    }
    *hops = 1;
    path[0] = lastHop;
    if (chassisAddress == 0 || chassisAddress == myChassisAddress)
        return 0;
    *hops = 3;
    path[0] = kChassisController;
    path[1] = chassisAddress;
    path[2] = lastHop;
    return 0;
}

// Returns constant text that must not be freed. A null function, a null result and a value outside
// 0 to kRackNavCodeCount - 1 all give the second text.
const char* CRackIpmb::ErrorString(int* (*valueOf)()) {
    const int* value = valueOf ? valueOf() : nullptr;
    if (value != nullptr && *value >= 0 && *value < kRackNavCodeCount)
        return "UNIT TEST: ERROR";
    return "Uknown Failure";
}
