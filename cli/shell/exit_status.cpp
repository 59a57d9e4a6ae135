#include "shell/exit_status.h"

const std::vector<ExitStatusEntry>& ExitStatusTable() {
    static const std::vector<ExitStatusEntry> table = {
        {kExitAnswer, "the component answered; run and diagnose: passed"},
        {kExitNotPassed,
         "run or diagnose did not pass (failed, blocked, unavailable, or no diagnoses)"},
        {kExitUsage,
         "usage error (unknown option, parameter or command, refused parameter value or state "
         "file)"},
        {kExitErrorDocument, "the component answered with an error document"},
        {kExitNoComponent, "the component could not be loaded or initialised"},
        {kExitCanceled, "the test was canceled"},
        {kExitDiscoveryFailed, "rack discovery failed, or the access library is unusable"},
        {kExitUnknownName, "unknown device or test"},
        {kExitOutputFailed, "the answer could not be written (standard output, or id's -o FILE)"},
        {kExitOutOfMemory, "vexhost ran out of memory"},
    };
    return table;
}
