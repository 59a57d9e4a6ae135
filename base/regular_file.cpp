/*
 * Checks the path's type with stat, opens it without blocking, then checks the descriptor again
 * with fstat, so the answer holds for the file actually opened and not just for its name.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_replace.h"

namespace base {

RegularOpen OpenRegularFile(const std::string& path, int& fd, std::string& why) {
    // fd stays -1 on every result but kOpened, and why is left untouched for kMissing.
    fd = -1;
    struct stat entry;
    if (stat(path.c_str(), &entry) != 0) {
        if (errno == ENOENT)
            return RegularOpen::kMissing;
        why = std::strerror(errno);
        return RegularOpen::kRefused;
    }
    if (!S_ISREG(entry.st_mode)) {
        why = KindOf(entry.st_mode);
        return RegularOpen::kRefused;
    }
    const int opened = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) {
        why = std::strerror(errno);
        return RegularOpen::kRefused;
    }
    if (fstat(opened, &entry) != 0 || !S_ISREG(entry.st_mode)) {
        close(opened);
        why = "not a regular file";
        return RegularOpen::kRefused;
    }
    fd = opened;
    return RegularOpen::kOpened;
}

}  // namespace base
