// NoFaultsFoundTest: asks a power supply enclosure, over IPMB, for the live health of its
// power supplies and of its power supply controller, and fails on a fault bit or on a
// health query that cannot be answered. Unlike the other rack tests it sends fresh requests
// instead of reading the identification-time cache.
#pragma once

#include "persist/class_registrar.h"
#include "test/numeric_parameter.h"
#include "test/test.h"
#include "vorlan/export.h"

class Device;
class RackDevice;

class VORLAN_EXPORT NoFaultsFoundTest : public Test {
  public:
    NoFaultsFoundTest();
    explicit NoFaultsFoundTest(Device* device);
    NoFaultsFoundTest(const NoFaultsFoundTest& other);
    ~NoFaultsFoundTest() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    const char* GetRealClassName() const override { return "NoFaultsFoundTest"; }
    VORLAN_PERSISTENT_COPY(NoFaultsFoundTest)
    std::string GetXmlString() const override;
    void SetParameters() override;
    bool DoRun(const XmlObject& command) override;

    // Each returns 0 or the rack code of the failed route or query; *fault tells whether a
    // fault was seen.
    virtual int GetQuonFaultsInfo(RackDevice* device, int chassis, bool* fault);
    virtual int GetPimboFaultsInfo(RackDevice* device, int chassis, bool* fault);

  private:
    NumericParameter<int> chassisNumber;
};
