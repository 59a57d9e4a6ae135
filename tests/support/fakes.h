// Small persistable fakes for tests that need a component with devices: a device, a test
// whose tries follow a script, a diagnosis with a fixed outcome, a component, and a
// callback that records every document it receives.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "component/test_component.h"
#include "device/device.h"
#include "device/diagnosis.h"
#include "persist/class_registrar.h"
#include "persist/stream_ops.h"
#include "test/test.h"
#include "vex/xml_object.h"
#include "vex/xmldef.h"

// A call count that overlapping runs may raise from several threads at once.
class CallCount {
  public:
    CallCount() = default;
    CallCount(const CallCount& other) : count_(other.count_.load()) {}
    CallCount& operator=(const CallCount& other) {
        count_ = other.count_.load();
        return *this;
    }
    void operator++() { ++count_; }
    operator int() const { return count_.load(); }

  private:
    std::atomic<int> count_{0};
};

class FakeDevice : public Device {
  public:
    explicit FakeDevice(const std::string& name = "Rack0", bool uniquify = false)
        : Device(name, uniquify) {}
    FakeDevice(const FakeDevice&) = default;
    VORLAN_PERSISTENT_COPY(FakeDevice)
    const char* GetRealClassName() const override { return "FakeDevice"; }
    std::string GetClassName() const override {
        return className.empty() ? Device::GetClassName() : className;
    }
    void ReadAndWrite(ptstream& s, direction d, unsigned int v) override {
        Device::ReadAndWrite(s, d, v);
    }
    void Initialize() override { ++initializeCalls; }
    void Uninitialize() override { ++uninitializeCalls; }
    void DoID(XmlObject& element, bool catalogOnly) override {
        if (failDoID)
            throw VexError("DoID failed", "no answer");
        element.SetAttribute("catalogOnly", catalogOnly ? "1" : "0");
    }
    void AddPropertyForTest(const std::string& name, const std::string& value);

    std::string className;  // empty: the device class of the framework
    bool failDoID = false;
    CallCount initializeCalls;
    CallCount uninitializeCalls;
};

// What one try of a ScriptedTest does.
enum class Outcome {
    Pass,
    Fail,
    WaitForCancel,  // polls the cancel flag for up to 5 s, then passes
    ThrowVex,
    ThrowFrontend,
    ThrowCString,
    ThrowRuntime,
    ThrowString,
    ThrowInt
};

// A test whose tries take their outcomes from a script, with hooks into each step. Only
// the script is stored with the test's own fields; the hooks stay behind.
class ScriptedTest : public Test {
  public:
    ScriptedTest() { ++alive; }
    explicit ScriptedTest(Device* device, const std::string& name = "T1",
                          std::deque<Outcome> script = {})
        : Test(name, device), outcomes(std::move(script)) {
        ++alive;
    }
    ScriptedTest(const ScriptedTest& other);
    ~ScriptedTest() override { --alive; }
    VORLAN_PERSISTENT_COPY(ScriptedTest)
    const char* GetRealClassName() const override { return "ScriptedTest"; }
    void ReadAndWrite(ptstream& s, direction d, unsigned int v) override;

    std::deque<Outcome> outcomes;  // one per try, the last one repeats; empty passes
    std::function<void(ScriptedTest&)> onTry, onSetup, onCleanup;
    std::function<void()> onSetParameters;
    std::vector<std::string> tryAttributes;  // currentTry as each try saw it
    int setups = 0, cleanups = 0;
    bool locks = false;

    bool LocksDevice() override { return locks; }
    void SetParameters() override {
        if (onSetParameters)
            onSetParameters();
    }
    void DoSetup(const XmlObject&) override {
        ++setups;
        if (onSetup)
            onSetup(*this);
    }
    void DoCleanup(const XmlObject&) override {
        ++cleanups;
        if (onCleanup)
            onCleanup(*this);
    }
    bool DoRun(const XmlObject& command) override;
    int Tries() const { return static_cast<int>(tryAttributes.size()); }

    // Settings a derived test makes in its constructor.
    void SetInteractive(bool on) { interactive = on; }
    void SetRomTest(bool on) { romTest = on; }
    void SetCaption(const std::string& text) { caption = text; }
    void SetBlankPromptTitle(bool on) { blankPromptTitle = on; }
    void SetLastCpu(int cpu) { lastCpu = cpu; }
    void SetCatalogExtras(bool runNow, int uiTime, const std::string& why) {
        runMeNow = runNow;
        disableUITime = uiTime;
        unavailable = why;
    }

    static std::atomic<int> alive;
    // Set when a WaitForCancel try has started (so a canceller knows when to act).
    static std::atomic<bool> waiting;
};

class FakeDiagnosis : public Diagnosis {
  public:
    enum class Throws { Nothing, VexErr, Text, String, StdException, Other };
    FakeDiagnosis() = default;
    FakeDiagnosis(const std::string& name, Device* device, std::string state,
                  Throws throws = Throws::Nothing)
        : Diagnosis(name, device), state(std::move(state)), throws(throws) {}
    FakeDiagnosis(const FakeDiagnosis&) = default;
    VORLAN_PERSISTENT_COPY(FakeDiagnosis)
    const char* GetRealClassName() const override { return "FakeDiagnosis"; }
    void Diagnose(XmlObject& command, XmlObject& result) override;

    std::string state;
    Throws throws = Throws::Nothing;
};

class FakeComponent : public TestComponent {
  public:
    FakeComponent() = default;
    FakeComponent(const FakeComponent&) = default;
    VORLAN_PERSISTENT_COPY(FakeComponent)
    const char* GetRealClassName() const override { return "FakeComponent"; }
    void ReadAndWrite(ptstream& s, direction d, unsigned int v) override {
        TestComponent::ReadAndWrite(s, d, v);
    }
    std::string Catalog() override;
    std::string ID() override;
    // Takes ownership.
    FakeDevice* Add(FakeDevice* device) {
        devices.insert(device);
        return device;
    }
};

// Records callback documents; replies with `reply` to prompts (null for everything else).
class EventRecorder {
  public:
    static char* Callback(const char* document);
    static void Reset();
    static std::vector<std::string> Documents();
    // The diagEvent documents as "CAPTION|DESCRIPTION".
    static std::vector<std::string> EventLines();
    static std::vector<XmlObject> WithTag(const std::string& tag);
    static std::string reply;

  private:
    static std::mutex mutex;
    static std::vector<std::string> documents;
};
