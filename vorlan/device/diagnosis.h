// Diagnosis: a named check of one device, run on a "runDiagnosis" command. Run frames the
// check: result element, every kind of error caught, elapsed time stamped.
#pragma once

#include <string>

#include "vex/persist.h"
#include "vex/xml_object.h"
#include "vorlan/export.h"

class Device;

// Derived checks implement Diagnose and fill the result with the Add helpers; callers go through
// Run, which supplies the error handling and the timing.
class VORLAN_EXPORT Diagnosis : public Persistent {
  public:
    // Leaves the device null, so Run reports "Device not found" until ReadAndWrite or SetDevice
    // supplies one.
    Diagnosis();
    Diagnosis(const std::string& name, Device* device);
    Diagnosis(const Diagnosis& other);
    Diagnosis& operator=(const Diagnosis&) = delete;
    ~Diagnosis() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // May throw to fail the check. Called directly instead of through Run, its exceptions reach
    // the caller.
    virtual void Diagnose(XmlObject& command, XmlObject& result) = 0;

    std::string GetName() const { return name; }
    std::string GetCaption() const { return caption; }
    Device* GetDevice() const { return device; }
    void SetDevice(Device* owner) { device = owner; }
    void SetCaption(const std::string& text) { caption = text; }
    void SetDescription(const std::string& text) { description = text; }

    XmlObject Run(XmlObject& command);

    void AddInfo(XmlObject& element, const std::string& caption, Device* device = nullptr);
    void AddError(XmlObject& element, const std::string& message, const std::string& detail,
                  Device* device = nullptr);
    void AddWarning(XmlObject& element, const std::string& message, const std::string& detail);
    void AddFormattedTextFile(XmlObject& element, const std::string& fileName);
    void AddAction(XmlObject& element, const std::string& actionTag, const std::string& caption,
                   Device* device = nullptr, Device* subDevice = nullptr);
    // Tells only of errors added through AddError; an exception caught by Run does not set it.
    bool ErrorAdded() const { return errorAdded; }

  protected:
    std::string name;
    // Not owned: the destructor leaves it alone and copies point to the same device, so the device
    // must outlive them.
    Device* device;
    std::string caption;
    std::string description;
    bool errorAdded;
};
