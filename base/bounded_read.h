// Reading a file whose size has a limit: at most limit + 1 bytes are read, so a file that is
// too large (or a device without end, such as /dev/zero) is told apart without reading it
// whole.
#pragma once

#include <cstddef>
#include <string>

namespace base {

enum class BoundedRead {
    kRead,        // the bytes are the whole file
    kUnreadable,  // the file cannot be opened or read (errno tells why)
    kTooLarge,    // the file holds more than the limit
};

BoundedRead ReadFileUpTo(const std::string& path, size_t limit, std::string& bytes);

// The same from a descriptor the caller has opened (and checked, say with fstat), from
// where it stands to its end; the caller closes it.
BoundedRead ReadUpTo(int fd, size_t limit, std::string& bytes);

}  // namespace base
