// Saving and restoring the component's state file: a component with N devices of seven
// tests each, written and read back, for N = 10, 100 and 1000 (the cost should grow
// linearly with N).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "component/test_component.h"
#include "device/device.h"
#include "persist/class_registrar.h"
#include "persist/stream_ops.h"
#include "test/test.h"
#include "vex/xml_object.h"
#include "vex/xmldef.h"

namespace {

// The smallest concrete device: it adds no data of its own, so the state file holds just what
// Device stores for it.
class BenchDevice : public Device {
  public:
    BenchDevice() = default;
    explicit BenchDevice(const std::string& name) : Device(name, false) {}
    BenchDevice(const BenchDevice&) = default;
    VORLAN_PERSISTENT_COPY(BenchDevice)
    const char* GetRealClassName() const override { return "BenchDevice"; }
    void ReadAndWrite(ptstream& s, direction d, unsigned int v) override {
        Device::ReadAndWrite(s, d, v);
    }
    void DoID(XmlObject&, bool) override {}
};

class BenchTest : public Test {
  public:
    BenchTest() = default;
    // Caption and description are filled in so that each stored test carries some text. The test
    // named test3 gets the caption "Bench test test3".
    BenchTest(const std::string& name, Device* device) : Test(name, device) {
        caption = "Bench test " + name;
        description = "A test that only exists to be stored";
    }
    BenchTest(const BenchTest&) = default;
    VORLAN_PERSISTENT_COPY(BenchTest)
    const char* GetRealClassName() const override { return "BenchTest"; }
    void ReadAndWrite(ptstream& s, direction d, unsigned int v) override {
        Test::ReadAndWrite(s, d, v);
    }
    bool DoRun(const XmlObject&) override { return true; }
};

class BenchComponent : public TestComponent {
  public:
    BenchComponent() = default;
    BenchComponent(const BenchComponent&) = default;
    VORLAN_PERSISTENT_COPY(BenchComponent)
    const char* GetRealClassName() const override { return "BenchComponent"; }
    void ReadAndWrite(ptstream& s, direction d, unsigned int v) override {
        TestComponent::ReadAndWrite(s, d, v);
    }
    std::string Catalog() override { return "<catResult/>"; }
    std::string ID() override { return "<idResult/>"; }
};

// These objects are constructed during static initialisation, so the three classes are registered
// before main starts a benchmark.
ClassRegistrar<BenchDevice> BenchDeviceClassRegistrar;
ClassRegistrar<BenchTest> BenchTestClassRegistrar;
ClassRegistrar<BenchComponent> BenchComponentClassRegistrar;

// Builds the object graph to be saved. Device names are unique, while the test names test0 to
// test6 repeat in every device; each test also receives a pointer to its device. With 1000 devices
// the graph holds 7000 tests.
std::unique_ptr<BenchComponent> MakeComponent(int devices) {
    auto component = std::make_unique<BenchComponent>();
    component->SetComponentName("libvorlan.so");
    for (int d = 0; d < devices; ++d) {
        auto* device = new BenchDevice("rack" + std::to_string(d));
        for (int t = 0; t < 7; ++t)
            device->AddTest(new BenchTest("test" + std::to_string(t), device));
        component->GetDevices().insert(device);
    }
    return component;
}

std::string StatePath() {
    // The process id keeps two runs at the same time from writing to one file.
    return "/tmp/bench_state_file_" + std::to_string(getpid()) + ".state";
}

void BM_SaveAndRestore(benchmark::State& state) {
    const int devices = static_cast<int>(state.range(0));
    // The component is built once and only read by the loop, so its construction is not timed.
    auto component = MakeComponent(devices);
    const std::string path = StatePath();
    for (auto _ : state) {
        {
            // The inner block ends the output stream before the same path is opened for reading.
            // The result of close is checked because buffered data may fail to be written only
            // then.
            optstream out(path);
            out.WriteReference(component.get());
            if (!out.close())
                state.SkipWithError("save failed");
        }
        iptstream in(path);
        // The unique_ptr takes over the restored component and destroys it in each pass, so that
        // teardown is timed too.
        std::unique_ptr<TestComponent> restored(
            ReadTypedReference<TestComponent>(in, ReferenceKind::Owned));
        // The null check must come first, as the size is read through the pointer. The comparison
        // covers the number of devices, not their tests.
        if (!restored || restored->GetDevices().size() != static_cast<size_t>(devices))
            state.SkipWithError("restore failed");
        benchmark::DoNotOptimize(restored.get());
    }
    std::remove(path.c_str());
    // Gives the N for the linear fit that Complexity(benchmark::oN) requests below.
    state.SetComplexityN(devices);
    state.counters["devices"] = devices;
}

BENCHMARK(BM_SaveAndRestore)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
