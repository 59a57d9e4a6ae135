// Trace output: standard error, one stdio call per line so that concurrent lines do not mix.
#include "vex/trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<bool> g_debugEnabled{false};
}

void EnableDebugOutput(bool on) {
    g_debugEnabled.store(on, std::memory_order_relaxed);
}
bool IsDebugOutputEnabled() {
    return g_debugEnabled.load(std::memory_order_relaxed);
}

void dbgprintf(const char* format, ...) {
    if (!IsDebugOutputEnabled() || format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}
