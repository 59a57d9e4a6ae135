// One run of the component: loaded with dlopen from its path as the real host does, given
// the configuration, the program's callback, the commands, and the Uninitialize document
// at the end (which saves the state file when --state is given).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "event_display.h"
#include "options.h"
#include "vex/xml_object.h"
#include "vorlan_loader/component_api.h"

class Session {
  public:
    explicit Session(const Options& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Loads and initialises the component and registers the callback; false (with the
    // reason on standard error) when it cannot.
    bool Open();
    // Uninitialize with the configuration; the library stays loaded until exit, because
    // the common library's class registry keeps pointers into it.
    void Close();

    // One command document; the answer as text.
    std::string Execute(const std::string& command);
    // A command that may run long: Ctrl-C sends cancelCommand from a second thread while
    // it runs, as an overlapping call like the real host's.
    std::string ExecuteCancellable(const std::string& command, const std::string& cancelCommand);

    // Discovers the devices (an "id" command) unless the state file restored them: each
    // run of vexhost is a new process, and tests run on devices found by discovery.
    void EnsureDevices();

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
    std::string Call(const std::string& command);

    Options options;
    vorlan_loader::ComponentApi api;
    bool initialized = false;
    bool restoredFromState = false;
    std::unique_ptr<EventDisplay> events;
    // Results of overlapping calls are freed only after both calls are over: the free
    // function frees the newest result, which may be the other thread's.
    std::mutex resultsMutex;
    bool deferFrees = false;
    int deferredFrees = 0;
};
