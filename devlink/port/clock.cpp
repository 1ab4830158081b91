#include "ctrl_zol/port/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace ctrl_zol::port {

namespace {

thread_local int t_skipSleeps = 0;
thread_local long long t_askedMs = 0; // every pause asked for on this thread

} // namespace

uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMs(int ms) {
    if (ms > 0) t_askedMs += ms;
    if (ms <= 0 || t_skipSleeps > 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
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

TimeOfDay LocalTimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace ctrl_zol::port
