// The file-system rules of saving and restoring the state file: what a path may name, the
// temporary a save writes first, and the temporaries that killed writers leave behind.
#pragma once

#include <sys/stat.h>

#include <string>

// What a save replaces: a regular file (a symbolic link resolved to it) or a new path.
struct SaveTarget {
    std::string path;         // the file to replace (the link's target for a link)
    bool exists = false;      // false: a new file
    struct stat status = {};  // of the existing file
};

// The target of a save to `path`; false, with why, when the path names anything but a
// regular file or a new path (a dangling link, a device, a FIFO, a folder, ...).
bool ResolveSaveTarget(const std::string& path, SaveTarget& target, std::string& why);

// What a restore may read.
enum class RestoreSource {
    Missing,  // nothing of that name: a fresh component, not an error
    Regular,  // a regular file that can be opened for reading
    Refused,  // something else (why says what); never opened, so a FIFO cannot block
};
RestoreSource CheckRestoreSource(const std::string& path, std::string& why);

// The folder holding `path` ("." for a bare name).
std::string FolderOf(const std::string& path);

// Creates an empty temporary in `folder` under a short name that carries this process's
// id; its path goes to `temporary`. False with errno set when the folder cannot hold one.
bool CreateTemporary(const std::string& folder, std::string& temporary);

// Removes the temporaries in `folder` that writers killed before they finished left
// behind: only names CreateTemporary makes, owned by this user, whose writer is gone.
void RemoveStaleTemporaries(const std::string& folder);

// The mode a new file gets from open(..., 0666): 0666 less the process's umask.
mode_t NewFileMode();
