// Opening a file for reading only when it is a regular file. A FIFO, a device or a folder at
// the path is refused from its status, before it is opened; the open itself never waits, so
// a name that became a FIFO in between is refused after the open instead of blocking.
#pragma once

#include <string>

namespace base {

enum class RegularOpen {
    kOpened,   // fd is the file, open for reading
    kMissing,  // nothing of that name
    kRefused,  // something else, or a file that cannot be looked at or opened; why says which
};

RegularOpen OpenRegularFile(const std::string& path, int& fd, std::string& why);

}  // namespace base
