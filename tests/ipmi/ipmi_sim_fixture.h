// OpenIPMI's BMC simulator (ipmi_sim) as the tests' peer: configurations generated per
// test (a BMC at 0x20 with FRU devices and Power Supply sensors, satellite controllers on
// IPMB with their own FRU devices), served on 127.0.0.1 on free ports with a fresh state
// folder, bounded in time and stopped by its pid. Without ipmi_sim the tests skip, and
// fail under CI=true.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ipmitest {

using Bytes = std::vector<uint8_t>;

struct Satellite {
    uint8_t address = 0x30;
    uint8_t fwMajor = 3, fwMinor = 0x04;
    uint16_t productId = 0x0101;
    Bytes fru;  // FRU device 0; empty: none
};

struct BmcSpec {
    uint8_t fwMajor = 9, fwMinor = 0x08;
    uint16_t productId = 0x0F02;
    std::vector<Bytes> frus;             // FRU devices 0, 1, ... of the BMC
    std::vector<Satellite> satellites;   // on IPMB
    std::vector<uint8_t> supplySensors;  // Power Supply sensors, "present" set
    std::vector<Bytes> sdrs;             // records of the BMC's SDR repository
    std::string user = "admin";
    std::string password = "secret";
};

// True when ipmi_sim can be run; otherwise the caller skips (or fails under CI=true).
bool SimulatorAvailable();
#define IPMI_SIM_REQUIRED()                                                     \
    do {                                                                        \
        if (!ipmitest::SimulatorAvailable()) {                                  \
            if (ipmitest::UnderCi())                                            \
                FAIL() << "ipmi_sim (Debian openipmi) is needed under CI=true"; \
            GTEST_SKIP() << "ipmi_sim (Debian openipmi) is not installed";      \
        }                                                                       \
    } while (0)
bool UnderCi();

class SimulatedBmc {
  public:
    explicit SimulatedBmc(BmcSpec spec);
    ~SimulatedBmc();
    SimulatedBmc(const SimulatedBmc&) = delete;
    SimulatedBmc& operator=(const SimulatedBmc&) = delete;

    // Starts ipmi_sim (on new free ports the first time, the same ports again after Stop)
    // and waits until its console answers; false with the reason.
    bool Start(std::string* error);
    // SIGTERM, then SIGKILL after 2 s; by pid.
    void Stop();
    // One command on the simulator's console (ipmi_sim_cmd(5)), e.g. sensor_set_bit.
    bool Console(const std::string& command);

    int port() const { return lanPort_; }
    const BmcSpec& spec() const { return spec_; }
    // ipmitool over lanplus against this BMC: its standard output.
    std::string Ipmitool(const std::string& arguments) const;

  private:
    void WriteConfiguration();

    BmcSpec spec_;
    std::string folder_;
    int lanPort_ = 0;
    int consolePort_ = 0;
    pid_t pid_ = -1;
};

// A port on 127.0.0.1 that nothing listens on now (UDP for LAN, TCP for the console).
int FreeUdpPort();
int FreeTcpPort();

}  // namespace ipmitest
