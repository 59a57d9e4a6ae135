#include "session/state_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "shell/translation.h"
#include "vex/persist.h"
#include "vex/strings.h"

namespace {

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool BeginsWithMagic(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[sizeof(iptstream::kMagic)] = {};
    in.read(head, sizeof(head));
    return in.gcount() == static_cast<std::streamsize>(sizeof(head)) &&
           std::memcmp(head, iptstream::kMagic, sizeof(head)) == 0;
}

// Why no file can be created in the folder ("" when one can).
std::string FolderProblem(const std::string& folder) {
    if (access(folder.c_str(), W_OK | X_OK) == 0)
        return "";
    return strprintf(Tr("cannot write in %s: %s").c_str(), folder.c_str(), std::strerror(errno));
}

}  // namespace

StatePath InspectStatePath(const std::string& path) {
    StatePath state;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        // A link to nothing is neither read nor saved over.
        if (lstat(path.c_str(), &info) == 0)
            state.unsavable = Tr("it is a link to nothing");
        else
            state.unsavable = FolderProblem(Folder(path));
        return state;
    }
    // Only a regular file is opened: reading a FIFO could block.
    state.kind = S_ISREG(info.st_mode) && BeginsWithMagic(path) ? StatePath::kStateFile
                                                                : StatePath::kForeign;
    // The save writes a temporary file in the folder of the file (a link's target) and
    // renames it; when that folder cannot take one, it rewrites a writable file in place.
    char* resolved = realpath(path.c_str(), nullptr);
    const std::string target = resolved != nullptr ? resolved : path;
    std::free(resolved);
    const std::string folderProblem = FolderProblem(Folder(target));
    if (!folderProblem.empty() && access(target.c_str(), W_OK) != 0)
        state.unsavable = strprintf(Tr("%s, and the file itself cannot be written").c_str(),
                                    folderProblem.c_str());
    return state;
}
