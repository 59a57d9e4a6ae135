// Small persistable fakes for tests that need a component with devices: a device, a test
// whose body follows a script, a diagnosis with a fixed outcome, a component, and a
// callback that records every document it receives.
#pragma once

#include <atomic>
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

class FakeDevice : public Device {
  public:
    FakeDevice() = default;
    explicit FakeDevice(const std::string& name, bool uniquify = false) : Device(name, uniquify) {}
    FakeDevice(const FakeDevice&) = default;
    VORLAN_PERSISTENT_COPY(FakeDevice)
    const char* GetRealClassName() const override { return "FakeDevice"; }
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

    bool failDoID = false;
    int initializeCalls = 0;
    int uninitializeCalls = 0;
};

// What the body of a ScriptedTest does on each try.
enum class Script { Pass, Fail, WaitForCancel };

class ScriptedTest : public Test {
  public:
    ScriptedTest() { ++alive; }
    ScriptedTest(const std::string& name, Device* device, Script script = Script::Pass)
        : Test(name, device), script(script) {
        caption = name + " caption";
        ++alive;
    }
    ScriptedTest(const ScriptedTest& other) : Test(other), script(other.script) { ++alive; }
    ~ScriptedTest() override { --alive; }
    VORLAN_PERSISTENT_COPY(ScriptedTest)
    const char* GetRealClassName() const override { return "ScriptedTest"; }
    void ReadAndWrite(ptstream& s, direction d, unsigned int v) override {
        Test::ReadAndWrite(s, d, v);
        int stored = static_cast<int>(script);
        Transfer(s, d, stored);
        script = static_cast<Script>(stored);
    }
    bool DoRun(const XmlObject& command) override;

    Script script = Script::Pass;
    static std::atomic<int> alive;
    // Set when a WaitForCancel body has started (so a canceller knows when to act).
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
