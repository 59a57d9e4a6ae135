#include "base/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace base {

namespace {

constexpr size_t kRandomPart = 6;   // mkdtemp's XXXXXX
constexpr char kContent[] = "new";  // the one file inside a temporary folder

std::string SystemError(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// The writer's pid when `name` is "<prefix><pid>-XXXXXX", else 0.
pid_t WriterOf(const char* name, const std::string& prefix) {
    if (prefix.empty() || std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
        return 0;
    const char* digits = name + prefix.size();
    char* end = nullptr;
    errno = 0;
    const long long pid = std::strtoll(digits, &end, 10);
    if (end == digits || *digits < '1' || *digits > '9' || errno != 0 || pid <= 0 ||
        pid > INT_MAX || *end != '-' || std::strlen(end + 1) != kRandomPart)
        return 0;
    return static_cast<pid_t>(pid);
}

bool ProcessIsGone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// Errors that mean "no temporary can go in this folder" rather than "the disk is full".
bool FolderCannotHoldTemporary(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
}

// A folder of our own beside the target (mode 0700), holding the one file the content is
// written to. Only this user can change what is inside it, and it is reached through its
// descriptor (/proc/self/fd/N), so neither a link put in its place nor a rename of it can
// steer a by-name writer elsewhere.
class Temporary {
  public:
    ~Temporary() { Remove(); }

    // False with errno set when the folder cannot hold one.
    bool Create(const std::string& folder, const std::string& prefix) {
        std::string name =
            folder + "/" + prefix + std::to_string(getpid()) + "-" + std::string(kRandomPart, 'X');
        if (mkdtemp(&name[0]) == nullptr)
            return false;
        folder_ = name;
        folderFd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat status;
        if (folderFd_ < 0 || fstat(folderFd_, &status) != 0 || status.st_uid != geteuid() ||
            (status.st_mode & 0077) != 0)
            return Fail(folderFd_ < 0 ? errno : EEXIST);
        fd_ = openat(folderFd_, kContent, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return Fail(errno);
        const std::string byDescriptor = "/proc/self/fd/" + std::to_string(folderFd_);
        // Without /proc the folder's name, which only a rename of the folder itself can
        // steer.
        file_ = (access(byDescriptor.c_str(), X_OK) == 0 ? byDescriptor : folder_) + "/" + kContent;
        return true;
    }

    // The content file as a by-name writer is to open it.
    const std::string& file() const { return file_; }
    int fd() const { return fd_; }

    // For a by-name writer: our descriptor goes, and is opened again when it is done.
    void CloseDescriptor() {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    bool Reopen() {
        fd_ = openat(folderFd_, kContent, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        return fd_ >= 0;
    }

    bool CloseChecked(std::string& why) {
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0) {
            why = SystemError("closing", errno);
            return false;
        }
        return true;
    }

    // Renames the content over `target` (a rename replaces a link, never follows it).
    bool RenameTo(const std::string& target, bool noReplace) {
        if (noReplace) {
            if (renameat2(folderFd_, kContent, AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
                return true;
            // A file system without the no-replace rename gets the plain one.
            if (errno != EINVAL && errno != ENOSYS)
                return false;
        }
        return renameat(folderFd_, kContent, AT_FDCWD, target.c_str()) == 0;
    }

    // Whatever is left: the content when it was not renamed, and the folder.
    void Remove() {
        CloseDescriptor();
        if (folderFd_ >= 0) {
            unlinkat(folderFd_, kContent, 0);
            close(folderFd_);
            folderFd_ = -1;
        }
        if (!folder_.empty())
            rmdir(folder_.c_str());
        folder_.clear();
        file_.clear();
    }

  private:
    bool Fail(int error) {
        Remove();
        errno = error;
        return false;
    }

    std::string folder_;
    int folderFd_ = -1;
    std::string file_;
    int fd_ = -1;
};

mode_t NewMode(const ReplaceRules& rules) {
    return rules.subtractUmask ? rules.newMode & ~CurrentUmask() : rules.newMode;
}

// The target's owner and mode (or a new file's mode), then the bytes made durable before
// the rename publishes them.
bool Finish(int fd, const ReplaceTarget& target, const ReplaceRules& rules, std::string& why) {
    if (target.exists && rules.keepOwnerAndMode) {
        const struct stat& old = target.status;
        struct stat written;
        if (fstat(fd, &written) != 0) {
            why = SystemError("temporary file", errno);
            return false;
        }
        // The owner only where permitted (root, or a group the user is in); chown first,
        // since it may clear set-ID bits that the mode then restores.
        if ((old.st_uid != written.st_uid || old.st_gid != written.st_gid) &&
            fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (fchmod(fd, old.st_mode & 07777) != 0) {
            why = SystemError("keeping the mode", errno);
            return false;
        }
    } else if (fchmod(fd, NewMode(rules)) != 0) {
        why = SystemError("setting the mode", errno);
        return false;
    }
    if (fsync(fd) != 0) {
        why = SystemError("flushing", errno);
        return false;
    }
    return true;
}

// Makes the rename itself durable; failure only weakens durability, so it is not reported.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

bool Publish(Temporary& temporary, const ReplaceTarget& target, const ReplaceRules& rules,
             std::string& why) {
    if (temporary.RenameTo(target.path, !target.exists && rules.keepFileThatAppeared))
        return true;
    why = errno == EEXIST ? "a file appeared at the path while it was written"
                          : SystemError("rename", errno);
    return false;
}

// The existing file, opened without following a link or blocking on a FIFO put there
// since it was resolved; -1 with why when it is no longer the regular file resolved.
int OpenExisting(const ReplaceTarget& target, int flags, std::string& why) {
    const int fd = open(target.path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = SystemError("open", errno);
        return -1;
    }
    struct stat now;
    if (fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != target.status.st_dev ||
        now.st_ino != target.status.st_ino || fcntl(fd, F_SETFL, 0) != 0) {
        close(fd);
        why = "replaced while it was written";
        return -1;
    }
    return fd;
}

bool MayReplace(const ReplaceTarget& target, const ReplaceRules& rules, std::string& why) {
    if (!target.exists || !rules.mayReplace)
        return true;
    const int fd = OpenExisting(target, O_RDONLY, why);
    if (fd < 0)
        return false;
    const bool may = rules.mayReplace(fd, why);
    close(fd);
    return may;
}

bool DescriptorInPlace(const ReplaceTarget& target, const ReplaceRules& rules,
                       const DescriptorWriter& write, std::string& why) {
    int fd;
    if (target.exists) {
        fd = OpenExisting(target, O_WRONLY, why);
    } else {
        fd = open(target.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            why = SystemError("open", errno);
        } else if (fchmod(fd, NewMode(rules)) != 0) {
            why = SystemError("setting the mode", errno);
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return false;
    // The old bytes are overwritten, then cut to the new length, rather than truncated first.
    bool ok = write(fd, why);
    if (ok) {
        const off_t end = lseek(fd, 0, SEEK_CUR);
        if (end < 0 || ftruncate(fd, end) != 0 || fsync(fd) != 0) {
            why = SystemError("writing in place", errno);
            ok = false;
        }
    }
    if (close(fd) != 0 && ok) {
        why = SystemError("closing", errno);
        ok = false;
    }
    return ok;
}

// One replacement: exactly one of the writers is set.
Replaced Replace(const std::string& path, const ReplaceRules& rules,
                 const DescriptorWriter* byDescriptor, const NameWriter* byName, std::string& why) {
    ReplaceTarget target;
    if (!ResolveTarget(path, rules.followLink, target, why) || !MayReplace(target, rules, why))
        return Replaced::kNo;
    const std::string folder = FolderOf(target.path);
    RemoveStaleTemporaries(folder, rules.temporaryPrefix);

    Temporary temporary;
    if (!temporary.Create(folder, rules.temporaryPrefix)) {
        const int error = errno;
        if (!rules.inPlaceWhenFolderRefuses || !FolderCannotHoldTemporary(error)) {
            why = SystemError("temporary file", error);
            return Replaced::kNo;
        }
        const bool written = byDescriptor != nullptr
                                 ? DescriptorInPlace(target, rules, *byDescriptor, why)
                                 : (*byName)(target.path, why);
        if (!written)
            return Replaced::kNo;
        why = SystemError("no temporary file", error);
        return Replaced::kInPlace;
    }

    bool ok;
    if (byDescriptor != nullptr) {
        ok = (*byDescriptor)(temporary.fd(), why);
    } else {
        temporary.CloseDescriptor();
        ok = (*byName)(temporary.file(), why);
        if (ok && !temporary.Reopen()) {
            why = SystemError("temporary file", errno);
            ok = false;
        }
    }
    ok = ok && Finish(temporary.fd(), target, rules, why) && temporary.CloseChecked(why) &&
         Publish(temporary, target, rules, why);
    temporary.Remove();
    if (!ok)
        return Replaced::kNo;
    SyncFolder(folder);
    return Replaced::kWhole;
}

}  // namespace

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "not a regular file";
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

mode_t CurrentUmask() {
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value & 0777);
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

bool ResolveTarget(const std::string& path, bool followLink, ReplaceTarget& target,
                   std::string& why) {
    target = ReplaceTarget();
    target.path = path;
    struct stat entry;
    if (lstat(path.c_str(), &entry) != 0) {
        if (errno != ENOENT) {
            why = std::strerror(errno);
            return false;
        }
        return true;  // a new file
    }
    if (S_ISLNK(entry.st_mode)) {
        if (!followLink) {
            why = KindOf(entry.st_mode);
            return false;
        }
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            const int error = errno;
            // A link that leads to no name may still lead to something: /dev/stdout to a pipe.
            if (error == ENOENT && stat(path.c_str(), &entry) == 0)
                why = KindOf(entry.st_mode) + " through a symbolic link";
            else
                why = error == ENOENT ? "a dangling symbolic link" : std::strerror(error);
            return false;
        }
        target.path = resolved;
        std::free(resolved);
        if (stat(target.path.c_str(), &entry) != 0) {
            why = std::strerror(errno);
            return false;
        }
    }
    if (!S_ISREG(entry.st_mode)) {
        why = KindOf(entry.st_mode);
        if (target.path != path)
            why += " (" + target.path + ")";
        return false;
    }
    target.exists = true;
    target.status = entry;
    return true;
}

Replaced ReplaceFile(const std::string& path, const ReplaceRules& rules,
                     const DescriptorWriter& write, std::string& why) {
    return Replace(path, rules, &write, nullptr, why);
}

Replaced ReplaceFile(const std::string& path, const ReplaceRules& rules, const void* data,
                     size_t size, std::string& why) {
    return ReplaceFile(
        path, rules,
        [data, size](int fd, std::string& problem) {
            if (WriteAll(fd, data, size))
                return true;
            problem = SystemError("write", errno);
            return false;
        },
        why);
}

Replaced ReplaceFileByName(const std::string& path, const ReplaceRules& rules,
                           const NameWriter& write, std::string& why) {
    return Replace(path, rules, nullptr, &write, why);
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return;
    const int folderFd = dirfd(listing);
    const uid_t user = geteuid();
    while (const dirent* entry = readdir(listing)) {
        const pid_t writer = WriterOf(entry->d_name, prefix);
        if (writer == 0 || writer == getpid() || !ProcessIsGone(writer))
            continue;
        struct stat status;
        if (fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            status.st_uid != user)
            continue;
        if (S_ISREG(status.st_mode)) {
            unlinkat(folderFd, entry->d_name, 0);  // a temporary of an earlier version
        } else if (S_ISDIR(status.st_mode)) {
            const int inner =
                openat(folderFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0)
                continue;
            unlinkat(inner, kContent, 0);
            close(inner);
            unlinkat(folderFd, entry->d_name, AT_REMOVEDIR);  // fails, harmlessly, if not empty
        }
    }
    closedir(listing);
}

}  // namespace base
