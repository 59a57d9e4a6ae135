#include "component/state_file_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_replace.h"

RestoreSource CheckRestoreSource(const std::string& path, std::string& why) {
    struct stat entry;
    if (stat(path.c_str(), &entry) != 0) {
        if (errno == ENOENT)
            return RestoreSource::Missing;
        why = std::strerror(errno);
        return RestoreSource::Refused;
    }
    if (!S_ISREG(entry.st_mode)) {
        why = base::KindOf(entry.st_mode);
        return RestoreSource::Refused;
    }
    // O_NONBLOCK: should the name have become a FIFO since, opening it does not wait.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return RestoreSource::Refused;
    }
    const bool regular = fstat(fd, &entry) == 0 && S_ISREG(entry.st_mode);
    close(fd);
    if (!regular) {
        why = "not a regular file";
        return RestoreSource::Refused;
    }
    return RestoreSource::Regular;
}
