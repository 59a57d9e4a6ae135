#include "session/component_stderr.h"

#include <unistd.h>

#include <cstdio>

#include "shell/notice.h"
#include "shell/translation.h"

namespace {

// A file rather than a pipe: nothing reads while the component works.
int CaptureFile() {
    static std::FILE* const file = std::tmpfile();
    return file != nullptr ? fileno(file) : -1;
}

// The WHY of "PREFIX(WHY)SUFFIX", or false when the line is not of that form.
bool Between(const std::string& line, const std::string& prefix, const std::string& suffix,
             std::string& why) {
    if (line.size() < prefix.size() + suffix.size() ||
        line.compare(0, prefix.size(), prefix) != 0 ||
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    why = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
    return true;
}

std::string Caught() {
    const int capture = CaptureFile();
    const off_t end = lseek(capture, 0, SEEK_CUR);
    std::string text(end > 0 ? static_cast<size_t>(end) : 0, '\0');
    const ssize_t got = text.empty() ? 0 : pread(capture, &text[0], text.size(), 0);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    // Emptied for the next catch; should that fail, the next catch repeats these lines.
    if (ftruncate(capture, 0) == 0)
        lseek(capture, 0, SEEK_SET);
    return text;
}

}  // namespace

ComponentStderr::ComponentStderr(const std::string& statePath, bool showOwnLines,
                                 bool saveFailureTold)
    : statePath(statePath), showOwnLines(showOwnLines), saveFailureTold(saveFailureTold) {
    const int capture = CaptureFile();
    if (statePath.empty() || capture < 0)
        return;
    std::fflush(stderr);
    saved = dup(STDERR_FILENO);
    if (saved >= 0)
        dup2(capture, STDERR_FILENO);
}

ComponentStderr::~ComponentStderr() {
    if (saved < 0)
        return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    const std::string text = Caught();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!TellStateFileLine(line) || showOwnLines)
            std::fprintf(stderr, "%s\n", line.c_str());
        start = end + 1;
    }
}

bool ComponentStderr::TellStateFileLine(const std::string& line) const {
    const std::string prefix = "vorlan: state file " + statePath;
    std::string why;
    if (Between(line, prefix + " unreadable (", "); starting fresh", why)) {
        Warning(Tr("the state file %s could not be read (%s); the component "
                   "starts without it\n")
                    .c_str(),
                statePath.c_str(), why.c_str());
        return true;
    }
    if (Between(line, prefix + " not saved (", ")", why)) {
        if (!saveFailureTold)
            Warning(Tr("the state file %s was not saved: %s\n").c_str(), statePath.c_str(),
                    why.c_str());
        return true;
    }
    return false;
}
