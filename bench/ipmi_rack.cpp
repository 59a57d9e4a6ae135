// The access library over standard IPMI against OpenIPMI's BMC simulator on loopback: an
// identification through the component's C interface for 1, 2 and 12 BMCs, its wall time
// beside the summed round trips of its requests (the library's statistics: the network's
// and the BMC's share, hand-off to the event thread included); and the dispatch client's
// start for 12 BMCs against one (sessions opened in parallel).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ipmi/ipmi_sim_fixture.h"
#include "ipmi/simulated_rack.h"
#include "support/files.h"
#include "support/simulator.h"
#include "vorlan_loader/component_api.h"
#include "xrbipmb/xrbipmb.h"

namespace {

using vorlan_loader::ComponentApi;

const std::string kLibrary = std::string(VORLAN_BUILD_DIR) + "/lib/ipmi/libxrbipmb.so";

char* IgnoreEvent(const char*) {
    return nullptr;
}

// A rack of n simulated BMCs, started once per size and kept for the program's life.
struct Rack {
    std::unique_ptr<support::TempDir> folder;
    std::unique_ptr<ipmitest::RackUnderTest> bmcs;
    std::string rackFile;
};

const Rack& RackOf(size_t n) {
    static std::map<size_t, Rack> racks;
    Rack& rack = racks[n];
    if (!rack.bmcs) {
        rack.folder = std::make_unique<support::TempDir>();
        rack.bmcs = std::make_unique<ipmitest::RackUnderTest>(ipmitest::ManyChassis(n),
                                                              rack.folder->Path());
        std::string error;
        if (!rack.bmcs->Start(&error)) {
            std::fprintf(stderr, "ipmi_sim: %s\n", error.c_str());
            std::exit(1);
        }
        rack.rackFile =
            rack.bmcs->WriteRackFile("<server chassis=\"0x0010\" slot=\"0x80\"/>", 1000);
    }
    return rack;
}

void Use(const Rack& rack, const std::string& stats) {
    setenv("XRBIPMB_LIBRARY", kLibrary.c_str(), 1);
    setenv("XRBIPMB_IPMI_RACK", rack.rackFile.c_str(), 1);
    setenv("XRBIPMB_STATS", stats.c_str(), 1);
}

double Stat(const std::map<std::string, long long>& stats, const char* name) {
    return static_cast<double>(stats.count(name) ? stats.at(name) : 0);
}

void BM_IpmiIdentify(benchmark::State& state) {
    if (!ipmitest::SimulatorAvailable()) {
        state.SkipWithError("ipmi_sim is not installed");
        return;
    }
    const size_t n = static_cast<size_t>(state.range(0));
    const Rack& rack = RackOf(n);
    const std::string stats = support::TempPath("ipmi_identify.stats");
    Use(rack, stats);
    const ComponentApi& api =
        vorlan_loader::LoadOrExit(std::string(VORLAN_BUILD_DIR) + "/lib/libvorlan.so");
    api.Initialize("<configuration component=\"libvorlan.so\"/>");
    api.RegisterCallback(&IgnoreEvent);
    double requests = 0, requestMicros = 0, wallMicros = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(api.ExecuteXMLCommand("<id/>"));
        api.FreeLastExecuteXMLCommandResult();
        wallMicros +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        // Each identification closes the previous one's library, which writes its figures;
        // the last one's are written at Uninitialize.
        state.PauseTiming();
        const auto figures = support::ReadSimulatorStats(stats);
        requests += Stat(figures, "requests");
        requestMicros += Stat(figures, "request_us");
        state.ResumeTiming();
    }
    api.Uninitialize(nullptr);
    const auto last = support::ReadSimulatorStats(stats);
    requests += Stat(last, "requests");
    requestMicros += Stat(last, "request_us");
    // The first identification's figures come from the next one's start: count them once.
    const double ids = static_cast<double>(state.iterations());
    state.counters["bmcs"] = static_cast<double>(n);
    state.counters["wall_ms"] = wallMicros / ids / 1000;
    state.counters["requests"] = requests / ids;
    state.counters["round_trips_ms"] = requestMicros / ids / 1000;
    state.counters["us_per_request"] = requests > 0 ? requestMicros / requests : 0;
    std::remove(stats.c_str());
}
BENCHMARK(BM_IpmiIdentify)->Arg(1)->Arg(2)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(5);

// The library itself: start (every session opened in parallel, then discovery) and stop.
void BM_IpmiStart(benchmark::State& state) {
    if (!ipmitest::SimulatorAvailable()) {
        state.SkipWithError("ipmi_sim is not installed");
        return;
    }
    const size_t n = static_cast<size_t>(state.range(0));
    const Rack& rack = RackOf(n);
    const std::string stats = support::TempPath("ipmi_start.stats");
    Use(rack, stats);
    void* library = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        state.SkipWithError(dlerror());
        return;
    }
    auto start =
        reinterpret_cast<xrb_start_dispatch_client_fn>(dlsym(library, "start_dispatch_client"));
    auto stop =
        reinterpret_cast<xrb_stop_dispatch_client_fn>(dlsym(library, "stop_dispatch_client"));
    double sessionMicros = 0, sessions = 0;
    for (auto _ : state) {
        if (start(nullptr) != 0) {
            state.SkipWithError("start_dispatch_client failed");
            break;
        }
        state.PauseTiming();
        stop();
        const auto figures = support::ReadSimulatorStats(stats);
        sessionMicros += Stat(figures, "session_open_us");
        sessions += Stat(figures, "sessions");
        state.ResumeTiming();
    }
    dlclose(library);
    state.counters["bmcs"] = static_cast<double>(n);
    state.counters["ms_per_session_open"] = sessions > 0 ? sessionMicros / sessions / 1000 : 0;
    std::remove(stats.c_str());
}
BENCHMARK(BM_IpmiStart)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
