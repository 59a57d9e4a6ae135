// The saved images follow the same file-system rules as the component's state file: a save
// replaces only a regular file (through a symbolic link, its target) or makes a new one,
// through a short temporary beside it, keeping the old file's owner and mode; a load reads
// only regular files. The simulator keeps its own small version of them rather than share
// the component's: it stands in for the rack's access library, a separate party that links
// nothing of the component, and the component's rules also carry its state file's restore
// and clean-up conventions, which the simulator has no use for.
#include "eeprom_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xrbipmb {

namespace {

// ".xrbe-<pid>-XXXXXX": a few characters whatever the image's name, so a temporary fits
// wherever the image does.
constexpr char kTemporaryPrefix[] = ".xrbe-";
constexpr mode_t kNewImageMode = 0644;  // less the umask, as open() would give

std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What a save to `path` replaces.
struct Target {
    std::string path;  // the link's target for a symbolic link
    bool exists = false;
    struct stat status = {};
};

bool Resolve(const std::string& path, Target* target, std::string* why) {
    struct stat entry;
    target->path = path;
    if (lstat(path.c_str(), &entry) != 0) {
        if (errno != ENOENT) {
            *why = SystemError("lstat");
            return false;
        }
        return true;  // a new image
    }
    if (S_ISLNK(entry.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            *why = errno == ENOENT ? "a dangling symbolic link" : SystemError("realpath");
            return false;
        }
        target->path = resolved;
        std::free(resolved);
        if (stat(target->path.c_str(), &entry) != 0) {
            *why = SystemError("stat");
            return false;
        }
    }
    if (!S_ISREG(entry.st_mode)) {
        *why = KindOf(entry.st_mode);
        return false;
    }
    target->exists = true;
    target->status = entry;
    return true;
}

// The umask, read without setting it (umask() would race with other threads' files).
mode_t CurrentUmask() {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

bool WriteAll(int fd, const std::vector<uint8_t>& image, std::string* why) {
    size_t done = 0;
    while (done < image.size()) {
        const ssize_t n = write(fd, image.data() + done, image.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *why = SystemError("write");
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The old file's owner (where permitted) and mode, or a new image's mode.
bool GiveMode(int fd, const Target& target, std::string* why) {
    mode_t mode = kNewImageMode & ~CurrentUmask();
    if (target.exists) {
        const struct stat& old = target.status;
        // chown first: it may clear set-ID bits that the mode then restores.
        if (fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        mode = old.st_mode & 07777;
    }
    if (fchmod(fd, mode) != 0) {
        *why = SystemError("fchmod");
        return false;
    }
    return true;
}

// Errors of mkstemp that mean no temporary can go in the folder (rather than a full disk).
bool FolderCannotHoldTemporary(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
}

// Rewrites an existing image in its own file: images keep their size, so the bytes are
// overwritten rather than truncated first.
bool WriteInPlace(const Target& target, const std::vector<uint8_t>& image, std::string* why) {
    const int fd = open(target.path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = SystemError("open");
        return false;
    }
    struct stat status;
    bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (!ok)
        *why = "not a regular file";
    ok = ok && WriteAll(fd, image, why);
    if (ok && ftruncate(fd, static_cast<off_t>(image.size())) != 0) {
        *why = SystemError("ftruncate");
        ok = false;
    }
    if (ok && fsync(fd) != 0) {
        *why = SystemError("fsync");
        ok = false;
    }
    close(fd);
    return ok;
}

bool WriteThroughTemporary(const Target& target, const std::vector<uint8_t>& image,
                           std::string* why) {
    std::string temporary =
        FolderOf(target.path) + "/" + kTemporaryPrefix + std::to_string(getpid()) + "-XXXXXX";
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) {
        if (target.exists && FolderCannotHoldTemporary(errno))
            return WriteInPlace(target, image, why);
        *why = SystemError("temporary file");
        return false;
    }
    bool ok = WriteAll(fd, image, why) && GiveMode(fd, target, why);
    if (ok && fsync(fd) != 0) {
        *why = SystemError("fsync");
        ok = false;
    }
    if (close(fd) != 0 && ok) {
        *why = SystemError("close");
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), target.path.c_str()) != 0) {
        *why = SystemError("rename");
        ok = false;
    }
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

void Ignore(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "xrbipmb: %s: %s, ignored\n", path.c_str(), why.c_str());
}

}  // namespace

std::string EepromStore::PathOf(const std::string& rackName, uint16_t chassis,
                                uint8_t device) const {
    std::string name;
    for (char c : rackName) {
        const bool keep = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        name.push_back(keep ? c : '_');
    }
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), "_%04x_%02x.fru", chassis, device);
    return folder_ + "/" + name + suffix;
}

bool EepromStore::Load(const std::string& rackName, uint16_t chassis, uint8_t device, size_t size,
                       std::vector<uint8_t>* image) const {
    if (!enabled())
        return false;
    const std::string path = PathOf(rackName, chassis, device);
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;  // never saved
    if (!S_ISREG(status.st_mode)) {
        Ignore(path, KindOf(status.st_mode));
        return false;
    }
    // Without waiting, should the name have become a FIFO since.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Ignore(path, std::strerror(errno));
        return false;
    }
    FILE* f = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? fdopen(fd, "rb") : nullptr;
    if (f == nullptr) {
        close(fd);
        Ignore(path, "not a regular file");
        return false;
    }
    std::vector<uint8_t> bytes(size + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (got != size) {
        Ignore(path, "not an EEPROM image of " + std::to_string(size) + " bytes");
        return false;
    }
    bytes.resize(size);
    *image = std::move(bytes);
    return true;
}

bool EepromStore::Save(const std::string& rackName, uint16_t chassis, uint8_t device,
                       const std::vector<uint8_t>& image) const {
    if (!enabled())
        return true;
    const std::string path = PathOf(rackName, chassis, device);
    Target target;
    std::string why;
    const bool ok = Resolve(path, &target, &why) && WriteThroughTemporary(target, image, &why);
    if (!ok)
        std::fprintf(stderr, "xrbipmb: cannot save EEPROM image %s (%s)\n", path.c_str(),
                     why.c_str());
    return ok;
}

}  // namespace xrbipmb
