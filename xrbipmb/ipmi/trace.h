// What the library tells people: problems that stop a BMC or the rack file from being
// used go to standard error always; the trace (XRBIPMB_TRACE=1) adds a line per request
// and OpenIPMI's own log lines. Passwords are never passed here.
#pragma once

namespace xrbipmb {
namespace ipmi {

// Reads XRBIPMB_TRACE; called when the dispatch client starts.
void ConfigureTrace();
bool TraceEnabled();

// printf-style, one line each, prefixed "xrbipmb-ipmi: ".
void Problem(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ipmi
}  // namespace xrbipmb
