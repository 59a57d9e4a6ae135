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

namespace {
// The one place that writes the prefix.
void Print(const char* format, va_list args) {
    std::fputs("vexhost: ", stderr);
    std::vfprintf(stderr, format, args);
}
}  // namespace

void Notice(const char* format, ...) {
    if (quietMode)
        return;
    va_list args;
    va_start(args, format);
    Print(format, args);
    va_end(args);
}

void Warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Print(format, args);
    va_end(args);
}

void Error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Print(format, args);
    va_end(args);
}
