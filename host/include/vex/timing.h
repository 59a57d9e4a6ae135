// Ticks, sleeping and elapsed-time texts of the host, and the TickTimer class whose
// clock (GetCurrentTimeInTicks, ms_ticksPerSecond) the host supplies; the timer's other
// members are the test framework's (libvorlan).
#pragma once

#include <cstdint>
#include <string>

#include "vex/export.h"

VEX_EXPORT void SleepMS(unsigned int milliseconds);
// Seconds since the epoch, with sub-second precision.
VEX_EXPORT double GetClockTime();
// "HH:MM:SS" of whole seconds (hours grow past 99 as needed); negative counts as 0.
VEX_EXPORT std::string GetElapsedTimeString(double seconds);

class VEX_EXPORT TickTimer {
  public:
    // Host clock: a monotonic tick count and its rate.
    static uint64_t GetCurrentTimeInTicks();
    static const uint64_t ms_ticksPerSecond;

    // Framework part (libvorlan).
    TickTimer();
    TickTimer(const TickTimer& other);
    ~TickTimer();
    TickTimer& operator=(const TickTimer& other) = default;
    void Start();
    uint64_t GetElapsedTicks() const;
    double GetElapsedSeconds() const;

  private:
    uint64_t startTicks;
};
