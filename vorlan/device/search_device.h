// SearchDevice: a throw-away device that carries only a name; the key of look-ups by name.
#pragma once

#include "device/device.h"
#include "persist/class_registrar.h"

class VORLAN_EXPORT SearchDevice : public Device {
  public:
    SearchDevice() = default;
    explicit SearchDevice(const std::string& name) : Device(name, false) {}
    SearchDevice(const SearchDevice& other) = default;
    ~SearchDevice() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override {}
    const char* GetRealClassName() const override { return "SearchDevice"; }
    VORLAN_PERSISTENT_COPY(SearchDevice)
    void DoID(XmlObject& element, bool catalogOnly) override {}
};
