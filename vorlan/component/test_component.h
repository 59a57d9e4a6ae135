// TestComponent: the base of a loadable diagnostics component. It owns the devices, routes
// every command document by its tag, turns errors into result documents, and is the one
// road by which events, progress and prompts reach the host's callback.
#pragma once

#include <atomic>
#include <memory>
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

// A command's turn at the host's callback. Each top-level command has a gate of its own: the
// calling thread carries it for the command's length and locks it for each call of the
// callback. A thread the command starts for a prompt carries the same gate, so one command's
// calls of the callback never overlap while other commands' calls may. A command sent from
// inside the callback (on the same thread) is part of the command it interrupts and keeps
// its gate.
class VORLAN_EXPORT CallbackGate {
  public:
    using Lock = std::shared_ptr<std::recursive_mutex>;

    // The calling thread's gate; empty outside any command.
    static Lock Current();
    // The gate for a command on the calling thread: the thread's own, else a new one.
    static Lock ForCommand();

    // Gives the calling thread `gate` (empty: none) until the scope ends.
    explicit CallbackGate(Lock gate);
    ~CallbackGate();
    CallbackGate(const CallbackGate&) = delete;
    CallbackGate& operator=(const CallbackGate&) = delete;

  private:
    Lock gate;
    const CallbackGate* previous;  // the scope this one hides, restored at its end
};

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
    // Calls are serialised by the calling thread's CallbackGate, so a prompt thread and the
    // test thread never overlap in it while other commands' calls go on beside them. Calls
    // from a thread with no gate (outside any command) share one gate of the component. The
    // lock is recursive so a callback that re-enters the component on its own thread and
    // causes an event does not deadlock.
    std::string SendEventNotification(const std::string& text);
    void WriteEventLog(const std::string& caption, const std::string& description);
    // The "Error" event of an error element (code " - " key ";" content), as every error
    // answered to the host is logged.
    void WriteErrorEvent(const XmlObject& error);

    // The folder diagnostics write to: KQDIAGSWRITEDIR when it names an existing folder
    // (one trailing "/" removed), else ".". Computed once per process.
    static std::string GetDiagsWriteDirectory();
    static std::string diagsWriteDirectory;

    void SetComponentName(const std::string& name) { componentName = name; }
    std::string GetComponentName() const { return componentName; }
    // Does not wait: calls in progress finish in the callback they started in.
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
    // Read by every command's events at once, replaced by SetCallback.
    std::atomic<EventCallback> eventCallback;
    std::string componentName;

  private:
    std::string CancelHeld(const XmlObject& command);

    // The gate of calls made outside any command.
    std::recursive_mutex ungatedCallbackMutex;
    DeviceActivity activity;
};
