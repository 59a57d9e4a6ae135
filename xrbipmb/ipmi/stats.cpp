/*
 * Keeps one process-wide set of counters and writes them out as text on request. Each counter is
 * atomic by itself, but the set is not read as a whole, so a file written while requests still run
 * can mix moments.
 */
#include "stats.h"

#include <cstdio>
#include <cstdlib>

#include "trace.h"

namespace xrbipmb {
namespace ipmi {

Stats& TheStats() {
    static Stats stats;
    return stats;
}

void Stats::Reset() {
    requests = 0;
    requestMicros = 0;
    sessions = 0;
    sessionMicros = 0;
    startMicros = 0;
}

void Stats::WriteIfAsked() const {
    const char* path = std::getenv("XRBIPMB_STATS");
    if (path == nullptr || *path == '\0')
        return;
    FILE* f = std::fopen(path, "w");
    if (f == nullptr) {
        Problem("cannot write statistics to %s", path);
        return;
    }
    std::fprintf(f,
                 "requests %llu\nrequest_us %llu\nsessions %llu\nsession_open_us %llu\n"
                 "start_us %llu\n",
                 static_cast<unsigned long long>(requests.load()),
                 static_cast<unsigned long long>(requestMicros.load()),
                 static_cast<unsigned long long>(sessions.load()),
                 static_cast<unsigned long long>(sessionMicros.load()),
                 static_cast<unsigned long long>(startMicros.load()));
    // Buffered text may reach the disk only here, so a full disk can show up at fclose rather than
    // at fprintf.
    if (std::fclose(f) != 0)
        Problem("cannot write statistics to %s", path);
}

}  // namespace ipmi
}  // namespace xrbipmb
