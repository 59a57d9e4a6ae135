#include "base/bounded_read.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace base {

BoundedRead ReadFileUpTo(const std::string& path, size_t limit, std::string& bytes) {
    bytes.clear();
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return BoundedRead::kUnreadable;
    char block[8192];
    while (bytes.size() <= limit) {
        const size_t wanted = std::min(sizeof(block), limit + 1 - bytes.size());
        const size_t got = std::fread(block, 1, wanted, file.get());
        bytes.append(block, got);
        if (got < wanted)
            break;
    }
    if (std::ferror(file.get())) {
        const int error = errno;
        bytes.clear();
        errno = error;
        return BoundedRead::kUnreadable;
    }
    if (bytes.size() > limit) {
        bytes.clear();
        return BoundedRead::kTooLarge;
    }
    return BoundedRead::kRead;
}

}  // namespace base
