#include "report/report_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_replace.h"
#include "shell/translation.h"
#include "vex/strings.h"

namespace {

bool CarriesMarker(int fd, const std::string& marker) {
    std::string head(kMarkerWindow, '\0');
    size_t filled = 0;
    while (filled < head.size()) {
        const ssize_t got = read(fd, &head[filled], head.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    head.resize(filled);
    return head.find(marker) != std::string::npos;
}

// The writer's reason why a file is not replaced; this one is vexhost's own, the others
// ("a FIFO", "a symbolic link") are the writer's technical texts.
constexpr char kNotOurs[] = "not a report of vexhost";

// A report replaces only a report: a symbolic link is refused rather than followed, and an
// existing file must carry the marker. Temporaries carry the writer's pid, so a later
// report removes those of a writer that was killed.
base::ReplaceRules ReportRules(const std::string& marker) {
    base::ReplaceRules rules;
    rules.temporaryPrefix = ".vexhost-report-";
    rules.followLink = false;
    rules.keepOwnerAndMode = false;  // the mode a plain create would give
    rules.keepFileThatAppeared = true;
    rules.mayReplace = [marker](int fd, std::string& why) {
        if (CarriesMarker(fd, marker))
            return true;
        why = kNotOurs;
        return false;
    };
    return rules;
}

std::string Refusal(const std::string& path, const std::string& why) {
    if (why == kNotOurs)
        return strprintf(Tr("%s exists and is not a report of vexhost; not replaced").c_str(),
                         path.c_str());
    return strprintf(Tr("%s exists and is %s; not replaced").c_str(), path.c_str(), why.c_str());
}

}  // namespace

bool MayReplace(const std::string& path, const std::string& marker, std::string& problem) {
    base::ReplaceTarget target;
    std::string why;
    if (!base::ResolveTarget(path, false, target, why)) {
        problem = Refusal(path, why);
        return false;
    }
    if (!target.exists)
        return true;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const bool ours = fd >= 0 && CarriesMarker(fd, marker);
    if (fd >= 0)
        close(fd);
    if (!ours)
        problem = Refusal(path, kNotOurs);
    return ours;
}

bool WriteReportFile(const std::string& path, const std::string& content, const std::string& marker,
                     std::string& problem) {
    if (!MayReplace(path, marker, problem))
        return false;
    std::string why;
    const base::Replaced done =
        base::ReplaceFile(path, ReportRules(marker), content.data(), content.size(), why);
    if (done != base::Replaced::kNo)
        return true;
    problem = why == kNotOurs
                  ? Refusal(path, why)
                  : strprintf(Tr("cannot write %s (%s)").c_str(), path.c_str(), why.c_str());
    return false;
}
