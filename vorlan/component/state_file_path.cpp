#include "component/state_file_path.h"

#include <unistd.h>

#include "base/regular_file.h"

RestoreSource CheckRestoreSource(const std::string& path, std::string& why) {
    int fd = -1;
    switch (base::OpenRegularFile(path, fd, why)) {
        case base::RegularOpen::kMissing:
            return RestoreSource::Missing;
        case base::RegularOpen::kRefused:
            return RestoreSource::Refused;
        case base::RegularOpen::kOpened:
            break;
    }
    close(fd);
    return RestoreSource::Regular;
}
