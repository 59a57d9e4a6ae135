/*
 * Shows a temporary line on standard error and erases it at most once, on Clear or destruction.
 */
#include "view/status_line.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/notice.h"

bool RedrawnLinesWanted() {
    const char* term = std::getenv("TERM");
    return isatty(STDERR_FILENO) != 0 && (term == nullptr || std::strcmp(term, "dumb") != 0);
}

StatusLine::StatusLine(bool shown, const std::string& text) : shown(shown) {
    if (!shown)
        return;
    Notice("%s", text.c_str());
    std::fflush(stderr);
}

void StatusLine::Clear() {
    if (!shown)
        return;
    // Back to the line's start and erase it.
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    // Makes a later Clear, the destructor's included, do nothing, so it cannot erase output
    // printed since.
    shown = false;
}
