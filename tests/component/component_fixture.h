// A test of the C interface: the component is left uninitialised and the host settings
// cleared after each test; events go to the EventRecorder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/component_api.h"
#include "support/fakes.h"

class ComponentApiTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // <configuration component=NAME persistentFilename=PATH debugEnabled=DEBUG/>; empty
    // values are left out.
    static std::string Config(const std::string& statePath = "", const std::string& debug = "",
                              const std::string& name = "libvorlan.so");
    // A state file holding a FakeComponent with device dev0 and its tests pass (passes),
    // fail (fails) and wait (runs until canceled).
    static void WriteStateWithDevice(const std::string& path);
    // Initialises from such a file and registers the recording callback.
    void InitializeWithDevice();
    std::string TempPath(const std::string& name) const;

    const ComponentApi& api = LoadedComponent();
    std::string statePath;
};

// The root element of an answer.
XmlObject Parse(const std::string& answer);
