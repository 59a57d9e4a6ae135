// TestComponent: the base of a loadable diagnostics component. It owns the devices, routes
// every command document by its tag, turns errors into result documents, and is the one
// road by which events, progress and prompts reach the host's callback.
#pragma once

#include <mutex>
#include <set>
#include <string>

#include "component/device_activity.h"
#include "vex/persist.h"
#include "vex/xml_object.h"
#include "vorlan/export.h"
#include "vorlan/vorlan.h"

class Device;

// Orders pointers by the objects they point to.
struct deref_compare {
    template <typename T>
    bool operator()(const T* a, const T* b) const {
        return *a < *b;
    }
};

using DeviceSet = std::set<Device*, deref_compare>;

class VORLAN_EXPORT TestComponent : public Persistent {
  public:
    using EventCallback = VorlanEventCallback;

    TestComponent();
    TestComponent(const TestComponent& other);
    TestComponent& operator=(const TestComponent&) = delete;
    ~TestComponent() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

    virtual void Initialize() {}
    virtual void Uninitialize() {}
    virtual std::string ExecuteXMLCommand(const std::string& command);
    virtual std::string RunTest(XmlObject& command);
    virtual std::string CancelTest(const XmlObject& command);
    virtual std::string RunDiagnosis(XmlObject& command);
    virtual void DeviceAction(XmlObject& command);
    virtual void DiagRunBegin(const XmlObject& diagRun) {}
    virtual void DiagRunEnd(const XmlObject& diagRun) {}
    virtual std::string Catalog() = 0;
    virtual std::string ID() = 0;
    virtual void QueryAll(XmlObject& element, const DeviceSet& devices);

    Device* FindDevice(const std::string& name);
    void PurgeDevices();
    DeviceSet::iterator BeginDevices() { return devices.begin(); }
    DeviceSet::iterator EndDevices() { return devices.end(); }
    DeviceSet& GetDevices() { return devices; }

    // Sends a document to the host's callback and returns its reply ("" for a null reply).
    // Throws VexError("Event callback not registered!", "") when there is no callback.
    // Calls are serialised, so a prompt thread and the test thread never overlap in it; the
    // lock is recursive so a callback that re-enters the component on its own thread and
    // causes an event does not deadlock.
    std::string SendEventNotification(const std::string& text);
    void WriteEventLog(const std::string& caption, const std::string& description);

    // The folder diagnostics write to: KQDIAGSWRITEDIR when it names an existing folder
    // (one trailing "/" removed), else ".". Computed once per process.
    static std::string GetDiagsWriteDirectory();
    static std::string diagsWriteDirectory;

    void SetComponentName(const std::string& name) { componentName = name; }
    std::string GetComponentName() const { return componentName; }
    void SetCallback(EventCallback callback);
    // True while the calling thread answers a "catalog" command: a mark of the thread, not
    // of the component, so a command overlapping a catalogue on another thread names its
    // devices as usual.
    bool CatalogInProcess() const;

    // Runs, diagnoses, device actions and prompts register here; identification is refused
    // while any is live, and they are refused while it runs.
    DeviceActivity& GetDeviceActivity() { return activity; }

  protected:
    DeviceSet devices;
    EventCallback eventCallback;
    std::string componentName;

  private:
    std::string CancelHeld(const XmlObject& command);

    std::recursive_mutex callbackMutex;
    DeviceActivity activity;
};
