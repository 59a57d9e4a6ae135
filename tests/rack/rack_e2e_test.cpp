// The rack device through the component's C interface, against the IPMB simulator. Each
// case runs in a child process of its own: the access library's dispatch client, the
// environment and the loaded libraries are process-wide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "component/entry_points.h"
#include "component/test_component.h"
#include "rack/crack_ipmb.h"
#include "rack/rack_device.h"
#include "rack/rackxml.h"
#include "rack_model_check.h"
#include "rack_test_util.h"
#include "support/component_api.h"
#include "support/simulator.h"
#include "vex/platform.h"
#include "vex/xmldef.h"

namespace {

using racktest::RunIsolated;
using racktest::UseSimulator;

char* IgnoreEvent(const char*) {
    return nullptr;
}

std::string DefaultModel() {
    return racktest::SourcePath("examples/racks/default.xml");
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The default model with faults added, written to a temporary file.
std::string DefaultModelWithFaults(const std::string& name, const std::string& faults) {
    std::string text = ReadText(DefaultModel());
    text.insert(text.rfind("</rack>"), "<faults>" + faults + "</faults>\n");
    const std::string path = racktest::TempPath(name + ".xml");
    racktest::WriteText(path, text);
    return path;
}

bool AccessLibraryLoaded() {
    return ReadText("/proc/self/maps").find("libxrbipmb") != std::string::npos;
}

// Initialises the component (optionally with a state file) and registers a callback.
const ComponentApi& Start(const std::string& statePath = "") {
    const ComponentApi& api = LoadedComponent();
    XmlObject configuration;
    configuration.SetTag("configuration");
    configuration.SetAttribute("component", "libvorlan.so");
    if (!statePath.empty())
        configuration.SetAttribute("persistentFilename", statePath);
    api.Initialize(configuration.GetXmlString().c_str());
    api.RegisterCallback(&IgnoreEvent);
    return api;
}

std::string Identify(const std::string& modelPath, const std::string& statsPath = "") {
    UseSimulator(modelPath, statsPath);
    const ComponentApi& api = Start();
    const std::string answer = api.Execute("<id/>");
    api.Uninitialize(nullptr);
    return answer;
}

size_t DeviceCount(const std::string& answer) {
    return XmlObject(answer).FindMatchingObjects(xmldef::device).size();
}

TEST(RackIdentificationTest, DefaultRackMatchesItsModel) {
    RunIsolated([] {
        const std::string answer = Identify("");  // the built-in default rack
        racktest::CheckAgainstModel(answer, DefaultModel());
    });
}

TEST(RackIdentificationTest, ExampleRacksMatchTheirModels) {
    for (const char* name : {"full.xml", "faults.xml"}) {
        const std::string model = racktest::SourcePath(std::string("examples/racks/") + name);
        if (ReadText(model).empty())
            continue;  // not every example exists in every tree
        SCOPED_TRACE(name);
        RunIsolated([&] {
            const std::string answer = Identify(model);
            ASSERT_EQ(DeviceCount(answer), 1u);
            if (std::string(name) == "full.xml") {
                racktest::CheckAgainstModel(answer, model);
            } else {
                // The server's management processor is silent (its chassis is dropped),
                // one board area is unreadable, one supply's health query fails.
                racktest::CheckAgainstModel(answer, model, {0x0010}, {"18:2", "supply:48:2"});
            }
        });
    }
}

// The management processor of the server's chassis does not answer: that chassis is left
// out, the others are reported.
TEST(RackIdentificationTest, ChassisWithoutManagementProcessorIsDropped) {
    RunIsolated([] {
        const std::string model =
            DefaultModelWithFaults("nompu", "<fault type=\"noManagementProcessor\"/>");
        racktest::CheckAgainstModel(Identify(model), model, {0x0010});
    });
}

TEST(RackIdentificationTest, UnreadableAreaHidesOnlyThatComponent) {
    RunIsolated([] {
        const std::string model = DefaultModelWithFaults(
            "unreadable",
            "<fault type=\"unreadableArea\" chassis=\"0x0012\" device=\"4\" area=\"board\"/>");
        racktest::CheckAgainstModel(Identify(model), model, {}, {"18:4"});
    });
}

TEST(RackIdentificationTest, NoDeviceWithoutTheRack) {
    struct Case {
        const char* label;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"missing library", [] { setenv("XRBIPMB_LIBRARY", "/nonexistent/libxrbipmb.so", 1); }},
        {"dispatcher does not start",
         [] { UseSimulator(DefaultModelWithFaults("nostart", "<fault type=\"startFailure\"/>")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunIsolated([&] {
            c.arrange();
            const ComponentApi& api = Start();
            const XmlObject answer(api.Execute("<id/>"));
            api.Uninitialize(nullptr);
            EXPECT_EQ(answer.GetTag(), xmldef::idResult);
            EXPECT_TRUE(answer.FindObjects(xmldef::device).empty());
            // The answer says why there is no rack.
            const std::vector<const XmlObject*> errors = answer.FindObjects(xmldef::error);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0]->GetAttributeValue(xmldef::errorCode),
                      "Failure starting xrbriis dispatch");
        });
    }
}

// "FRUPARSING" with enable read as a decimal number sends identification to the mezzanine
// FRU reader; any other value discovers the rack.
TEST(RackIdentificationTest, FruParsingSwitch) {
    const std::pair<const char*, bool> cases[] = {{"<device enable=\"1\"/>", false},
                                                  {"<device enable=\"01\"/>", false},
                                                  {"<device enable=\"2\"/>", true},
                                                  {"<device/>", true},
                                                  {"", true}};
    for (const auto& [record, rackExpected] : cases) {
        SCOPED_TRACE(record);
        RunIsolated([&, record = record, rackExpected = rackExpected] {
            UseSimulator();
            dvmSetUnprobedDeviceInfo("FRUPARSING", record);
            const ComponentApi& api = Start();
            const std::string answer = api.Execute("<id/>");
            EXPECT_EQ(AccessLibraryLoaded(), rackExpected);
            api.Uninitialize(nullptr);
            EXPECT_EQ(XmlObject(answer).GetTag(), xmldef::idResult);
            EXPECT_EQ(DeviceCount(answer), rackExpected ? 1u : 0u);
        });
    }
}

TEST(RackCatalogTest, DescribesTheRackWithoutTouchingIt) {
    RunIsolated([] {
        const std::string stats = racktest::TempPath("catalog.stats");
        UseSimulator("", stats);
        const ComponentApi& api = Start();
        const XmlObject answer(api.Execute("<catalog/>"));
        api.Uninitialize(nullptr);
        EXPECT_EQ(answer.GetTag(), xmldef::catResult);
        const std::vector<const XmlObject*> devices = answer.FindMatchingObjects(xmldef::device);
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(devices[0]->GetAttributeValue(xmldef::class_x), rackxml::RACK);
        EXPECT_EQ(devices[0]->GetAttributeValue(xmldef::category), "Rack Topology");
        EXPECT_TRUE(answer.FindMatchingObjects(xmldef::structure).empty());
        EXPECT_FALSE(AccessLibraryLoaded());
        EXPECT_TRUE(ReadText(stats).empty());
    });
}

// A discovered rack saved at unload and restored at load keeps its cached FRU areas: the
// restored navigator restarts the dispatcher and reads the rack record, no FRU area.
TEST(RackStateTest, RestoreKeepsTheCacheWithoutRereadingIt) {
    RunIsolated([] {
        const std::string state = racktest::TempPath("rack.state");
        const std::string firstStats = racktest::TempPath("first.stats");
        const std::string secondStats = racktest::TempPath("second.stats");
        UseSimulator("", firstStats);
        XmlObject configuration;
        configuration.SetTag("configuration");
        configuration.SetAttribute("persistentFilename", state);
        const ComponentApi& api = Start(state);
        ASSERT_EQ(DeviceCount(api.Execute("<id/>")), 1u);
        api.Uninitialize(configuration.GetXmlString().c_str());
        const auto first = support::ReadSimulatorStats(firstStats);
        EXPECT_EQ(first.at("op_ipmb_get_data_ex"), 2 * (10 + 10 + 8));  // C and B per position

        setenv("XRBIPMB_STATS", secondStats.c_str(), 1);
        Start(state);
        ASSERT_NE(pTestComponent, nullptr);
        auto* device = dynamic_cast<RackDevice*>(pTestComponent->FindDevice("rack0"));
        ASSERT_NE(device, nullptr);
        ASSERT_NE(device->GetNavigator(), nullptr);
        const CRackIpmb& nav = *device->GetNavigator();
        EXPECT_TRUE(nav.RackNav_IsDispatchStarted());
        EXPECT_EQ(nav.fruCache[0].componentCount, 4);
        EXPECT_EQ(nav.fruCache[2].componentCount, 3);
        uint8_t serial[32];
        EXPECT_EQ(device->GetNavigator()->GetSerialNoFromKnownFRUData(0, 1, serial, sizeof(serial)),
                  1);
        EXPECT_STREQ(reinterpret_cast<char*>(serial), "2V1234ABCD0002");
        api.Uninitialize(nullptr);
        const auto second = support::ReadSimulatorStats(secondStats);
        EXPECT_EQ(second.count("op_ipmb_get_data_ex"), 0u);
        EXPECT_EQ(second.at("op_ipmb_get_data"), 1);
        std::remove(state.c_str());
    });
}

// A serial number written through the navigator is what the cache holds afterwards: the
// board area as it now stands on the rack, with its new length and checksum.
TEST(RackSerialNumberTest, UpdateRefreshesTheCachedBoardArea) {
    RunIsolated([] {
        UseSimulator();
        CRackIpmb nav;
        ASSERT_EQ(nav.RackNav_StartIpmbDispatcher(), RACKNAV_SUCCESS);
        ASSERT_EQ(nav.SetMyKestolAdress(), 0);
        struct Case {
            int chassis;
            int component;
            std::string serial;
        };
        // 8-bit text on another chassis; 6-bit and BCD fields on this server's chassis, with
        // lengths that leave a partial last byte.
        const Case cases[] = {{1, 0, "3W5678EFGH0001-LONGER-SERIAL"},
                              {0, 1, "2V1234ABCD9999"},
                              {0, 2, "70310044123"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.serial);
            component_fru& record = nav.fruCache[c.chassis].components[c.component];
            const int typeBefore = record.boardArea[6 + 1 + (record.boardArea[6] & 0x3F)] >> 6;
            ASSERT_EQ(nav.UpdateSerialNoFromKnownFRUData(
                          c.chassis, c.component, reinterpret_cast<const uint8_t*>(c.serial.data()),
                          static_cast<int>(c.serial.size())),
                      1);
            uint8_t shown[80];
            ASSERT_EQ(nav.GetSerialNoFromKnownFRUData(c.chassis, c.component, shown, sizeof(shown)),
                      1);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(shown)), c.serial);
            const int length = record.boardArea[1] * 8;
            ASSERT_LE(length, kFruAreaSize);
            EXPECT_EQ(CRackIpmb::CalculateChecksum(record.boardArea, length), 0);
            uint8_t reread[XRBIPMB_FRU_BUFFER_SIZE];
            ASSERT_EQ(nav.RackNav_GetIpmbFruData('B', nav.fruCache[c.chassis].icmbAddress,
                                                 record.deviceNumber, reread, sizeof(reread)),
                      0);
            EXPECT_EQ(std::memcmp(reread + 12, record.boardArea, kFruAreaSize), 0);
            const int typeAfter = record.boardArea[6 + 1 + (record.boardArea[6] & 0x3F)] >> 6;
            EXPECT_EQ(typeAfter, typeBefore);
        }
    });
}

}  // namespace
