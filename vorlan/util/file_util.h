// Small file utilities.
#pragma once

#include <cstddef>
#include <string>

#include "vorlan/export.h"

// True when the path can be opened for reading (a readable directory counts).
VORLAN_EXPORT bool FileExists(const std::string& path);
// lockf(F_LOCK / F_ULOCK) over the file's size from the current position; -1 on failure.
VORLAN_EXPORT int lockfile(int fd);
VORLAN_EXPORT int unlockfile(int fd);

// Reading a file whose size has a limit: at most limit + 1 bytes are read, so a file that is
// too large (or a device without end, such as /dev/zero) is told apart without reading it
// whole.
enum class BoundedRead {
    kRead,        // the bytes are the whole file
    kUnreadable,  // the file cannot be opened or read
    kTooLarge,    // the file holds more than the limit
};
BoundedRead ReadFileUpTo(const std::string& path, size_t limit, std::string& bytes);
