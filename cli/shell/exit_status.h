// Exit statuses of vexhost: one table, shown by --help and kept in the README.
#pragma once

#include <vector>

enum ExitStatus {
    kExitAnswer = 0,           // the component answered (run, diagnose: passed)
    kExitNotPassed = 1,        // run/diagnose: failed, blocked or unavailable
    kExitUsage = 2,            // the command line is wrong
    kExitErrorDocument = 3,    // the component answered with an error document
    kExitNoComponent = 4,      // the component could not be loaded or initialised
    kExitCanceled = 5,         // the test was canceled (Ctrl-C)
    kExitDiscoveryFailed = 6,  // rack discovery failed, or no usable access library
    kExitUnknownName = 7,      // no such device or test
    kExitOutputFailed = 8,     // the answer could not be written (standard output, -o FILE)
    kExitOutOfMemory = 9,      // memory ran out (std::bad_alloc reached the top)
};

// Not an exit status: what a step answers when nothing ends the command yet and the caller
// goes on. Callers compare with it, never with a sign.
constexpr int kGoOn = -1;

struct ExitStatusEntry {
    int code;
    const char* meaning;
};

// Every status with its meaning, in code order.
const std::vector<ExitStatusEntry>& ExitStatusTable();
