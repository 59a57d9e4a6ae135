// Identification in FRU-parsing mode through the component's C interface, loaded with
// dlopen as the host loads it: one device per EEPROM read, with its fields and dump.
#include <gtest/gtest.h>

#include <memory>

#include "fru/fru_image_builder.h"
#include "fru/fru_test_util.h"
#include "support/component_api.h"
#include "vex/controllers.h"
#include "vex/vex.h"
#include "vorlan/vorlan.h"

using namespace frutest;

namespace {

// Runs one identification pass over two simulated EEPROMs and checks the XML that comes back
// through the component's C interface. The host settings and the controller are in place before
// Initialize, because the reported devices come from that shared state. Both are cleared again
// before the first check, since a failing ASSERT leaves the test at once and would skip a later
// clean-up. The callback ignores its event and returns null.
char* IgnoreEvents(const char*) {
    return nullptr;
}

TEST(FruIdentification, EachEepromReadIsOneDevice) {
    const ComponentApi& api = LoadedComponent();
    dvmClearHostSettings();
    auto controller = std::make_unique<SimulatedKestolController>("nrv");
    controller->AddEeprom(0, 0xA0, CardImage());
    controller->AddEeprom(0, 0xA4, CardImage(256, false));
    dvmGetControllerORB()->Register(std::move(controller));
    dvmSetUnprobedDeviceInfo("FRUPARSING", "<device enable=\"1\" readImages=\"1\"/>");
    dvmSetUnprobedDeviceInfo("FRUEEPROM0",
                             "<device controller=\"nrv\" bus=\"0\" device=\"A0\" config=\"1\"/>");
    // Unlike the first entry, this one names no controller and no config, yet a device and its
    // fields must still come out of it.
    dvmSetUnprobedDeviceInfo("FRUEEPROM1", "<device bus=\"0\" device=\"A4\"/>");

    api.Initialize("<configuration component=\"vorlan\"/>");
    api.RegisterCallback(&IgnoreEvents);
    const XmlObject answer(api.Execute("<id/>"));
    api.Uninitialize(nullptr);
    dvmGetControllerORB()->Clear();
    dvmClearHostSettings();

    EXPECT_EQ(answer.GetAttributeValue(xmldef::category), "Rack Topology");
    const XmlObject* first = Child(answer, xmldef::device, "FRUEEPROM0");
    const XmlObject* second = Child(answer, xmldef::device, "FRUEEPROM1");
    ASSERT_NE(first, nullptr) << answer.GetXmlString();
    ASSERT_NE(second, nullptr) << answer.GetXmlString();
    EXPECT_EQ(first->GetAttributeValue(xmldef::value), "Dual Port 10G Mezz");
    const XmlObject* fields = Child(answer, xmldef::structure, "FRUEEPROM1");
    ASSERT_NE(fields, nullptr);
    // The image at A4 has no internal use area, so the list opens with the chassis area's own part
    // number.
    EXPECT_EQ(Properties(*fields).at(0).second, "CH-PART-0042");
    EXPECT_NE(Child(answer, xmldef::structure, "RawFruData_FRUEEPROM0"), nullptr);
}

}  // namespace
