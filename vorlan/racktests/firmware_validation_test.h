// FirmwareValidationTest: a chassis controller's firmware revision, as cached at
// identification, must reach a minimum revision and must not be one that the optional
// firmware list file excludes for that chassis.
#pragma once

#include "persist/class_registrar.h"
#include "test/numeric_parameter.h"
#include "test/string_parameter.h"
#include "test/test.h"
#include "vorlan/export.h"

class Device;

class VORLAN_EXPORT FirmwareValidationTest : public Test {
  public:
    FirmwareValidationTest();
    explicit FirmwareValidationTest(Device* device);
    FirmwareValidationTest(const FirmwareValidationTest& other);
    ~FirmwareValidationTest() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    const char* GetRealClassName() const override { return "FirmwareValidationTest"; }
    VORLAN_PERSISTENT_COPY(FirmwareValidationTest)
    std::string GetXmlString() const override;
    void SetParameters() override;
    bool DoRun(const XmlObject& command) override;

    // Splits "major.minor" in place (see FetchFirmwareRevision); callers pass a copy.
    static void FetchFWRevisionNo(char* text, int* major, int* minor);

  private:
    NumericParameter<int> chassisNumber;
    StringParameter minimumRevision;
    StringParameter firmwareListFile;
};
