// Identification in FRU-parsing mode through the component's C interface, loaded with
// dlopen as the host loads it: one device per EEPROM read, with its fields and dump.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

#include "fru/fru_image_builder.h"
#include "fru/fru_test_util.h"
#include "vex/controllers.h"
#include "vex/vex.h"
#include "vorlan/vorlan.h"

using namespace frutest;

namespace {

constexpr char kLibrary[] = VORLAN_BUILD_DIR "/lib/libvorlan.so";

char* IgnoreEvents(const char*) {
    return nullptr;
}

template <typename F>
F Bind(void* library, const char* name) {
    return reinterpret_cast<F>(dlsym(library, name));
}

TEST(FruIdentification, EachEepromReadIsOneDevice) {
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto initialize = Bind<void (*)(const char*)>(library, "Initialize");
    auto uninitialize = Bind<void (*)(const char*)>(library, "Uninitialize");
    auto execute = Bind<char* (*)(const char*)>(library, "ExecuteXMLCommand");
    auto setCallback = Bind<char* (*)(VorlanEventCallback)>(library, "SetCallback");
    auto freeResult = Bind<void (*)()>(library, "FreeLastExecuteXMLCommandResult");
    auto freeCallbackResult = Bind<void (*)()>(library, "FreeLastSetCallbackResult");
    ASSERT_TRUE(initialize && uninitialize && execute && setCallback && freeResult &&
                freeCallbackResult);

    dvmClearHostSettings();
    auto controller = std::make_unique<SimulatedKestolController>("nrv");
    controller->AddEeprom(0, 0xA0, CardImage());
    controller->AddEeprom(0, 0xA4, CardImage(256, false));
    dvmGetControllerORB()->Register(std::move(controller));
    dvmSetUnprobedDeviceInfo("FRUPARSING", "<device enable=\"1\" readImages=\"1\"/>");
    dvmSetUnprobedDeviceInfo("FRUEEPROM0",
                             "<device controller=\"nrv\" bus=\"0\" device=\"A0\" config=\"1\"/>");
    dvmSetUnprobedDeviceInfo("FRUEEPROM1", "<device bus=\"0\" device=\"A4\"/>");

    initialize("<configuration component=\"vorlan\"/>");
    setCallback(&IgnoreEvents);
    freeCallbackResult();
    const XmlObject answer(execute("<id/>"));
    freeResult();
    uninitialize(nullptr);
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
    EXPECT_EQ(Properties(*fields).at(0).second, "CH-PART-0042");
    EXPECT_NE(Child(answer, xmldef::structure, "RawFruData_FRUEEPROM0"), nullptr);
    dlclose(library);
}

}  // namespace
