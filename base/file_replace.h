// Replacing a file whole: the new content goes to a temporary beside the target and is
// renamed over it, so a reader sees the old file or the new one, never a part, and a writer
// that dies leaves the old file as it was. The one writer of every file that vexhost, the
// component and the simulator replace by name (state file, EEPROM images, statistics,
// reports, metrics).
//
// Nothing on the way follows a symbolic link placed by someone else: the temporary is a
// file in a folder of its own (mode 0700) that only this user can change, created with
// O_EXCL, so a by-name writer (one that can only be given a path) is as safe as one that
// writes through the descriptor.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>

namespace base {

// What a replacement of `path` replaces.
struct ReplaceTarget {
    std::string path;         // the file replaced: a followed link's target
    bool exists = false;      // false: a new file
    struct stat status = {};  // of the existing file
};

// The target of a replacement of `path`: a regular file, a new path or, when followLink is
// set, a symbolic link resolved to a regular file (the link stays a link). False, with why
// ("a FIFO", "a device (/dev/null)", "a dangling symbolic link", "a symbolic link", ...),
// for anything else.
bool ResolveTarget(const std::string& path, bool followLink, ReplaceTarget& target,
                   std::string& why);

// "a folder", "a FIFO", "a device", "a socket", "a symbolic link" or "not a regular file".
std::string KindOf(mode_t mode);

// The folder holding `path` ("." for a bare name).
std::string FolderOf(const std::string& path);

// The process's umask, read from /proc without setting it (umask() can only be read by
// setting it, which races with other threads creating files); 022 when /proc cannot say.
mode_t CurrentUmask();

// Writes all of `size` bytes to `fd`, going on after EINTR and short writes.
bool WriteAll(int fd, const void* data, size_t size);

struct ReplaceRules {
    // Temporaries are "<prefix><pid>-XXXXXX" beside the target. The pid lets a later
    // writer with the same prefix remove one whose writer is gone.
    std::string temporaryPrefix;
    // A symbolic link at the path is followed to a regular file; otherwise refused.
    bool followLink = true;
    // An existing file's owner (where permitted) and mode are kept; otherwise the file
    // gets the new file's mode.
    bool keepOwnerAndMode = true;
    // A new file's mode, less the umask when subtractUmask.
    mode_t newMode = 0666;
    bool subtractUmask = true;
    // Where the folder cannot hold a temporary (no permission to create files, a read-only
    // mount, a path too long), the file itself is rewritten: a writer that dies then
    // leaves it damaged.
    bool inPlaceWhenFolderRefuses = false;
    // A file that appears at a new path while the content is written is kept, not replaced.
    bool keepFileThatAppeared = false;
    // Asked about an existing regular file (opened for reading, without following a link):
    // false, with why, keeps it.
    std::function<bool(int fd, std::string& why)> mayReplace;
};

enum class Replaced {
    kNo,       // nothing changed; why says why
    kWhole,    // renamed over the target
    kInPlace,  // rewritten in place; why says why no temporary could be made
};

// Writes the new content through `fd`, positioned at the start of an empty file (or, in
// place, of the old one, cut to the length written afterwards); false with why.
using DescriptorWriter = std::function<bool(int fd, std::string& why)>;
// Writes the new content to the file that `path` names, creating or truncating it.
using NameWriter = std::function<bool(const std::string& path, std::string& why)>;

Replaced ReplaceFile(const std::string& path, const ReplaceRules& rules,
                     const DescriptorWriter& write, std::string& why);
// The same with content already in memory (a failed write says "write: REASON").
Replaced ReplaceFile(const std::string& path, const ReplaceRules& rules, const void* data,
                     size_t size, std::string& why);
Replaced ReplaceFileByName(const std::string& path, const ReplaceRules& rules,
                           const NameWriter& write, std::string& why);

// Removes from `folder` what writers with that prefix killed before they finished left
// behind: only names of exactly the temporaries' form, owned by this user, whose pid is no
// running process. ReplaceFile does this before each write.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix);

}  // namespace base
