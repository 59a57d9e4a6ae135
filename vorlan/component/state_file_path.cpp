/*
 * Decides whether a path may be read or replaced as a state file, and manages the temporaries
 * through which a save goes. A save first resolves the path to the real file, then uses that
 * file's folder to clear leftovers and create its own temporary; the status recorded in SaveTarget
 * lets the caller carry over owner and mode, and NewFileMode serves when there was no file.
 * Temporary names carry the writer's pid, which is how a later save tells abandoned files from
 * those still in use.
 */
#include "component/state_file_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ".vxst-<pid>-XXXXXX": at most 21 characters whatever the folder, far below NAME_MAX.
constexpr char kTemporaryPrefix[] = ".vxst-";
// mkstemp needs exactly six trailing X characters, and WriterOf expects the same length after the
// second dash.
constexpr size_t kRandomPart = 6;

std::string KindOf(mode_t mode) {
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

std::string Describe(int error) {
    return std::strerror(error);
}

// The writer's pid when `name` is one of our temporaries, else 0.
pid_t WriterOf(const char* name) {
    const size_t prefix = sizeof kTemporaryPrefix - 1;
    if (std::strncmp(name, kTemporaryPrefix, prefix) != 0)
        return 0;
    const char* digits = name + prefix;
    char* end = nullptr;
    errno = 0;
    const long long pid = std::strtoll(digits, &end, 10);
    // ".vxst-4321-Ab3dE9" yields 4321. The first-digit test rejects blanks, signs and leading
    // zeros, which strtoll would accept but std::to_string never writes for a pid.
    if (end == digits || *digits < '1' || *digits > '9' || errno != 0 || pid <= 0 ||
        pid > INT_MAX || *end != '-' || std::strlen(end + 1) != kRandomPart)
        return 0;
    return static_cast<pid_t>(pid);
}

bool ProcessIsGone(pid_t pid) {
    // Signal 0 only probes for the process. EPERM means it exists under another user, so only
    // ESRCH counts as gone.
    return kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool ResolveSaveTarget(const std::string& path, SaveTarget& target, std::string& why) {
    struct stat entry;
    if (lstat(path.c_str(), &entry) != 0) {
        if (errno != ENOENT) {
            why = Describe(errno);
            return false;
        }
        target.path = path;
        target.exists = false;
        return true;
    }
    target.path = path;
    // The link is resolved so that the later rename replaces its target, not the link itself.
    // entry is refilled from the target, so the checks and the saved status below describe the
    // real file.
    if (S_ISLNK(entry.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            why = errno == ENOENT ? "a dangling symbolic link" : Describe(errno);
            return false;
        }
        target.path = resolved;
        std::free(resolved);
        if (stat(target.path.c_str(), &entry) != 0) {
            why = Describe(errno);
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

RestoreSource CheckRestoreSource(const std::string& path, std::string& why) {
    struct stat entry;
    if (stat(path.c_str(), &entry) != 0) {
        // stat follows links, so a dangling link counts as Missing here, while ResolveSaveTarget
        // refuses it.
        if (errno == ENOENT)
            return RestoreSource::Missing;
        why = Describe(errno);
        return RestoreSource::Refused;
    }
    if (!S_ISREG(entry.st_mode)) {
        why = KindOf(entry.st_mode);
        return RestoreSource::Refused;
    }
    // O_NONBLOCK: should the name have become a FIFO since, opening it does not wait.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = Describe(errno);
        return RestoreSource::Refused;
    }
    // Checked again on the open descriptor, since the name may have come to mean something else
    // after the stat above.
    const bool regular = fstat(fd, &entry) == 0 && S_ISREG(entry.st_mode);
    close(fd);
    if (!regular) {
        why = "not a regular file";
        return RestoreSource::Refused;
    }
    return RestoreSource::Regular;
}

bool CreateTemporary(const std::string& folder, std::string& temporary) {
    std::string name = folder + "/" + kTemporaryPrefix + std::to_string(getpid()) + "-" +
                       std::string(kRandomPart, 'X');
    const int fd = mkstemp(&name[0]);
    // SaveComponent reads errno after a failure to choose between giving up and writing in place,
    // so nothing that could change it belongs before this return.
    if (fd < 0)
        return false;
    close(fd);
    temporary = name;
    return true;
}

void RemoveStaleTemporaries(const std::string& folder) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return;
    const int folderFd = dirfd(listing);
    const uid_t user = geteuid();
    while (const dirent* entry = readdir(listing)) {
        const pid_t writer = WriterOf(entry->d_name);
        // Our own pid is skipped because another thread may be saving. A pid since reused by a
        // live process merely keeps the file until a later save.
        if (writer == 0 || writer == getpid() || !ProcessIsGone(writer))
            continue;
        struct stat status;
        if (fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != user)
            continue;
        unlinkat(folderFd, entry->d_name, 0);
    }
    closedir(listing);
}

mode_t NewFileMode() {
    // /proc says it without changing it; umask() itself can only be read by setting it,
    // which would race with other threads creating files.
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    // With a mask of 022 this gives 0644; with 077, 0600.
    return 0666 & ~mask;
}
