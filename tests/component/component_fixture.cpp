/*
 * Sets up and clears away the state around each C interface test and builds its input:
 * configuration documents, state files and temporary paths. InitializeWithDevice joins these
 * steps, writing a state file, initialising from it and then registering the recorder.
 */
#include "component_fixture.h"

#include <unistd.h>

#include "component/entry_points.h"
#include "vex/platform.h"

void ComponentApiTest::SetUp() {
    EventRecorder::Reset();
    statePath = TempPath("state");
}

void ComponentApiTest::TearDown() {
    api.Uninitialize(nullptr);
    dvmClearHostSettings();
    unlink(statePath.c_str());
    // A test that calls the raw functions must free as many results as it obtained, or it fails
    // here.
    EXPECT_TRUE(executeXMLCommandResultStack.empty());
    EXPECT_TRUE(setCallbackResultStack.empty());
}

std::string ComponentApiTest::Config(const std::string& path, const std::string& debug,
                                     const std::string& name) {
    XmlObject configuration;
    configuration.SetTag("configuration");
    if (!name.empty())
        configuration.SetAttribute("component", name);
    if (!path.empty())
        configuration.SetAttribute("persistentFilename", path);
    if (!debug.empty())
        configuration.SetAttribute("debugEnabled", debug);
    return configuration.GetXmlString();
}

void ComponentApiTest::WriteStateWithDevice(const std::string& path) {
    FakeComponent component;
    FakeDevice* device = component.Add(new FakeDevice("dev0"));
    device->AddTest(new ScriptedTest(device, "pass", {Outcome::Pass}));
    device->AddTest(new ScriptedTest(device, "fail", {Outcome::Fail}));
    device->AddTest(new ScriptedTest(device, "wait", {Outcome::WaitForCancel}));
    optstream out(path);
    out.WriteReference(&component);
    // A failed assertion leaves only this function; the caller carries on and meets its own check
    // of IsInitialized.
    ASSERT_TRUE(out.close());
}

void ComponentApiTest::InitializeWithDevice() {
    WriteStateWithDevice(statePath);
    // The file must exist before this call reads it, and the callback can be registered only
    // afterwards, since an uninitialised component answers with an error.
    api.Initialize(Config(statePath).c_str());
    ASSERT_TRUE(api.IsInitialized());
    api.RegisterCallback(&EventRecorder::Callback);
}

std::string ComponentApiTest::TempPath(const std::string& name) const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? info->name() : "x";
    // A slash in a parameterised test's name would be taken as a folder, so "Case/0" becomes
    // "Case_0". The process id keeps parallel runs apart.
    for (char& c : test)
        if (c == '/')
            c = '_';
    return ::testing::TempDir() + "/component_" + std::to_string(getpid()) + "_" + test + "_" +
           name;
}

XmlObject Parse(const std::string& answer) {
    return XmlObject(answer);
}
