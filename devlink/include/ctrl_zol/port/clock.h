// Steady tick count and sleep of the library.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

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

// The library's test clock: while one lives, SleepMs on the thread that made it records each pause
// and returns at once, or after `realMs` real milliseconds when given (a device on another thread
// then has time to answer between two polls). Other threads sleep as before.
class RecordSleepsOnThisThread {
  public:
    explicit RecordSleepsOnThisThread(int realMs = 0);
    // `onPause` runs at each pause in place of the real time (a test lets its device take and answer
    // what was sent).
    explicit RecordSleepsOnThisThread(std::function<void(int ms)> onPause);
    ~RecordSleepsOnThisThread();
    RecordSleepsOnThisThread(const RecordSleepsOnThisThread&) = delete;
    RecordSleepsOnThisThread& operator=(const RecordSleepsOnThisThread&) = delete;
    // Every pause asked for since this clock began, in order.
    const std::vector<int>& Sleeps() const { return m_sleeps; }
    // The pauses of exactly `ms` (the polls of a read count as its period).
    int Count(int ms) const;
    void Clear() { m_sleeps.clear(); }

  private:
    friend void SleepMs(int ms);
    std::vector<int> m_sleeps;
    int m_realMs;
    std::function<void(int)> m_onPause;
    RecordSleepsOnThisThread* m_outer;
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
