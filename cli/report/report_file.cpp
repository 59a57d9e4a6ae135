/*
 * Decides whether a path may be replaced, and writes a report there through a temporary file.
 * WriteReportFile repeats the check that MayReplace offers, then fills the temporary file, sets
 * its mode, syncs and closes it, and renames it last, so that path keeps its old content until the
 * new one is complete. A failure returns false and leaves a message in problem.
 */
#include "report/report_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// errno must still hold the error of the failed call, so nothing that may change it can come in
// between.
std::string Reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool CarriesMarker(const std::string& path, const std::string& marker) {
    // O_NOFOLLOW makes open fail on a symbolic link, which then counts as having no marker.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    std::string head(kMarkerWindow, '\0');
    size_t filled = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the window is full or
    // the file ends.
    while (filled < head.size()) {
        const ssize_t got = read(fd, &head[filled], head.size() - filled);
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    close(fd);
    head.resize(filled);
    return head.find(marker) != std::string::npos;
}

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "out/a.html" gives "out", "a.html" gives "." and "/a.html" gives "/".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& content) {
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t put = write(fd, content.data() + written, content.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += static_cast<size_t>(put);
    }
    return true;
}

// The file mode a plain create would give (0666 less the umask); mkstemp makes it 0600.
mode_t CreationMode() {
    // The umask can be read only by setting it, so the second call puts it back. A mask of 022
    // gives the mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// exists: whether path exists (when the answer is true).
bool Replaceable(const std::string& path, const std::string& marker, bool& exists,
                 std::string& problem) {
    // lstat looks at a link itself, so a symbolic link is refused below as not a regular file.
    struct stat existing;
    exists = lstat(path.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) {
        problem = Reason(path);
        return false;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        problem = path + " exists and is not a regular file; not replaced";
        return false;
    }
    if (exists && !CarriesMarker(path, marker)) {
        problem = path + " exists and is not a report of vexhost; not replaced";
        return false;
    }
    return true;
}

}  // namespace

bool MayReplace(const std::string& path, const std::string& marker, std::string& problem) {
    bool exists = false;
    return Replaceable(path, marker, exists, problem);
}

bool WriteReportFile(const std::string& path, const std::string& content, const std::string& marker,
                     std::string& problem) {
    bool exists = false;
    if (!Replaceable(path, marker, exists, problem))
        return false;

    // Same folder as the target, because rename cannot move a file to another file system.
    std::string temporary = Folder(path) + "/.vexhost-report-XXXXXX";
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) {
        problem = Reason("cannot create a temporary file in " + Folder(path));
        return false;
    }
    bool ok = WriteAll(fd, content) && fchmod(fd, CreationMode()) == 0 && fsync(fd) == 0;
    if (!ok)
        problem = Reason("cannot write " + temporary);
    // close can report a late write error; the message of an earlier failure is kept.
    if (close(fd) != 0 && ok) {
        ok = false;
        problem = Reason("cannot write " + temporary);
    }
    if (ok) {
        // A file that appeared at path after the check above is not replaced: no-replace
        // rename where the file system has it.
        int renamed = exists ? rename(temporary.c_str(), path.c_str())
                             : renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(),
                                         RENAME_NOREPLACE);
        if (renamed != 0 && !exists && (errno == EINVAL || errno == ENOSYS))
            renamed = rename(temporary.c_str(), path.c_str());
        if (renamed != 0) {
            ok = false;
            problem = errno == EEXIST
                          ? path + " appeared while the report was written; not replaced"
                          : Reason("cannot rename " + temporary + " to " + path);
        }
    }
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}
