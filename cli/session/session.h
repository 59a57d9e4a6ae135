// One run of the component: loaded with dlopen from its path as the real host does, given
// the configuration, the program's callback, the commands, and the Uninitialize document
// at the end (which saves the state file when --state is given).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "session/event_display.h"
#include "shell/options.h"
#include "vex/xml_object.h"
#include "vorlan_loader/component_api.h"

class Session {
  public:
    explicit Session(const Options& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Checks the state file, loads and initialises the component and registers the
    // callback: kGoOn when all went well, else the exit status (the reason is on standard
    // error).
    int Open();
    // Uninitialize with the configuration; the library stays loaded until exit, because
    // the common library's class registry keeps pointers into it.
    void Close();

    // One command document; the answer as text.
    std::string Execute(const std::string& command);
    // A command that may run long: Ctrl-C sends cancelCommand from a second thread while
    // it runs, as an overlapping call like the real host's.
    std::string ExecuteCancellable(const std::string& command, const std::string& cancelCommand);

    // kGoOn when the access library the component will load can be read; otherwise prints
    // why it cannot, with a hint, and returns kExitDiscoveryFailed.
    int RequireAccessLibrary();
    // Identification: sends "id", keeps the answer and returns kGoOn when it found devices;
    // otherwise prints why discovery failed and returns kExitDiscoveryFailed (kExitAnswer
    // answers kept for --xml). A status line shows on a terminal while it runs. When a
    // device could be described only in part, prints why, marks the discovery incomplete
    // and returns kGoOn.
    int Discover();
    // Before a command on a device: discovers unless the state file restored the devices
    // (each run of vexhost is a new process, and tests run on devices found by discovery).
    int EnsureDevices();
    // A command addressed to a device, after EnsureDevices. When the component does not know
    // the device and nothing was discovered in this process (a state file saved without
    // devices, or one that could not be restored), discovers and sends it once more.
    // status: kGoOn, or the exit status of a failed discovery.
    std::string ExecuteOnDevice(const std::string& command, const std::string& cancelCommand,
                                int& status);
    bool Discovered() const { return discovered; }
    // True when this process's discovery found devices but described one only in part (its
    // error says why; DiscoveryProblem holds it).
    bool DiscoveryIncomplete() const { return incomplete; }
    // The answer of this process's discovery (empty before one).
    const XmlObject& DiscoveryAnswer() const { return discoveryAnswer; }
    // Why this process's discovery failed in vexhost's words ("" when it did not fail).
    const std::string& DiscoveryProblem() const { return discoveryProblem; }
    // The same answer as it came.
    const std::string& DiscoveryText() const { return discoveryText; }
    // The device's element with its tests: from this process's discovery, or, when the state
    // file restored the devices, its kind's catalogue entry. False when there is none.
    bool DescribeDevice(const std::string& name, XmlObject& device);
    // The names of the discovered devices, comma separated.
    std::string DiscoveredNames() const;

    const Options& GetOptions() const { return options; }
    const std::string& ComponentName() const { return options.componentName; }
    // The address of a symbol of the component, or null.
    void* Symbol(const char* name) const;
    EventDisplay& Events() { return *events; }
    // A command document with that tag, addressed to this component.
    XmlObject NewCommand(const char* tag) const;
    // The configuration document given to Initialize and Uninitialize.
    std::string ConfigurationDocument() const;

  private:
    static char* Callback(const char* document);
    std::string ResolveComponentPath() const;
    void ChooseAccessLibrary() const;
    int CheckStateFile();
    // Keeps why discovery failed (in English, for the JSON document) and prints it as the
    // operator reads it; kExitDiscoveryFailed.
    int DiscoveryFailed(const std::string& why, const std::string& shownWhy);
    std::string Call(const std::string& command);
    bool ShowDebugLines() const { return options.debug || options.verbose; }

    Options options;
    vorlan_loader::ComponentApi api;
    bool initialized = false;
    bool restoredFromState = false;
    bool saveFailureTold = false;  // said at start that the state file cannot be saved
    bool discovered = false;
    bool incomplete = false;
    XmlObject discoveryAnswer;
    std::string discoveryText;
    std::string discoveryProblem;
    std::unique_ptr<EventDisplay> events;
    // The component serialises the callback per command only, and a cancel sent beside a run
    // sends an "Error" event when it names no test of the device.
    std::mutex eventsMutex;
    // Results of overlapping calls are freed only after both calls are over: the free
    // function frees the newest result, which may be the other thread's.
    std::mutex resultsMutex;
    bool deferFrees = false;
    int deferredFrees = 0;
};
