/*
 * Provides the tick count, the local time of day and a pause whose behaviour each thread can
 * change. SleepMs adds the request to the thread's tally, then records it, yields or really
 * sleeps. The guard objects switch this through thread-local state in their constructors, so they
 * act only on the thread that created them and must be destroyed there, innermost first.
 */
#include "ctrl_zol/port/clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <utility>

#include "ctrl_zol/host_hooks.h"

namespace ctrl_zol::port {

namespace {

// A counter, not a flag, so nested guards work.
thread_local int t_skipSleeps = 0;
constexpr int kSliceMs = 10;          // a long sleep is cut so the host's blocking step runs between slices
thread_local long long t_askedMs = 0; // every pause asked for on this thread
thread_local RecordSleepsOnThisThread* t_record = nullptr;

} // namespace

uint32_t TickCount() {
    using namespace std::chrono;
    // Wraps to 0 after about 49.7 days; subtract unsigned values to measure spans.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMs(int ms) {
    if (ms > 0) t_askedMs += ms;
    // A recorder takes precedence over skipping.
    if (t_record) {
        t_record->m_sleeps.push_back(ms);
        if (t_record->m_onPause)
            t_record->m_onPause(ms);
        else if (t_record->m_realMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(t_record->m_realMs));
        else
            std::this_thread::yield();
        return;
    }
    if (ms <= 0 || t_skipSleeps > 0) {
        std::this_thread::yield();
        return;
    }
    // The end is fixed up front, so time spent in BlockingStep counts towards the pause.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(kSliceMs)));
        if (ms > kSliceMs) BlockingStep();
    }
}

SkipSleepsOnThisThread::SkipSleepsOnThisThread() {
    ++t_skipSleeps;
}

SkipSleepsOnThisThread::~SkipSleepsOnThisThread() {
    --t_skipSleeps;
}

TallySleepsOnThisThread::TallySleepsOnThisThread() : m_start(t_askedMs) {}

long long TallySleepsOnThisThread::Milliseconds() const {
    return t_askedMs - m_start;
}

RecordSleepsOnThisThread::RecordSleepsOnThisThread(int realMs) : m_realMs(realMs), m_outer(t_record) {
    t_record = this;
}

RecordSleepsOnThisThread::RecordSleepsOnThisThread(std::function<void(int)> onPause)
    : m_realMs(0), m_onPause(std::move(onPause)), m_outer(t_record) {
    t_record = this;
}

RecordSleepsOnThisThread::~RecordSleepsOnThisThread() {
    t_record = m_outer;
}

int RecordSleepsOnThisThread::Count(int ms) const {
    return static_cast<int>(std::count(m_sleeps.begin(), m_sleeps.end(), ms));
}

TimeOfDay LocalTimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace ctrl_zol::port
