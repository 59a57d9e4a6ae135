// Device: a named unit the component can test. It owns its tests, diagnoses and properties,
// describes itself in identification documents, and runs a test or its diagnoses.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "device/interface.h"
#include "vex/persist.h"
#include "vex/xml_object.h"
#include "vorlan/export.h"

class Test;
class Diagnosis;
class Property;

// TestComponent keeps devices in a set ordered by name and guards their use with its
// DeviceActivity; this class has no lock of its own. A derived class supplies at least DoID.
class VORLAN_EXPORT Device : public Persistent {
  public:
    Device();
    Device(const Device& other);
    // Assigning member by member would leave two devices deleting the same tests, diagnoses and
    // properties.
    Device& operator=(const Device&) = delete;
    // With uniquify, a trailing number is replaced by the smallest free one (see Naming).
    Device(const std::string& name, bool uniquify);
    ~Device() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

    virtual std::string GetClassName() const;
    // ID and RunTest call this pair around their work, and ID skips it for a catalogue.
    // Uninitialize also runs when the work ends in an error, so it must cope with an unfinished
    // operation.
    virtual void Initialize() {}
    virtual void Uninitialize() {}
    virtual void DeviceAction(XmlObject& command) {}
    // With catalogOnly set, ID has not called Initialize, so an override may not rely on anything
    // that sets up.
    virtual void DoID(XmlObject& element, bool catalogOnly) = 0;

    bool operator<(const Device& other) const;

    std::string GetName() const { return name; }
    std::string GetCaption() const { return caption; }
    std::string GetDescription() const { return description; }
    void SetCaption(const std::string& text) { caption = text; }
    void SetDescription(const std::string& text) { description = text; }
    bool IsBusy() const { return busy; }
    void SetBusyFlag(bool flag) { busy = flag; }

    void AddTest(Test* test);
    void AddTestAndId(Test* test, XmlObject& element);
    Test* FindTest(const std::string& name);
    const std::list<Test*>& GetTests() const { return tests; }
    void AddDiagnosis(Diagnosis* diagnosis);
    Diagnosis* FindDiagnosis(const std::string& name);
    const std::list<Diagnosis*>& GetDiagnoses() const { return diagnoses; }
    void AddInterface(const std::string& name, const std::string& caption,
                      const std::string& description, int role);
    void AddProperty(Property* property);
    void AddPropertyListToXml(XmlObject& element);
    void AddInterfaceListToXml(XmlObject& element);

    std::string ID(bool catalogOnly);
    std::string RunTest(XmlObject& command);
    void CancelTest(const XmlObject& command);
    std::string RunDiagnosis(XmlObject& command);

    void WriteEventLog(const std::string& caption, const std::string& description);

    // T must be complete where this is used: the owned classes are only declared above, and
    // deleting through an incomplete type can be undefined, so device.cpp includes their headers.
    template <typename T>
    static void FreeList(std::list<T*>& items) {
        for (T* item : items)
            delete item;
        items.clear();
    }

  protected:
    std::string name;
    // Copied and saved with the device, but RunTest does not consult it; the test's RunClaim keeps
    // two runs apart.
    bool busy;
    std::string caption;
    std::string description;
    std::list<Test*> tests;
    std::vector<Interface> interfaces;
    std::list<Diagnosis*> diagnoses;
    std::list<Property*> properties;
};
