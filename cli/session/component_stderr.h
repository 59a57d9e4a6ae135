// The component's own lines on standard error about its state file, while it restores
// (Initialize) and saves (Uninitialize) it: "vorlan: state file PATH unreadable (WHY);
// starting fresh" and "vorlan: state file PATH not saved (WHY)". They are English and say
// what vexhost tells the operator in its own words, so vexhost catches them: it tells each in
// the chosen language, once (a save that vexhost said at start would fail is not told
// again), and passes the component's line on only with -v or --debug. Every other line
// passes on as it came.
#pragma once

#include <memory>
#include <string>

#include "session/caught_output.h"

class ComponentStderr {
  public:
    // statePath: the configuration's state file (empty: none); saveFailureTold: vexhost said
    // at start that the state cannot be saved.
    ComponentStderr(const std::string& statePath, bool showOwnLines, bool saveFailureTold);
    ~ComponentStderr();
    ComponentStderr(const ComponentStderr&) = delete;
    ComponentStderr& operator=(const ComponentStderr&) = delete;

  private:
    // Tells one caught line; false when it is none of the component's state file lines.
    bool TellStateFileLine(const std::string& line) const;

    std::string statePath;
    bool showOwnLines;
    bool saveFailureTold;
    std::unique_ptr<CaughtOutput> caught;  // null: nothing caught
};
