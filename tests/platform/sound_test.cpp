#include "platform/sound.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/clock.h"

namespace sound_tests {

namespace {

// A tone lasts its length (on the fake clock); a hook takes each tone instead, and without it the
// tone sounds again.
TEST(Sound, AToneLastsItsLengthAndAHookTakesItInstead) {
    FakeClock clock;
    EXPECT_TRUE(Beep(800, 50));
    EXPECT_EQ(clock.Sleeps(), std::vector<DWORD>{50});
    std::vector<std::pair<DWORD, DWORD>> tones;
    SetBeepHook([&](DWORD f, DWORD ms) { tones.emplace_back(f, ms); });
    EXPECT_TRUE(Beep(800, 50));
    EXPECT_TRUE(Beep(1000, 20));
    SetBeepHook(nullptr);
    EXPECT_EQ(tones, (std::vector<std::pair<DWORD, DWORD>>{{800, 50}, {1000, 20}}));
    EXPECT_EQ(clock.Sleeps().size(), 1u) << "the hook's tones take no time here";
    EXPECT_TRUE(Beep(800, 50));
    EXPECT_EQ(clock.Sleeps().size(), 2u);
}

} // namespace

} // namespace sound_tests
