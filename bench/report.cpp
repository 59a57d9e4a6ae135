// vexhost report of the 12-chassis rack (examples/racks/full.xml) from an identification
// answer the component already gave: the rack model, the HTML page with its drawing, the
// JSON, and both files written through their temporary files. The discovery itself is
// measured beside it, for the whole road of one report on a bus without delay.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "rack/identified_rack.h"
#include "report/report_data.h"
#include "report/report_file.h"
#include "report/report_json.h"
#include "report/report_page.h"
#include "vex/xmldef.h"
#include "vorlan_loader/component_api.h"

namespace {

char* IgnoreEvent(const char*) {
    return nullptr;
}

const vorlan_loader::ComponentApi& Component() {
    static const vorlan_loader::ComponentApi* api = [] {
        const vorlan_loader::ComponentApi& loaded =
            vorlan_loader::LoadOrExit(std::string(VORLAN_BUILD_DIR) + "/lib/libvorlan.so");
        setenv("XRBIPMB_LIBRARY", (std::string(VORLAN_BUILD_DIR) + "/lib/libxrbipmb.so").c_str(),
               1);
        setenv("XRBIPMB_RACK",
               (std::string(VORLAN_SOURCE_DIR) + "/examples/racks/full.xml").c_str(), 1);
        unsetenv("XRBIPMB_BUS_KBPS");
        loaded.Initialize("<configuration component=\"libvorlan.so\"/>");
        loaded.RegisterCallback(&IgnoreEvent);
        return &loaded;
    }();
    return *api;
}

std::string Identify() {
    return Component().Execute("<id/>");
}

// Returns the size of the page.
size_t WriteReport(const std::string& identification, const std::string& folder) {
    XmlObject answer(identification);
    ReportData data;
    data.rack = BuildIdentifiedRack(*answer.FindObjects(xmldef::device).front());
    data.header = {"2024-01-01T00:00:00+00:00", "bench", "8.2.0", "", "8.2.0"};
    std::string problem;
    const std::string page = ReportPage(data, RandomNonce());
    if (!WriteReportFile(folder + "/report.html", page, kReportMarker, problem) ||
        !WriteReportFile(folder + "/report.json",
                         ReportJson(data).dump(2, ' ', false, Json::error_handler_t::replace),
                         kReportJsonMarker, problem)) {
        std::fprintf(stderr, "bench_report: %s\n", problem.c_str());
        std::exit(1);
    }
    return page.size();
}

std::string Folder() {
    static const std::string folder = [] {
        std::string pattern = "/tmp/bench_report_XXXXXX";
        return std::string(mkdtemp(&pattern[0]));
    }();
    return folder;
}

void BM_ReportFromIdentification(benchmark::State& state) {
    const std::string identification = Identify();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = WriteReport(identification, Folder());
    state.counters["pageBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReportFromIdentification)->Unit(benchmark::kMillisecond);

void BM_DiscoveryAndReport(benchmark::State& state) {
    for (auto _ : state)
        WriteReport(Identify(), Folder());
}
BENCHMARK(BM_DiscoveryAndReport)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::system(("rm -rf '" + Folder() + "'").c_str());
    return 0;
}
