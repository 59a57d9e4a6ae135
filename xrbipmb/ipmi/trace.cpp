/*
 * Turns printf-style calls into prefixed lines on standard error. Problem writes regardless of the
 * trace flag, while Trace returns early unless ConfigureTrace has set it.
 */
#include "trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xrbipmb {
namespace ipmi {

namespace {

std::atomic<bool> traceOn{false};

// A message longer than 1023 characters is cut, not split.
void Emit(const char* format, va_list args) {
    char line[1024];
    std::vsnprintf(line, sizeof(line), format, args);
    // One write per line, so lines of threads do not interleave.
    std::fprintf(stderr, "xrbipmb-ipmi: %s\n", line);
}

}  // namespace

void ConfigureTrace() {
    const char* value = std::getenv("XRBIPMB_TRACE");
    // Only the exact value "1" switches the trace on; "true" or "01" leave it off.
    traceOn = value != nullptr && std::strcmp(value, "1") == 0;
}

bool TraceEnabled() {
    return traceOn;
}

void Problem(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(format, args);
    va_end(args);
}

void Trace(const char* format, ...) {
    if (!traceOn)
        return;
    va_list args;
    va_start(args, format);
    Emit(format, args);
    va_end(args);
}

}  // namespace ipmi
}  // namespace xrbipmb
