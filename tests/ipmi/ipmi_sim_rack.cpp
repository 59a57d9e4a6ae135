// ipmi_sim_rack N FOLDER SECONDS: serves a rack of N simulated BMCs (the tests' racks, 1 to
// 12) on 127.0.0.1 for at most SECONDS, with its rack file FOLDER/rack.xml, for trying
// vexhost --ipmi by hand. Prints each BMC's port; ends early on end of standard input,
// SIGTERM or SIGINT, stopping every simulator.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "simulated_rack.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
    // SIGTERM and SIGINT end the loop, so the simulators are stopped on the way out.
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    const long n = argc == 4 ? std::strtol(argv[1], nullptr, 10) : 0;
    const long seconds = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0;
    if (n < 1 || n > 12 || seconds < 1 || seconds > 3600) {
        std::fprintf(stderr, "usage: ipmi_sim_rack N(1-12) FOLDER SECONDS(1-3600)\n");
        return 2;
    }
    if (!ipmitest::SimulatorAvailable()) {
        std::fprintf(stderr, "ipmi_sim_rack: ipmi_sim and ipmitool are needed\n");
        return 1;
    }
    ipmitest::RackUnderTest rack(ipmitest::ManyChassis(static_cast<size_t>(n)), argv[2]);
    std::string error;
    if (!rack.Start(&error)) {
        std::fprintf(stderr, "ipmi_sim_rack: %s\n", error.c_str());
        return 1;
    }
    std::printf("rack file %s\n", rack.WriteRackFile().c_str());
    for (size_t i = 0; i < rack.size(); ++i)
        std::printf("chassis %zu: BMC on 127.0.0.1 port %d\n", i, rack.bmc(i).port());
    std::fflush(stdout);
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!stopRequested && std::chrono::steady_clock::now() < end) {
        if (poll(&in, 1, 200) > 0) {
            char c;
            if (read(STDIN_FILENO, &c, 1) <= 0)
                break;
        }
    }
    return 0;  // the BMCs stop with `rack`
}
