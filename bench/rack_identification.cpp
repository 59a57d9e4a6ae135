// A full identification of a rack through the component's C interface, against the IPMB
// simulator with no bus delay: the component's own CPU time per identification beside the
// time the same transactions need on a 100 kbit/s bus (the simulator's statistics), for
// 1, 4 and 12 chassis; and a state file save + restore of the 12-chassis rack.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "support/simulator.h"
#include "vorlan_loader/component_api.h"

namespace {

using vorlan_loader::ComponentApi;

const ComponentApi& GetApi() {
    return vorlan_loader::LoadOrExit(std::string(VORLAN_BUILD_DIR) + "/lib/libvorlan.so");
}

char* IgnoreEvent(const char*) {
    return nullptr;
}

std::string Temp(const std::string& name) {
    return "/tmp/bench_rack_" + std::to_string(getpid()) + "_" + name;
}

// The full rack cut to its first `chassis` chassis (the server sits in the first).
std::string Model(int chassis) {
    const std::string full = std::string(VORLAN_SOURCE_DIR) + "/examples/racks/full.xml";
    if (chassis == 12)
        return full;
    pugi::xml_document document;
    document.load_file(full.c_str());
    pugi::xml_node rack = document.child("rack");
    int kept = 0;
    for (pugi::xml_node node = rack.child("chassis"); node;) {
        pugi::xml_node next = node.next_sibling("chassis");
        if (++kept > chassis)
            rack.remove_child(node);
        node = next;
    }
    const std::string path = Temp("model" + std::to_string(chassis) + ".xml");
    document.save_file(path.c_str());
    return path;
}

// Transactions the identification of a model calls for: the start (bus configuration,
// rack record, the chassis and board areas of every position), this server's position,
// the rack record and name of the report, and per chassis its name and health queries.
long long ExpectedTransactions(const std::string& modelPath) {
    pugi::xml_document document;
    document.load_file(modelPath.c_str());
    pugi::xml_node rack = document.child("rack");
    const long server = std::strtol(rack.child("server").attribute("chassis").value(), nullptr, 0);
    long long count = 5;
    for (pugi::xml_node c : rack.children("chassis")) {
        const long type = c.attribute("productId").as_int();
        const bool blade = type == 2 || type == 7;
        const int positions = blade || type == 5 ? 10 : type == 3 ? 8 : type == 1 ? 1 : 0;
        count += 1 + 2 * positions + (blade ? 4 : type == 3 ? 7 : 0);
        if (std::strtol(c.attribute("icmb").value(), nullptr, 0) == server)
            count += 1;
    }
    return count;
}

double ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

std::string Config(const std::string& statePath) {
    std::string text = "<configuration component=\"libvorlan.so\"";
    if (!statePath.empty())
        text += " persistentFilename=\"" + statePath + "\"";
    return text + "/>";
}

void Use(const std::string& model, const std::string& stats) {
    setenv("XRBIPMB_LIBRARY", (std::string(VORLAN_BUILD_DIR) + "/lib/libxrbipmb.so").c_str(), 1);
    setenv("XRBIPMB_RACK", model.c_str(), 1);
    setenv("XRBIPMB_STATS", stats.c_str(), 1);
    unsetenv("XRBIPMB_BUS_KBPS");  // no simulated delay: the component's time alone
}

void BM_Identify(benchmark::State& state) {
    const int chassis = static_cast<int>(state.range(0));
    const std::string model = Model(chassis);
    const std::string stats = Temp("identify.stats");
    Use(model, stats);
    const ComponentApi& api = GetApi();
    api.Initialize(Config("").c_str());
    api.RegisterCallback(&IgnoreEvent);
    double cpu = 0;
    for (auto _ : state) {
        const double before = ThreadCpuMicros();
        benchmark::DoNotOptimize(api.ExecuteXMLCommand("<id/>"));
        api.FreeLastExecuteXMLCommandResult();
        cpu += ThreadCpuMicros() - before;
    }
    api.Uninitialize(nullptr);  // stops the last session: its statistics are one identification
    const auto bus = support::ReadSimulatorStats(stats);
    const double cpuPerId = cpu / static_cast<double>(state.iterations());
    const double busMicros =
        static_cast<double>(bus.count("bus_time_us") ? bus.at("bus_time_us") : 0);
    state.counters["chassis"] = chassis;
    state.counters["cpu_us"] = cpuPerId;
    state.counters["bus_us_100k"] = busMicros;
    state.counters["cpu_pct_of_bus"] = busMicros > 0 ? 100.0 * cpuPerId / busMicros : 0;
    state.counters["transactions"] =
        static_cast<double>(bus.count("operations") ? bus.at("operations") : 0);
    state.counters["beyond_expected"] =
        state.counters["transactions"] - static_cast<double>(ExpectedTransactions(model));
    std::remove(stats.c_str());
}
BENCHMARK(BM_Identify)->Arg(1)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond);

// Unload with save and load with restore of the identified 12-chassis rack; the restored
// navigator keeps its FRU cache, so the restore reads the rack record only.
void BM_StateSaveRestore(benchmark::State& state) {
    const std::string stats = Temp("state.stats");
    const std::string statePath = Temp("rack.state");
    Use(Model(12), stats);
    const ComponentApi& api = GetApi();
    api.Initialize(Config(statePath).c_str());
    api.RegisterCallback(&IgnoreEvent);
    api.Execute("<id/>");
    for (auto _ : state) {
        api.Uninitialize(Config(statePath).c_str());
        api.Initialize(Config(statePath).c_str());
    }
    api.Uninitialize(nullptr);
    const auto restored = support::ReadSimulatorStats(stats);
    std::ifstream file(statePath, std::ios::binary | std::ios::ate);
    state.counters["state_bytes"] = static_cast<double>(file.tellg());
    state.counters["restore_transactions"] =
        static_cast<double>(restored.count("operations") ? restored.at("operations") : 0);
    state.counters["restore_area_reads"] = static_cast<double>(
        restored.count("op_ipmb_get_data_ex") ? restored.at("op_ipmb_get_data_ex") : 0);
    std::remove(statePath.c_str());
    std::remove(stats.c_str());
}
BENCHMARK(BM_StateSaveRestore)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
