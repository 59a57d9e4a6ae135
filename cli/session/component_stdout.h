// While the component works, what it prints on standard output is caught, so standard
// output carries only the answer. The topology report's debug lines ("tempBuf = ...",
// "test = ... (size = N)") are shown on standard error only when asked for (--debug, -v);
// every other line, such as "Error getting kestol information", is shown there always.
#pragma once

#include <string>

// True for a debug line of the component's topology report.
bool IsComponentDebugLine(const std::string& line);

class ComponentStdout {
  public:
    explicit ComponentStdout(bool showDebugLines);
    // Restores standard output and passes on what was caught.
    ~ComponentStdout();
    ComponentStdout(const ComponentStdout&) = delete;
    ComponentStdout& operator=(const ComponentStdout&) = delete;

  private:
    bool showDebugLines;
    int saved = -1;
};
