#include "rack/rack_test_component.h"

#include <cstdlib>

#include "fru/fru_eeprom_reader.h"
#include "rack/crack_ipmb.h"
#include "rack/rack_device.h"
#include "rack/rackxml.h"
#include "vex/errors.h"
#include "vex/platform.h"
#include "vex/trace.h"
#include "vex/translate.h"
#include "vex/xml_object.h"
#include "vex/xmldef.h"

namespace {
ClassRegistrar<RackTestComponent> RackTestComponentClassRegistrar;

constexpr char kFruParsing[] = "FRUPARSING";

constexpr char kOwnCatalogue[] = "vorlan";

// The host's switch for the mezzanine FRU identification path: "enable" read as a C
// decimal number, so "01" counts as 1.
bool FruParsingEnabled() {
    const std::string info = dvmGetUnprobedDeviceInfo(kFruParsing);
    if (info.empty())
        return false;
    XmlObject record(info);
    return std::atoi(record.GetAttributeValue("enable").c_str()) == 1;
}
}  // namespace

void RackTestComponent::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    TestComponent::ReadAndWrite(stream, dir, version);
}

void RackTestComponent::Initialize() {
    TranslatorAddCatalog("sdl");
    TranslatorAddCatalog(kOwnCatalogue);
}

void RackTestComponent::RemoveCatalogues() {
    TranslatorRemoveCatalog(kOwnCatalogue);
}

std::string RackTestComponent::Catalog() {
    XmlObject result;
    result.SetTag(xmldef::catResult);
    RackDevice device("rack0");
    result.AddObject(XmlObject(device.ID(true)));
    return result.GetXmlString();
}

std::string RackTestComponent::ID() {
    PurgeDevices();
    XmlObject result;
    result.SetTag(xmldef::idResult);
    if (FruParsingEnabled()) {
        parseEepromFruDevice(result);
    } else {
        // A rack that cannot be reached still answers with no device, but says why: an
        // empty answer alone would read as a rack with nothing in it.
        const RackStartFailure failure = rackDiscovery(devices);
        for (Device* device : devices)
            result.AddObject(XmlObject(device->ID(false)));
        if (!failure.message.empty()) {
            VexError error(failure.message, failure.detail);
            error.CrossReference("RackTestComponent", "ID");
            const XmlObject element(error.GetXml());
            result.AddObject(element);
            WriteErrorEvent(element);
        }
    }
    const std::string text = result.GetXmlString();
    dbgprintf("RACK ID:\n%s\n", text.c_str());
    return text;
}

RackStartFailure rackDiscovery(DeviceSet& devices) {
    RackDevice* device = new RackDevice("rack0");
    const RACKNAVcode code = device->Startup();
    if (code != RACKNAV_SUCCESS) {
        RackStartFailure failure{RackDevice::ErrorCodeToString(code),
                                 device->GetNavigator()->StartFailure()};
        delete device;
        return failure;
    }
    device->SetCaption("Rack " + std::to_string(1));
    device->SetDescription(rackxml::rackDescription);
    if (!devices.insert(device).second)
        delete device;
    return {};
}
