// While the component works, what it prints on standard output is caught, so standard
// output carries only the answer. The topology report's debug lines ("tempBuf = ...",
// "test = ... (size = N)") and its lines about the management processor of the server's
// chassis ("Error getting kestol information", "error getting NET function.") are shown on
// standard error only when asked for (--debug, -v); the latter are told in vexhost's own
// words as a notice, since the rack view already shows that chassis as not reported. Every
// other line is shown there always.
#pragma once

#include <memory>
#include <string>

#include "session/caught_output.h"

// True for a debug line of the component's topology report.
bool IsComponentDebugLine(const std::string& line);

// True for a line the topology report prints when the management processor of the
// server's own chassis does not answer; the report then leaves that chassis out.
bool IsManagementProcessorLine(const std::string& line);

class ComponentStdout {
  public:
    explicit ComponentStdout(bool showDebugLines);
    // Restores standard output and passes on what was caught.
    ~ComponentStdout();
    ComponentStdout(const ComponentStdout&) = delete;
    ComponentStdout& operator=(const ComponentStdout&) = delete;

  private:
    bool showDebugLines;
    std::unique_ptr<CaughtOutput> caught;
};
