// ZoneSettingsTest: one chassis must report the power zone the user expects. The zone comes
// from the navigator's cache, filled when the rack was identified; nothing is sent to the rack.
#pragma once

#include "persist/class_registrar.h"
#include "test/numeric_parameter.h"
#include "test/test.h"
#include "vorlan/export.h"

class Device;

class VORLAN_EXPORT ZoneSettingsTest : public Test {
  public:
    ZoneSettingsTest();
    explicit ZoneSettingsTest(Device* device);
    ZoneSettingsTest(const ZoneSettingsTest& other);
    ~ZoneSettingsTest() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    const char* GetRealClassName() const override { return "ZoneSettingsTest"; }
    VORLAN_PERSISTENT_COPY(ZoneSettingsTest)
    std::string GetXmlString() const override;
    void SetParameters() override;
    bool DoRun(const XmlObject& command) override;

  private:
    NumericParameter<int> chassisNumber;
    NumericParameter<int> expectedPowerZone;
};
