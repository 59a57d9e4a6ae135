// The failure marker: a file "./NAME.failure.version" written once, the first time a
// command of a factory diagnostics CD run fails, so the factory flow can see it later.
#include <sys/stat.h>

#include <cstdio>

#include "component/entry_points.h"
#include "vex/platform.h"

namespace {

// The name comes from the command document, so it must not steer the file out of the
// working directory.
bool StaysInWorkingDirectory(const std::string& name) {
    return name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

// Any entry of that name counts, readable or not, and a symbolic link is not followed: the
// marker is written once, and never through a link to somewhere else.
bool Exists(const std::string& path) {
    struct stat entry;
    return lstat(path.c_str(), &entry) == 0;
}

}  // namespace

void CreateTestComponentFailureLogFile(std::string& componentName) {
    if (componentName.find(".so") == std::string::npos)
        return;
    if (!dvmIsFactory())
        return;
    if (!dvmIsDiagsCD())
        return;
    if (!StaysInWorkingDirectory(componentName))
        return;

    const std::string path = "./" + componentName + ".failure.version";
    if (Exists(path))
        return;
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        return;
    std::fputs("<diagVersion>" VORLAN_DIAG_VERSION "</diagVersion>\n", file);
    std::fclose(file);
}
