#include "session/component_stdout.h"

#include <unistd.h>

#include <cstdio>
#include <regex>

#include "shell/notice.h"
#include "shell/standard_output.h"
#include "shell/translation.h"

namespace {

// A file rather than a pipe: a long test may print more than a pipe holds, and nothing
// reads while the component runs.
int CaptureFile() {
    static std::FILE* const file = std::tmpfile();
    return file != nullptr ? fileno(file) : -1;
}

}  // namespace

bool IsComponentDebugLine(const std::string& line) {
    static const std::regex kDebugLine(R"(tempBuf = .*|test = .* \(size = \d+\))");
    return std::regex_match(line, kDebugLine);
}

bool IsManagementProcessorLine(const std::string& line) {
    return line == "Error getting kestol information" || line == "error getting NET function." ||
           line == "error building network address.";
}

ComponentStdout::ComponentStdout(bool showDebugLines) : showDebugLines(showDebugLines) {
    const int capture = CaptureFile();
    if (capture < 0)
        return;
    FlushStandardOutput();
    saved = dup(STDOUT_FILENO);
    if (saved >= 0)
        dup2(capture, STDOUT_FILENO);
}

ComponentStdout::~ComponentStdout() {
    if (saved < 0)
        return;
    // What the component printed goes to the capture file; a failure there is not one of
    // the answer's (FlushStandardOutput kept any of those).
    std::fflush(stdout);
    std::clearerr(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    const int capture = CaptureFile();
    const off_t end = lseek(capture, 0, SEEK_CUR);
    std::string text(end > 0 ? static_cast<size_t>(end) : 0, '\0');
    const ssize_t got = text.empty() ? 0 : pread(capture, &text[0], text.size(), 0);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    if (ftruncate(capture, 0) != 0 || lseek(capture, 0, SEEK_SET) != 0)
        return;
    bool processorSilent = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const bool processorLine = IsManagementProcessorLine(line);
        processorSilent = processorSilent || processorLine;
        if (showDebugLines || !(IsComponentDebugLine(line) || processorLine))
            std::fprintf(stderr, "%s\n", line.c_str());
        start = end + 1;
    }
    if (processorSilent)
        Notice("%s", Tr("the management processor of this server's chassis did not answer; the "
                        "rack's report leaves that chassis out\n")
                         .c_str());
}
