// The failure marker: a file "./NAME.failure.version" written once, the first time a
// command of a factory diagnostics CD run fails, so the factory flow can see it later.
#include <fcntl.h>
#include <unistd.h>

#include "base/file_replace.h"
#include "component/entry_points.h"
#include "vex/platform.h"

namespace {

// The name comes from the command document, so it must not steer the file out of the
// working directory.
bool StaysInWorkingDirectory(const std::string& name) {
    return name.find('/') == std::string::npos && name.find("..") == std::string::npos;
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
    // Created only when nothing of that name exists, a symbolic link included, in the one
    // call that opens it: a link put there after any look at the name is never followed.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    static const char kMarker[] = "<diagVersion>" VORLAN_DIAG_VERSION "</diagVersion>\n";
    // Errors in writing are ignored: the marker is a hint for the factory flow.
    (void)base::WriteAll(fd, kMarker, sizeof kMarker - 1);
    close(fd);
}
