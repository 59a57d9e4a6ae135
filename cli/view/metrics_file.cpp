#include "view/metrics_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/file_replace.h"

namespace {
// A symbolic link is refused, as the report refuses one: replacing what it points to would
// replace a file that is not the metrics' (a link to /etc/passwd in the collector's folder
// would have root's cron job overwrite it).
constexpr bool kFollowLink = false;
}  // namespace

bool MetricsFileAllowed(const std::string& path, std::string& why) {
    base::ReplaceTarget target;
    if (!base::ResolveTarget(path, kFollowLink, target, why))
        return false;
    struct stat folder;
    const std::string folderPath = base::FolderOf(target.path);
    if (stat(folderPath.c_str(), &folder) != 0) {
        why = folderPath + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(folder.st_mode)) {
        why = folderPath + " is not a folder";
        return false;
    }
    return true;
}

bool WriteMetricsFile(const std::string& path, const std::string& text, std::string& why) {
    base::ReplaceRules rules;
    // Not ending in .prom, so the collector never reads a temporary.
    rules.temporaryPrefix = ".vexhost-metrics-";
    rules.followLink = kFollowLink;
    rules.newMode = 0644;
    rules.subtractUmask = false;
    return base::ReplaceFile(path, rules, text.data(), text.size(), why) != base::Replaced::kNo;
}
