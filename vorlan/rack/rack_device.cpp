// RackDevice: the rack as one device, with its navigator, topology and rack tests.
#include "rack/rack_device.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <typeinfo>

#include "persist/stream_ops.h"
#include "rack/crack_ipmb.h"
#include "rack/rack_limits.h"
#include "rack/rack_tests_factory.h"
#include "rack/rackxml.h"
#include "vex/errors.h"
#include "vex/trace.h"
#include "vex/translate.h"
#include "vex/xmldef.h"

namespace {
ClassRegistrar<RackDevice> RackDeviceClassRegistrar;
}

RackDevice::RackDevice() {
    SetDefaults();
}

RackDevice::RackDevice(const std::string& name) : Device(name, true) {
    SetDefaults();
}

RackDevice::RackDevice(const RackDevice& other) : Device(other) {
    SetDefaults();
    if (other.rackNav != nullptr) {
        rackNav = new CRackIpmb(*other.rackNav);
        rackNav->RackNav_StartIpmbDispatcher();
    }
}

RackDevice::~RackDevice() {
    delete rackNav;
    rackNav = nullptr;
}

void RackDevice::CopyFromPointer(const Persistent* other) {
    const RackDevice* source = dynamic_cast<const RackDevice*>(other);
    if (source == nullptr || source == this || typeid(*source) != typeid(RackDevice) ||
        typeid(*this) != typeid(RackDevice))
        return;
    // Rebuilt straight from the source: a temporary copy would start a navigator of its own.
    this->~RackDevice();
    new (this) RackDevice(*source);
}

void RackDevice::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Device::ReadAndWrite(stream, dir, version);
    if (!dir) {
        delete rackNav;
        rackNav = nullptr;
    }
    TransferOwned(stream, dir, rackNav);
    if (!dir && rackNav != nullptr)
        rackNav->RackNav_StartIpmbDispatcher();
}

std::string RackDevice::GetClassName() const {
    return rackxml::RACK;
}

RACKNAVcode RackDevice::Startup() {
    if (rackNav == nullptr)
        rackNav = new CRackIpmb();
    return rackNav->RackNav_StartIpmbDispatcher();
}

void RackDevice::ErrorCodeToString(RACKNAVcode code, std::string& text) {
    text = RackNavCodeMessage(code);
}

std::string RackDevice::ErrorCodeToString(int code) {
    return RackNavCodeMessage(code);
}

namespace {
constexpr char kDispatchEndedDetail[] =
    "The access library's dispatch client ended during identification: what it had not read "
    "by then is missing.";

// A rack whose bus fails during identification is still described, but the element says
// what failed: without it an empty topology would read as a rack with nothing in it.
void AddIdFailure(XmlObject& element, RACKNAVcode code, const std::string& detail = "") {
    VexError error(RackDevice::ErrorCodeToString(code), detail);
    error.CrossReference("RackDevice", "DoID");
    element.AddObject(XmlObject(error.GetXml()));
}
}  // namespace

void RackDevice::DoID(XmlObject& element, bool catalogOnly) {
    element.SetAttribute(xmldef::category, Translate("Rack Topology"));
    element.SetAttribute(xmldef::caption, Translate("Rack"));
    if (!catalogOnly) {
        if (rackNav == nullptr)
            rackNav = new CRackIpmb();
        if (!rackNav->LoadDLLProvider())
            dbgprintf("ERROR loading xrbimpb.dll\n");
        const RACKNAVcode started = rackNav->RackNav_StartIpmbDispatcher();
        if (started != RACKNAV_SUCCESS) {
            dbgprintf("ERROR string xrbimpb.dll dispatcher\n");
            AddIdFailure(element, started, rackNav->StartFailure());
            return;
        }
        rackNav->DumpRackInfo();
        rackNav->SetMyKestolAdress();

        alignas(rack) char buffer[kRecordBufferSize];
        const RACKNAVcode read =
            rackNav->RackNav_GetInfo(getinfoRack, buffer, sizeof(buffer), nullptr);
        if (read != RACKNAV_SUCCESS) {
            std::printf("Failure retrieving the rack topology\n");
            std::memset(buffer, 0, sizeof(buffer));
            AddIdFailure(element, read,
                         rackNav->DispatchEndedSinceStart() ? kDispatchEndedDetail : "");
        }
        const rack* topology = reinterpret_cast<const rack*>(buffer);
        std::string name;
        if (rackNav->get_RackName(topology, name))
            element.SetAttribute(xmldef::description, name);
        else
            element.SetAttribute(xmldef::description, Translate("Rack Topology"));
        const int chassisCount = ChassisCountOf(*topology);
        for (int index = 0; index < chassisCount; ++index)
            rackNav->ProcessChassisObj(element, topology, index);
        // The records that a chassis simply lacks are left out without an error, so a bus
        // that stopped partway would leave a report that reads as complete.
        if (read == RACKNAV_SUCCESS && rackNav->DispatchEndedSinceStart())
            AddIdFailure(element, RACKNAV_IPMB_API, kDispatchEndedDetail);
    }
    CreateRackTests(this, element);
}
