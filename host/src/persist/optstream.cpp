// Writing the state file: in place, into a regular file only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/little_endian.h"
#include "persist/format.h"
#include "vex/persist.h"

namespace {

// Opens the file a save may write: a regular file (a symbolic link followed to it) or a new
// one, never a device, FIFO or folder. Nothing is truncated before the file is known to be
// regular; -1 with why otherwise.
int OpenRegularForWriting(const std::string& path, std::string& why) {
    std::string target = path;
    struct stat entry;
    if (lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            why = "dangling symbolic link " + path;
            return -1;
        }
        target = resolved;
        std::free(resolved);
    }
    // O_NONBLOCK: a FIFO without a reader fails at once instead of blocking.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = target + ": " + std::strerror(errno);
        return -1;
    }
    if (::fstat(fd, &entry) != 0 || !S_ISREG(entry.st_mode)) {
        why = target + " is not a regular file";
        ::close(fd);
        return -1;
    }
    if (::fcntl(fd, F_SETFL, 0) != 0 || ::ftruncate(fd, 0) != 0) {
        why = target + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

optstream::optstream(const std::string& path) {
    const int fd = OpenRegularForWriting(path, error_);
    if (fd >= 0)
        file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        if (fd >= 0)
            ::close(fd);
        failed_ = true;
        return;
    }
    WriteBytes(iptstream::kMagic, sizeof(iptstream::kMagic));
    unsigned char format[4];
    base::StoreLe32(format, iptstream::kFormat);
    WriteBytes(format, sizeof(format));
}

optstream::~optstream() {
    close();
}

bool optstream::close() {
    if (file_ == nullptr)
        return !failed_;
    bool ok = !failed_;
    if (std::fflush(file_) != 0)
        ok = false;
    if (ok && ::fsync(fileno(file_)) != 0)
        ok = false;
    if (std::fclose(file_) != 0)
        ok = false;
    file_ = nullptr;
    failed_ = !ok;
    return ok;
}

void optstream::WriteBytes(const void* data, size_t count) {
    if (file_ == nullptr || failed_ || count == 0)
        return;
    if (std::fwrite(data, 1, count, file_) != count)
        failed_ = true;
}

void optstream::WriteString(const std::string& text) {
    if (text.size() > std::numeric_limits<uint32_t>::max()) {
        failed_ = true;  // not representable: the file would be unreadable
        return;
    }
    unsigned char length[4];
    base::StoreLe32(length, static_cast<uint32_t>(text.size()));
    WriteBytes(length, sizeof(length));
    WriteBytes(text.data(), text.size());
}

void optstream::WriteReference(const Persistent* object) {
    if (object == nullptr) {
        WriteBytes(&persist_format::kNull, 1);
        return;
    }
    auto known = indexes_.find(object);
    if (known != indexes_.end()) {
        unsigned char bytes[5] = {persist_format::kBackReference};
        base::StoreLe32(bytes + 1, known->second);
        WriteBytes(bytes, sizeof(bytes));
        return;
    }
    std::string className = object->GetRealClassName();
    // A reader refuses longer names, so such a file must not replace a good one.
    if (className.size() > iptstream::kMaxClassName)
        failed_ = true;
    WriteBytes(&persist_format::kNewObject, 1);
    WriteString(className);
    // Indexed before its fields are written, so its children's links back become references.
    indexes_[object] = nextIndex_++;
    const_cast<Persistent*>(object)->ReadAndWrite(*this, 1, object->Version());
}

void optstream::WriteObject(const Persistent& object) {
    // A by-value object takes an index too (the reader's ReadObject does the same), so that
    // later references to it are back-references.
    indexes_[&object] = nextIndex_++;
    const_cast<Persistent&>(object).ReadAndWrite(*this, 1, object.Version());
}

optstream& operator<<(optstream& out, const Persistent& object) {
    out.WriteObject(object);
    return out;
}

optstream& operator<<(optstream& out, const Persistent* object) {
    out.WriteReference(object);
    return out;
}
