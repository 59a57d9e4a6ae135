// What a --state path holds before the component reads or overwrites it: vexhost refuses to
// let the component's save replace a file that is not a state file.
#pragma once

#include <string>

struct StatePath {
    enum Kind {
        kMissing,    // nothing there yet: the component starts fresh and creates it
        kStateFile,  // begins with the state file's magic (it may still be damaged)
        kForeign,    // an ordinary file of something else, or not a regular file (a FIFO,
                     // a device, a folder), which the component neither reads nor saves
    };
    Kind kind = kMissing;
    // Why the save at the end cannot write it ("" when it can, as far as can be told).
    std::string unsavable;
};

StatePath InspectStatePath(const std::string& path);
