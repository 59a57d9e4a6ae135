// Processor affinity of the calling thread, processors 0..63.
#include <sched.h>

#include <cstdio>
#include <cstdlib>

#include "vex/platform.h"

namespace {

uint64_t CurrentThreadMask() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 0;
    uint64_t mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &set))
            mask |= uint64_t{1} << cpu;
    return mask;
}

// The processors online now, from the kernel's list ("0-3,6"); all of them when the list
// cannot be read, so that a missing /sys never takes processors away.
uint64_t OnlineMask() {
    std::FILE* file = std::fopen("/sys/devices/system/cpu/online", "re");
    if (file == nullptr)
        return ~uint64_t{0};
    char text[512] = {};
    const bool read = std::fgets(text, sizeof text, file) != nullptr;
    std::fclose(file);
    if (!read)
        return ~uint64_t{0};
    uint64_t mask = 0;
    for (char* p = text; *p != '\0' && *p != '\n';) {
        char* end = nullptr;
        unsigned long first = std::strtoul(p, &end, 10);
        if (end == p)
            return ~uint64_t{0};
        unsigned long last = first;
        p = end;
        if (*p == '-') {
            last = std::strtoul(p + 1, &end, 10);
            if (end == p + 1)
                return ~uint64_t{0};
            p = end;
        }
        for (unsigned long cpu = first; cpu <= last && cpu < 64; ++cpu)
            mask |= uint64_t{1} << cpu;
        if (*p == ',')
            ++p;
    }
    return mask;
}

// The processors the process was given when the library was loaded: a thread that narrowed
// its own affinity must not narrow what "every available processor" means for later resets.
const uint64_t kMaskAtLoad = CurrentThreadMask();

}  // namespace

int dvmGetCurrentCPU() {
    return sched_getcpu();
}

uint64_t dvmGetCpuAvailMask() {
    const uint64_t available = kMaskAtLoad & OnlineMask();
    // Processors taken offline since loading may leave nothing; the thread's own mask is
    // then all there is.
    return available != 0 ? available : CurrentThreadMask();
}

bool dvmSetTaskAffinity(uint64_t mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 64; ++cpu)
        if (mask & (uint64_t{1} << cpu))
            CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof(set), &set) == 0;
}
