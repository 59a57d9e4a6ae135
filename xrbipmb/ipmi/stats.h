// What the library's requests cost, for the benchmarks and a technician comparing the
// library's own time with the network's: written to XRBIPMB_STATS (if set) when the
// dispatch client stops, one "name value" line each, as the simulator does.
#pragma once

#include <atomic>
#include <cstdint>

namespace xrbipmb {
namespace ipmi {

struct Stats {
    std::atomic<uint64_t> requests{0};
    std::atomic<uint64_t> requestMicros{0};  // summed round trips, hand-off included
    std::atomic<uint64_t> sessions{0};
    std::atomic<uint64_t> sessionMicros{0};  // summed session opening times
    std::atomic<uint64_t> startMicros{0};    // start_dispatch_client's wall time

    void Reset();
    void WriteIfAsked() const;
};

Stats& TheStats();

}  // namespace ipmi
}  // namespace xrbipmb
