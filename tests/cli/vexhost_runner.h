// Runs the built vexhost as a child process, as a technician's shell would: standard input
// from /dev/null, both outputs captured, extra environment variables set.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct Outcome {
    int status;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

struct Invocation {
    std::vector<std::string> args;
    // NAME=VALUE to set; NAME alone to unset.
    std::vector<std::string> env;
    // Called with the standard error read so far and the child's id, each time more arrives.
    std::function<void(const std::string& err, pid_t child)> onStderr;
    // When not 0, the child's address space in bytes (setrlimit RLIMIT_AS before exec), so
    // a run that would exhaust memory ends instead; see support::kAddressSpaceLimitsWork.
    size_t addressSpaceLimit = 0;
    // When set, the child runs as this user and group with no supplementary groups, so a
    // test run as root can show what permissions do (they do not bind root).
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

Outcome RunVexhost(const Invocation& invocation);
// With --sim in front of the arguments.
Outcome RunSim(const std::vector<std::string>& args);

// A fresh folder under the test's temporary folder.
std::string FreshFolder(const std::string& name);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
