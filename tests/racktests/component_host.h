// A scripted diagnostics host for the rack tests: loads the built component with dlopen,
// points it at the simulator, answers its prompts from a list of replies and records what
// it was shown.
#pragma once

#include <string>
#include <vector>

#include "support/files.h"
#include "vex/vex.h"

namespace racktest {

using support::TempDir;

struct ShownPrompt {
    std::string text;
    std::vector<std::string> options;
    std::string type;
};

struct RunResult {
    std::string state;    // the result's currentState
    std::string message;  // errorCode of its error element, empty without one
    std::string detail;   // content of its error element
    std::vector<ShownPrompt> prompts;
};

// Environment of the simulator: the rack model (empty: its default rack) and the folder
// where it keeps EEPROMs across processes (empty: EEPROMs live in memory).
void UseRack(const std::string& modelPath, const std::string& eepromDir = "");

// One life of the component: Initialize with an optional state file, the scripted callback,
// and Uninitialize (saving to the state file) at the end.
class Session {
  public:
    explicit Session(const std::string& stateFile = "");
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    XmlObject Execute(const std::string& command);
    // Identifies the rack; the answer's device element named rack0 (empty when none).
    XmlObject Identify();
    // Runs a test of rack0 with the given attributes (e.g. `chassisNo="1" retries="0"`),
    // answering its prompts with replies in order (a missing reply answers "").
    RunResult Run(const std::string& test, const std::string& attributes,
                  const std::vector<std::string>& replies = {});

  private:
    std::string configuration;
};

// Called with each event and progress document (not prompts) while a command runs.
using EventHook = void (*)(const XmlObject& event);
void SetEventHook(EventHook hook);

}  // namespace racktest
