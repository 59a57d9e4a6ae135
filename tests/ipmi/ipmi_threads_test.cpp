// The IPMI library's operations from several threads at once, through its C interface:
// every answer is the one a lone caller gets (the event thread hands each caller its own
// response), and stop waits for the callers still inside.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "simulated_rack.h"
#include "support/files.h"
#include "xrbipmb/xrbipmb.h"

namespace {

struct Library {
    void* handle = nullptr;
    xrb_start_dispatch_client_fn start = nullptr;
    xrb_stop_dispatch_client_fn stop = nullptr;
    xrb_get_quon_health_fn quon = nullptr;
    xrb_ipmb_get_data_ex_fn area = nullptr;
    xrb_ipmb_xx_trans_fn raw = nullptr;
};

TEST(IpmiThreads, OverlappingCallersEachGetTheirOwnAnswer) {
    IPMI_SIM_REQUIRED();
    support::TempDir folder;
    ipmitest::RackUnderTest rack(ipmitest::TwoChassis(), folder.Path());
    std::string error;
    ASSERT_TRUE(rack.Start(&error)) << error;
    setenv("XRBIPMB_IPMI_RACK", rack.WriteRackFile().c_str(), 1);
    Library lib;
    lib.handle =
        dlopen(support::BuildPath("lib/ipmi/libxrbipmb.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    lib.start =
        reinterpret_cast<xrb_start_dispatch_client_fn>(dlsym(lib.handle, "start_dispatch_client"));
    lib.stop =
        reinterpret_cast<xrb_stop_dispatch_client_fn>(dlsym(lib.handle, "stop_dispatch_client"));
    lib.quon = reinterpret_cast<xrb_get_quon_health_fn>(dlsym(lib.handle, "get_quon_health"));
    lib.area = reinterpret_cast<xrb_ipmb_get_data_ex_fn>(dlsym(lib.handle, "ipmb_get_data_ex"));
    lib.raw = reinterpret_cast<xrb_ipmb_xx_trans_fn>(dlsym(lib.handle, "ipmb_xx_trans"));
    ASSERT_EQ(lib.start(nullptr), 0);

    // Three kinds of answer: a supply's health (a sensor on the power enclosure's BMC), a
    // board area bridged to a satellite, and Get Device ID of the management processor.
    auto ask = [&](int kind, std::vector<uint8_t>* answer) {
        answer->assign(XRBIPMB_RECORD_BUFFER_SIZE, 0);
        _RackAddress address{};
        if (kind == 0) {
            address = {{0x20, 0x0020, 0x20}, 2, 1, -1, 3};
            return lib.quon(answer->data(), 3, &address, 2);
        }
        if (kind == 1)
            return lib.area('B', 0x0020, 13, 9, answer->data(), 0);
        address = {{0xB0, 0, 0}, 0, -1, 1, 1};  // device 1 of this server's chassis
        return lib.raw(answer->data(), 1, &address, 6, 1, 0, nullptr);
    };
    std::vector<uint8_t> expected[3];
    for (int kind = 0; kind < 3; ++kind)
        ASSERT_GE(ask(kind, &expected[kind]), 0) << kind;

    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::vector<uint8_t> answer;
            for (int i = 0; i < 30; ++i) {
                const int kind = (t + i) % 3;
                if (ask(kind, &answer) < 0 || answer != expected[kind])
                    ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
    EXPECT_EQ(lib.stop(), 0);
    std::vector<uint8_t> after;
    EXPECT_LT(ask(1, &after), 0) << "an operation after stop";
    dlclose(lib.handle);
    unsetenv("XRBIPMB_IPMI_RACK");
}

}  // namespace
