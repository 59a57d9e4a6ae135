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
