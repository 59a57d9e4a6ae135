// Sleeping, wall-clock time, elapsed-time texts and the host's tick clock.
#include "vex/timing.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>

const uint64_t TickTimer::ms_ticksPerSecond = 1000000;

uint64_t TickTimer::GetCurrentTimeInTicks() {
    // Monotonic, so intervals are not disturbed by changes of the wall clock.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

void SleepMS(unsigned int milliseconds) {
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

double GetClockTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string GetElapsedTimeString(double seconds) {
    // NaN and negative counts are 0; the cap keeps the conversion to an integer defined.
    if (!(seconds > 0))
        seconds = 0;
    if (seconds > 1e15)
        seconds = 1e15;
    unsigned long long whole = static_cast<unsigned long long>(std::floor(seconds));
    char buffer[48];
    std::snprintf(buffer, sizeof(buffer), "%02llu:%02llu:%02llu", whole / 3600, (whole / 60) % 60,
                  whole % 60);
    return buffer;
}
