// LedTest: the operator-guided check of the front-panel LEDs. It drives no hardware: it tells
// the operator which button to press, asks what the LEDs show and decides from the answers.
// One LED function per run, chosen by the "LedSelection" parameter.
#pragma once

#include "persist/class_registrar.h"
#include "test/enumeration_parameter.h"
#include "test/test.h"
#include "vorlan/export.h"

class Device;

class VORLAN_EXPORT LedTest : public Test {
  public:
    // An empty selection parameter, for restoring.
    LedTest();
    // No parameter until SetParameters (the device calls it when the test is added).
    explicit LedTest(Device* device);
    LedTest(const LedTest& other);
    ~LedTest() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    const char* GetRealClassName() const override { return "LedTest"; }
    VORLAN_PERSISTENT_COPY(LedTest)
    std::string GetXmlString() const override;
    // Runs at every run: replaces (and frees) the previous parameter object.
    void SetParameters() override;
    bool DoRun(const XmlObject& command) override;

    const EnumerationParameter* GetLedSelection() const { return ledSelection; }

  private:
    bool RunUidLedSequence();
    bool RunPowerZoneUpSequence();
    bool RunPowerZoneDownSequence();

    EnumerationParameter* ledSelection;  // owned
};
