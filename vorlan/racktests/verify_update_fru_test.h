// VerifyUpdateFruTest: verifies, or rewrites, the serial number in the board area of rack
// components' FRU data. The components come from an XML input file (fru_input_file.h) or,
// without one, from a serial number the operator types in. Verification reads the
// navigator's cache; an update writes to the rack.
#pragma once

#include "persist/class_registrar.h"
#include "racktests/fru_input_file.h"
#include "test/enumeration_parameter.h"
#include "test/string_parameter.h"
#include "test/test.h"
#include "vorlan/export.h"

class Device;
class CRackIpmb;
class RackDevice;

class VORLAN_EXPORT VerifyUpdateFruTest : public Test {
  public:
    // Outcome codes of the per-component checks.
    enum CheckCode {
        kCheckPassed = 0,
        kIcmbMismatch = 1,  // also a chassis number outside the cache
        kNoSuchDevice = 2,
        kSerialMismatch = 3,
        kWriteFailed = 4,
    };
    static constexpr int kReadBackSize = 80;

    VerifyUpdateFruTest();
    explicit VerifyUpdateFruTest(Device* device);
    VerifyUpdateFruTest(const VerifyUpdateFruTest& other);
    ~VerifyUpdateFruTest() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    const char* GetRealClassName() const override { return "VerifyUpdateFruTest"; }
    VORLAN_PERSISTENT_COPY(VerifyUpdateFruTest)
    std::string GetXmlString() const override;
    void SetParameters() override;
    bool DoRun(const XmlObject& command) override;

    virtual bool VerifyFruData(const XmlObject& command);
    virtual bool UpdateFruData(const XmlObject& command);
    // Check component entry `index`; *code receives the outcome, readBack (size bytes, always
    // terminated) the serial number read (verify) or meant to be written (update).
    virtual bool TestVerifyFruData(RackDevice* device, int index, int* code,
                                   unsigned char* readBack, int size);
    virtual bool TestUpdateFruData(RackDevice* device, int index, int* code,
                                   unsigned char* readBack, int size);

    // The run's component table (for inspection).
    const FruComponentTable& GetComponents() const { return components; }
    int GetComponentCount() const { return componentCount; }

  private:
    void ReadOperatorEntry();
    // The cached component of the entry's chassis at the entry's I2C address, walking as
    // both checks do; -1 with *code set when there is none.
    int FindComponent(const CRackIpmb& navigator, const FruComponentEntry& entry, int* code) const;
    [[noreturn]] void ThrowCheckFailure(int code, const FruComponentEntry& entry,
                                        const char* readBack) const;

    EnumerationParameter optionsParameter;
    StringParameter inputFileParameter;
    FruComponentTable components{};
    int componentCount = 0;
};
