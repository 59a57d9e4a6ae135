// SerialNumberFormatTest: checks the form of a blade enclosure's serial number as the rack
// reported it at identification. Reads only the navigator's cache.
#pragma once

#include "persist/class_registrar.h"
#include "test/numeric_parameter.h"
#include "test/test.h"
#include "vorlan/export.h"

class RackDevice;

class VORLAN_EXPORT SerialNumberFormatTest : public Test {
  public:
    SerialNumberFormatTest();
    explicit SerialNumberFormatTest(RackDevice* device);
    SerialNumberFormatTest(const SerialNumberFormatTest& other);
    ~SerialNumberFormatTest() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    const char* GetRealClassName() const override { return "SerialNumberFormatTest"; }
    VORLAN_PERSISTENT_COPY(SerialNumberFormatTest)
    std::string GetXmlString() const override;
    void SetParameters() override;
    bool DoRun(const XmlObject& command) override;

    // True for a well-formed blade enclosure serial number, false for an empty one; throws
    // VexError for a chassis that is no blade enclosure, a text over 10 characters or one
    // with a hyphen.
    static bool checkSerialNumberFormat(int chassisType, const char* serialNumber);

  private:
    NumericParameter<int> chassisNumber;
};
