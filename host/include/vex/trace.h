// Trace output of the host: dbgprintf writes to standard error once enabled.
#pragma once

#include "vex/export.h"

VEX_EXPORT void EnableDebugOutput(bool on);
VEX_EXPORT bool IsDebugOutputEnabled();
VEX_EXPORT void dbgprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
