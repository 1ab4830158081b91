// Sleep and tick of the console. Tests install a fake clock: sleeps return at once and advance
// the ticks by their length, and each sleep is recorded.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "ctrl_zol/win_types.h"

void Sleep(DWORD ms);
// Runs between the slices of a long real sleep, on the sleeping thread (the console keeps its
// windows painted there); none by default. A fake clock's sleeps run no step.
void SetSleepStepHook(void (*step)());
// A sleep that runs `step` between its slices instead of the hook; a fake clock records the one sleep
// and runs the step once after it.
void SleepWithStep(DWORD ms, void (*step)());
// Milliseconds on a steady clock; wraps like the Windows tick count.
DWORD GetTickCount();

class FakeClock {
  public:
    explicit FakeClock(DWORD startTicks = 1000); // installs itself
    ~FakeClock();                                // and the steady clock again
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Advance(DWORD ms);
    DWORD Ticks() const;
    std::vector<DWORD> Sleeps() const; // every sleep so far, in order
    DWORD TotalSleep() const;
    // Runs after each sleep is recorded, on the sleeping thread (a test changes the world meanwhile).
    void OnSleep(std::function<void(DWORD ms)> action);

  private:
    friend void Sleep(DWORD);
    friend void SleepWithStep(DWORD, void (*)());
    friend DWORD GetTickCount();
    // Records a sleep on the installed fake clock and runs its action; false when none is installed.
    static bool RecordSleep(DWORD ms);
    mutable std::mutex m_mutex;
    DWORD m_ticks;
    std::vector<DWORD> m_sleeps;
    std::function<void(DWORD)> m_onSleep;
};
