// Restoring the component from its state file and saving it there. The component applies
// the file-system rules itself (state_file_path.h), whatever the host's streams do.
#include "component/component_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "component/state_file_path.h"
#include "component/test_component.h"
#include "persist/stream_ops.h"
#include "util/caught_error.h"
#include "vex/errors.h"
#include "vex/trace.h"

namespace {

void ReportUnreadable(const std::string& path, const std::string& why) {
    dbgprintf("State file %s unreadable (%s)\n", path.c_str(), why.c_str());
    std::fprintf(stderr, "vorlan: state file %s unreadable (%s); starting fresh\n", path.c_str(),
                 why.c_str());
}

void ReportNotSaved(const std::string& path, const std::string& why) {
    dbgprintf("State file %s not saved (%s)\n", path.c_str(), why.c_str());
    std::fprintf(stderr, "vorlan: state file %s not saved (%s)\n", path.c_str(), why.c_str());
}

std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Lets the host's stream write the component to `path`; false with why when it fails.
bool WriteThroughHost(const TestComponent& component, const std::string& path, std::string& why) {
    try {
        optstream out(path);
        out.WriteReference(&component);
        if (out.close())
            return true;
        why = "writing failed";
    } catch (...) {
        why = caught::Current().ReasonOr("unknown exception");
    }
    return false;
}

// Gives the written temporary the target's owner and mode (a new file: 0666 less the
// umask) and makes its bytes durable before the rename publishes it.
bool FinishTemporary(const std::string& temporary, const SaveTarget& target, std::string& why) {
    const int fd = open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = SystemError("temporary file");
        return false;
    }
    bool ok = true;
    struct stat written;
    if (fstat(fd, &written) != 0 || !S_ISREG(written.st_mode)) {
        why = "temporary file replaced";
        ok = false;
    }
    if (ok && target.exists) {
        const struct stat& old = target.status;
        // The owner only where permitted (root, or a group the user is in); chown first,
        // since it may clear set-ID bits that the mode then restores.
        if ((old.st_uid != written.st_uid || old.st_gid != written.st_gid) &&
            fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (fchmod(fd, old.st_mode & 07777) != 0) {
            why = SystemError("keeping the mode");
            ok = false;
        }
    } else if (ok && fchmod(fd, NewFileMode()) != 0) {
        why = SystemError("setting the mode");
        ok = false;
    }
    if (ok && fsync(fd) != 0) {
        why = SystemError("flushing");
        ok = false;
    }
    close(fd);
    return ok;
}

// Makes the rename itself durable; failure only weakens durability, so it is not reported.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// Errors of mkstemp that mean "no temporary can go here", not "the disk is full": the file
// is then written in place.
bool FolderCannotHoldTemporary(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
}

}  // namespace

TestComponent* RestoreComponent(const std::string& path) {
    std::string why;
    switch (CheckRestoreSource(path, why)) {
        case RestoreSource::Missing:
            return nullptr;
        case RestoreSource::Refused:
            ReportUnreadable(path, why);
            return nullptr;
        case RestoreSource::Regular:
            break;
    }
    try {
        iptstream in(path);
        if (!in.good()) {
            ReportUnreadable(path, in.error());
            return nullptr;
        }
        TestComponent* component = ReadTypedReference<TestComponent>(in, ReferenceKind::Owned);
        in.close();
        if (component == nullptr)
            ReportUnreadable(path, "no component stored");
        return component;
    } catch (...) {
        ReportUnreadable(path, caught::Current().ReasonOr("unknown exception"));
    }
    return nullptr;
}

void SaveComponent(const TestComponent& component, const std::string& path) {
    std::string why;
    SaveTarget target;
    if (!ResolveSaveTarget(path, target, why)) {
        ReportNotSaved(path, why);
        return;
    }
    const std::string folder = FolderOf(target.path);
    RemoveStaleTemporaries(folder);

    std::string temporary;
    if (!CreateTemporary(folder, temporary)) {
        if (!FolderCannotHoldTemporary(errno)) {
            ReportNotSaved(path, SystemError("temporary file"));
            return;
        }
        // No temporary can go beside it: the file itself is rewritten, which keeps its
        // owner and mode but not the old state should the writer die half-way.
        dbgprintf("State file %s written in place (%s)\n", target.path.c_str(),
                  SystemError("no temporary file").c_str());
        if (!WriteThroughHost(component, target.path, why))
            ReportNotSaved(path, why);
        return;
    }
    if (!WriteThroughHost(component, temporary, why) || !FinishTemporary(temporary, target, why)) {
        unlink(temporary.c_str());
        ReportNotSaved(path, why);
        return;
    }
    if (rename(temporary.c_str(), target.path.c_str()) != 0) {
        why = SystemError("rename");
        unlink(temporary.c_str());
        ReportNotSaved(path, why);
        return;
    }
    SyncFolder(folder);
}
