// Sleep and tick on the steady clock, or on the fake clock a test installed.
#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<FakeClock*> g_fake{nullptr};
std::atomic<void (*)()> g_sleepStep{nullptr};
constexpr DWORD kSliceMs = 10;

// A real sleep in slices with `step` after each; short sleeps and sleeps without a step in one.
void SlicedSleep(DWORD ms, void (*step)()) {
    if (!step || ms <= kSliceMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // The deadline is fixed up front, so time spent in step counts towards ms. A sleep of 25 with
    // a quick step takes slices of about 10, 10 and 5.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(kSliceMs)));
        step();
    }
}

} // namespace

// False means no fake is installed and the caller must really sleep. Otherwise the sleep is
// recorded and the fake time moves on at once.
bool FakeClock::RecordSleep(DWORD ms) {
    FakeClock* fake = g_fake.load(std::memory_order_acquire);
    if (!fake) return false;
    std::function<void(DWORD)> action;
    {
        std::lock_guard lock(fake->m_mutex);
        fake->m_sleeps.push_back(ms);
        fake->m_ticks += ms;
        action = fake->m_onSleep;
    }
    // Runs on a copy after the lock is released, so the action can call Advance, Ticks or OnSleep
    // on the same fake without blocking on m_mutex. It already sees the advanced time.
    if (action) action(ms);
    return true;
}

void Sleep(DWORD ms) {
    if (!FakeClock::RecordSleep(ms)) SlicedSleep(ms, g_sleepStep.load(std::memory_order_acquire));
}

void SleepWithStep(DWORD ms, void (*step)()) {
    if (!FakeClock::RecordSleep(ms)) {
        SlicedSleep(ms, step);
        return;
    }
    // Under a fake clock the step runs once per call, whatever ms is.
    if (step) step();
}

void SetSleepStepHook(void (*step)()) {
    // Affects plain Sleep only; SleepWithStep uses its own argument. Null goes back to unsliced
    // sleeps.
    g_sleepStep.store(step, std::memory_order_release);
}

DWORD GetTickCount() {
    if (FakeClock* fake = g_fake.load(std::memory_order_acquire)) {
        std::lock_guard lock(fake->m_mutex);
        return fake->m_ticks;
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps about every 49.7 days; unsigned
    // subtraction of two ticks still gives the right interval across one wrap.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

FakeClock::FakeClock(DWORD startTicks) : m_ticks(startTicks) {
    g_fake.store(this, std::memory_order_release);
}

FakeClock::~FakeClock() {
    g_fake.store(nullptr, std::memory_order_release);
}

void FakeClock::Advance(DWORD ms) {
    std::lock_guard lock(m_mutex);
    m_ticks += ms;
}

DWORD FakeClock::Ticks() const {
    std::lock_guard lock(m_mutex);
    return m_ticks;
}

std::vector<DWORD> FakeClock::Sleeps() const {
    std::lock_guard lock(m_mutex);
    return m_sleeps;
}

void FakeClock::OnSleep(std::function<void(DWORD)> action) {
    std::lock_guard lock(m_mutex);
    m_onSleep = std::move(action);
}

DWORD FakeClock::TotalSleep() const {
    std::lock_guard lock(m_mutex);
    DWORD total = 0;
    // Sums recorded sleeps only; startTicks and Advance do not count.
    for (DWORD s : m_sleeps)
        total += s;
    return total;
}
