// RackDevice: the device that stands for the whole rack. It owns the rack navigator,
// reports the rack topology in its identification, creates the rack tests and turns
// navigator status codes into messages for them.
#pragma once

#include <string>

#include "device/device.h"
#include "persist/class_registrar.h"
#include "rack/racknav_codes.h"
#include "vorlan/export.h"

class CRackIpmb;

class VORLAN_EXPORT RackDevice : public Device {
  public:
    RackDevice();
    explicit RackDevice(const std::string& name);
    // Copies the Device part; a source navigator is copied too (the copy starts its own
    // dispatcher).
    RackDevice(const RackDevice& other);
    ~RackDevice() override;

    Persistent* CreateCopy() const override { return new RackDevice(*this); }
    void CopyFromPointer(const Persistent* other) override;
    const char* GetRealClassName() const override { return "RackDevice"; }
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    std::string GetClassName() const override;
    void DoID(XmlObject& element, bool catalogOnly) override;

    // Creates the navigator when there is none and starts its dispatcher.
    RACKNAVcode Startup();
    static void ErrorCodeToString(RACKNAVcode code, std::string& text);
    static std::string ErrorCodeToString(int code);

    int LockDevice() { return 1; }
    void FreeDevice() {}
    int ReadNrvSecurityJumper() { return 0; }

    CRackIpmb* GetNavigator() const { return rackNav; }

    CRackIpmb* rackNav;

  private:
    void SetDefaults() { rackNav = nullptr; }
};
