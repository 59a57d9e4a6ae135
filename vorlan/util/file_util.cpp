// FileExists, lockfile and unlockfile.
#include "util/file_util.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

bool FileExists(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

namespace {
// The bytes from the start of the file to its end, measured by seeking to the end and back
// to the current position; -1 when a seek fails.
off_t FileLength(int fd) {
    off_t current = lseek(fd, 0, SEEK_CUR);
    if (current == static_cast<off_t>(-1))
        return -1;
    off_t end = lseek(fd, 0, SEEK_END);
    if (end == static_cast<off_t>(-1))
        return -1;
    if (lseek(fd, current, SEEK_SET) == static_cast<off_t>(-1))
        return -1;
    return end;
}
}  // namespace

int lockfile(int fd) {
    return lockf(fd, F_LOCK, FileLength(fd));
}

int unlockfile(int fd) {
    return lockf(fd, F_ULOCK, FileLength(fd));
}
