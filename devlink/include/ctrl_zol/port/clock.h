// Steady tick count and sleep of the library.
#pragma once

#include <cstdint>

namespace ctrl_zol::port {

// Milliseconds of a steady clock; wraps like a 32-bit tick count.
uint32_t TickCount();

// Sleeps at least `ms` milliseconds (0 yields).
void SleepMs(int ms);

// While one lives, SleepMs on the thread that made it only yields (tests: the fixed pauses of a
// close or set-up that is not under test). Other threads sleep as before.
class SkipSleepsOnThisThread {
  public:
    SkipSleepsOnThisThread();
    ~SkipSleepsOnThisThread();
    SkipSleepsOnThisThread(const SkipSleepsOnThisThread&) = delete;
    SkipSleepsOnThisThread& operator=(const SkipSleepsOnThisThread&) = delete;
};

// While one lives, the pauses SleepMs is asked for on the thread that made it add up, skipped ones
// too (benchmarks: the fixed pauses a pass of commands must take). Other threads are not counted.
class TallySleepsOnThisThread {
  public:
    TallySleepsOnThisThread();
    TallySleepsOnThisThread(const TallySleepsOnThisThread&) = delete;
    TallySleepsOnThisThread& operator=(const TallySleepsOnThisThread&) = delete;
    // The milliseconds asked for since this tally began.
    long long Milliseconds() const;

  private:
    long long m_start;
};

// Hour, minute and second of the local time now.
struct TimeOfDay {
    int h, m, s;
};
TimeOfDay LocalTimeOfDay();

// Absolute difference of two tick counts, as the waits measure elapsed time.
inline uint32_t TickDistance(uint32_t a, uint32_t b) {
    return a > b ? a - b : b - a;
}

} // namespace ctrl_zol::port
