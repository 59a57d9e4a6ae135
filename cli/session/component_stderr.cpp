/*
 * Catches standard error while an object lives and sorts the lines when it is destroyed. The
 * constructor starts the catch only when there is a state path; the destructor releases it and
 * tries each line against the two state file forms, printing the others unchanged.
 */
#include "session/component_stderr.h"

#include <cstdio>

#include "shell/notice.h"
#include "shell/translation.h"

namespace {

// The WHY of "PREFIX(WHY)SUFFIX", or false when the line is not of that form.
bool Between(const std::string& line, const std::string& prefix, const std::string& suffix,
             std::string& why) {
    // The length test comes first so that prefix and suffix cannot overlap, which would make the
    // length given to substr wrap around.
    if (line.size() < prefix.size() + suffix.size() ||
        line.compare(0, prefix.size(), prefix) != 0 ||
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    why = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
    return true;
}

}  // namespace

ComponentStderr::ComponentStderr(const std::string& statePath, bool showOwnLines,
                                 bool saveFailureTold)
    : statePath(statePath), showOwnLines(showOwnLines), saveFailureTold(saveFailureTold) {
    if (statePath.empty())
        return;
    std::fflush(stderr);
    caught = std::make_unique<CaughtOutput>(stderr);
}

ComponentStderr::~ComponentStderr() {
    if (caught == nullptr)
        return;
    // Release puts the stream back before the loop body runs, so what is printed here reaches the
    // real standard error. TellStateFileLine stands first in the condition so that it runs even
    // with showOwnLines.
    for (const std::string& line : caught->Release())
        if (!TellStateFileLine(line) || showOwnLines)
            std::fprintf(stderr, "%s\n", line.c_str());
}

bool ComponentStderr::TellStateFileLine(const std::string& line) const {
    const std::string prefix = "vorlan: state file " + statePath;
    std::string why;
    if (Between(line, prefix + " unreadable (", "); starting fresh", why)) {
        Warning(Tr("the state file %s could not be read (%s); the component "
                   "starts without it\n")
                    .c_str(),
                statePath.c_str(), why.c_str());
        return true;
    }
    if (Between(line, prefix + " not saved (", ")", why)) {
        // A skipped warning still counts as told, so the component's line is dropped unless
        // showOwnLines is set.
        if (!saveFailureTold)
            Warning(Tr("the state file %s was not saved: %s\n").c_str(), statePath.c_str(),
                    why.c_str());
        return true;
    }
    return false;
}
