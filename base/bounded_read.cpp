/*
 * Drains a descriptor block by block into the caller's string, which is left empty on every result
 * but kRead.
 */
#include "base/bounded_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace base {

BoundedRead ReadUpTo(int fd, size_t limit, std::string& bytes) {
    bytes.clear();
    char block[8192];
    while (bytes.size() <= limit) {
        // With a limit of 10000, a full first block of 8192 leaves 1809 to ask for; the one byte
        // past the limit is what proves the file too large.
        const size_t wanted = std::min(sizeof(block), limit + 1 - bytes.size());
        const ssize_t got = read(fd, block, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            bytes.clear();
            errno = error;
            return BoundedRead::kUnreadable;
        }
        if (got == 0)
            break;
        bytes.append(block, static_cast<size_t>(got));
    }
    if (bytes.size() > limit) {
        bytes.clear();
        return BoundedRead::kTooLarge;
    }
    return BoundedRead::kRead;
}

BoundedRead ReadFileUpTo(const std::string& path, size_t limit, std::string& bytes) {
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return BoundedRead::kUnreadable;
    const BoundedRead read = ReadUpTo(fd, limit, bytes);
    // close() may overwrite errno, which must still tell the caller why the read failed.
    const int error = errno;
    close(fd);
    errno = error;
    return read;
}

}  // namespace base
