#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace clock_tests {

namespace {

// A sleep-and-poll loop as the console writes them: poll every `step` ms until `limit` ms passed.
int PollUntil(DWORD limit, DWORD step) {
    const DWORD start = GetTickCount();
    int rounds = 0;
    while (GetTickCount() - start < limit) {
        Sleep(step);
        ++rounds;
    }
    return rounds;
}

} // namespace

TEST(Clock, FakeClockMakesSleepsInstantAndCountsThem) {
    const auto before = std::chrono::steady_clock::now();
    {
        FakeClock clock(5000);
        EXPECT_EQ(PollUntil(3000, 1), 3000); // a 3 s module wait in 1 ms polls
        EXPECT_EQ(clock.Ticks(), 8000u);
        EXPECT_EQ(clock.TotalSleep(), 3000u);
        clock.Advance(500);
        EXPECT_EQ(GetTickCount(), 8500u);
        Sleep(250);
        EXPECT_EQ(clock.Sleeps().back(), 250u);
        EXPECT_EQ(clock.Sleeps().size(), 3001u);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    // The steady clock again: a real sleep takes its time.
    const DWORD t0 = GetTickCount();
    Sleep(20);
    EXPECT_GE(GetTickCount() - t0, 19u);
}

TEST(Clock, TickCountWrapsLikeWindows) {
    FakeClock clock(0xFFFFFFF0u);
    EXPECT_EQ(PollUntil(100, 10), 10); // unsigned differences survive the wrap
    EXPECT_EQ(clock.Ticks(), 0x54u);   // 0xFFFFFFF0 + 100, wrapped
}

TEST(Clock, FakeClockRunsTheSleepActionAfterEachSleep) {
    FakeClock clock;
    std::vector<DWORD> seen;
    clock.OnSleep([&](DWORD ms) { seen.push_back(clock.Ticks() - 1000 + ms); });
    Sleep(300);
    Sleep(200);
    EXPECT_EQ(seen, (std::vector<DWORD>{600, 700})) << "ticks already advanced when the action runs";
    clock.OnSleep(nullptr);
    Sleep(1);
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace clock_tests
