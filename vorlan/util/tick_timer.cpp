// The framework's half of TickTimer: elapsed time on the host's tick clock.
#include "vex/timing.h"

TickTimer::TickTimer() : startTicks(GetCurrentTimeInTicks()) {}

TickTimer::TickTimer(const TickTimer& other) : startTicks(other.startTicks) {}

TickTimer::~TickTimer() = default;

void TickTimer::Start() {
    startTicks = GetCurrentTimeInTicks();
}

uint64_t TickTimer::GetElapsedTicks() const {
    return GetCurrentTimeInTicks() - startTicks;
}

double TickTimer::GetElapsedSeconds() const {
    return static_cast<double>(GetElapsedTicks()) / static_cast<double>(ms_ticksPerSecond);
}
