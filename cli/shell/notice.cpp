#include "shell/notice.h"

#include <cstdarg>
#include <cstdio>

namespace {
bool quietMode = false;
}

void SetQuiet(bool quiet) {
    quietMode = quiet;
}

bool Quiet() {
    return quietMode;
}

void Notice(const char* format, ...) {
    if (quietMode)
        return;
    std::fputs("vexhost: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}
