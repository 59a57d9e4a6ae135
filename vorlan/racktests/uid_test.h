// UIDTest: the operator presses the UID button on the back of a power supply enclosure,
// says whether the UID LED lit, and presses the button again. Nothing is sent to the rack.
#pragma once

#include "persist/class_registrar.h"
#include "test/test.h"
#include "vorlan/export.h"

class RackDevice;

class VORLAN_EXPORT UIDTest : public Test {
  public:
    UIDTest();
    explicit UIDTest(RackDevice* device);
    UIDTest(const UIDTest& other);
    ~UIDTest() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    const char* GetRealClassName() const override { return "UIDTest"; }
    VORLAN_PERSISTENT_COPY(UIDTest)
    std::string GetXmlString() const override;
    bool DoRun(const XmlObject& command) override;
};
