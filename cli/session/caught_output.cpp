#include "session/caught_output.h"

#include <unistd.h>

namespace {

// One file for each stream, kept for the process: a catch of standard output and one of
// standard error may be in progress at once.
int CaptureFileFor(std::FILE* stream) {
    static std::FILE* const forStdout = std::tmpfile();
    static std::FILE* const forStderr = std::tmpfile();
    std::FILE* const file = stream == stdout ? forStdout : forStderr;
    return file != nullptr ? fileno(file) : -1;
}

}  // namespace

CaughtOutput::CaughtOutput(std::FILE* stream) : stream(stream), capture(CaptureFileFor(stream)) {
    if (capture < 0)
        return;
    saved = dup(fileno(stream));
    if (saved >= 0)
        dup2(capture, fileno(stream));
}

CaughtOutput::~CaughtOutput() {
    if (saved >= 0)
        Release();
}

std::vector<std::string> CaughtOutput::Release() {
    std::vector<std::string> lines;
    if (saved < 0)
        return lines;
    std::fflush(stream);
    std::clearerr(stream);
    dup2(saved, fileno(stream));
    close(saved);
    saved = -1;
    const off_t end = lseek(capture, 0, SEEK_CUR);
    std::string text(end > 0 ? static_cast<size_t>(end) : 0, '\0');
    const ssize_t got = text.empty() ? 0 : pread(capture, &text[0], text.size(), 0);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    // Emptied for the next catch; should that fail, the next catch repeats these lines.
    if (ftruncate(capture, 0) == 0)
        lseek(capture, 0, SEEK_SET);
    for (size_t start = 0; start < text.size();) {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos)
            stop = text.size();
        lines.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return lines;
}
