// The Briefing's playback on the panel's timed play: auto play on real 1000 ms ticks and on ticks the
// test delivers (end of list, repeat, pause, a module outside the Briefing layout, a whole day), manual
// play with Next and row clicks, Stop, and closing while it plays. Each entry reaches the real group
// loader, whose error box names the path it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "../optionpanel/trace_lines.h"
#include "briefing_fixture.h"
#include "guikit/gui_kit.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "platform/clock.h"

namespace briefing_playback_tests {
namespace {

using namespace briefing_test;

class BriefingPlayback : public BriefingTest {
  protected:
    void SetUp() override {
        BriefingTest::SetUp();
        Add(0, 8);
        Add(2, 8);
        G_LinkInUse[kLink] = 1; // a group list: entries load as group files
        for (int id : {0, 2})
            G_Module[kLink][id].I_IsBriefingLayout() = 1;
        Make();
        clock.emplace(); // StopTimedPlay's wait
    }
    void TearDown() override {
        clock.reset();
        BriefingTest::TearDown();
    }
    static std::vector<std::string> Paths(std::initializer_list<int> rows) {
        std::vector<std::string> out;
        for (int k : rows)
            out.push_back("/presets/row" + std::to_string(k));
        return out;
    }
    std::optional<FakeClock> clock;
};

TEST_F(BriefingPlayback, AutoPlayOnRealTicksEndsWithTheListStopped) {
    RememberList(Rows({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    std::vector<std::string> loadsAtPlay;
    bool addDuring = true, okDuring = true, ended = false;
    std::string timeAtEnd;
    Run([&](D_Briefing& d) {
        guikit::Click(&d, kAuto);
        guikit::Click(&d, kPlay);
        loadsAtPlay = Loads();
        addDuring = Enabled(d, kAdd);
        okDuring = Enabled(d, IDOK);
        guikit::SaveScreenshot(&d, "briefing_auto_play");
        ended = guikit::WaitFor([&] { return d.m_isstop == 1; }, 4500);
        timeAtEnd = d.GetDlgItemText(kTime);
        EXPECT_EQ(d.m_nCurrent, 0);
        EXPECT_TRUE(Selected(d, 0));
        EXPECT_TRUE(Enabled(d, kAdd) && Enabled(d, kLoad) && Enabled(d, IDOK) && Enabled(d, kPlay));
        EXPECT_FALSE(Enabled(d, kNext) || Enabled(d, kStop));
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(loadsAtPlay, Paths({0}));
    EXPECT_FALSE(addDuring || okDuring);
    EXPECT_TRUE(ended);
    EXPECT_EQ(Loads(), Paths({0, 1, 2})) << "one entry a second";
    EXPECT_EQ(timeAtEnd, "0 : 0 : 0");
    EXPECT_EQ(Panel().m_PlayIdle, 1);
}

TEST_F(BriefingPlayback, RepeatLoadsEntryZeroAgainAndPauseKeepsTheCountdown) {
    RememberList(Rows({{0, 0, 1}, {0, 0, 5}}));
    std::vector<std::string> shown;
    Run([&](D_Briefing& d) {
        guikit::Click(&d, kAuto);
        guikit::Click(&d, kRepeat);
        guikit::Click(&d, kPlay);
        shown.push_back(d.GetDlgItemText(kTime));
        Tick(); // row 0 done: row 1
        Tick(2);
        shown.push_back(d.GetDlgItemText(kTime));
        guikit::Click(&d, kPlay); // pause
        EXPECT_EQ(d.m_ispush, 1);
        EXPECT_EQ(Panel().m_PlayIdle, 1);
        Tick(4);
        shown.push_back(d.GetDlgItemText(kTime));
        guikit::SaveScreenshot(&d, "briefing_paused");
        guikit::Click(&d, kPlay); // resume
        EXPECT_EQ(Panel().m_PlayIdle, 0);
        Tick();
        shown.push_back(d.GetDlgItemText(kTime));
        Tick(2); // row 1 done: row 0 again
        shown.push_back(d.GetDlgItemText(kTime));
        EXPECT_EQ(d.m_isstop, 0);
        guikit::Click(&d, kStop);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(shown,
              (std::vector<std::string>{"0 : 0 : 1", "0 : 0 : 3", "0 : 0 : 3", "0 : 0 : 2", "0 : 0 : 1"}));
    EXPECT_EQ(Loads(), Paths({0, 1, 0}));
}

// Another module chosen on the panel while paused is outside the Briefing layout: the list stays on
// its entry; past 24 elapsed hours the timer stops.
TEST_F(BriefingPlayback, AModuleOutsideTheLayoutHoldsTheListUntilTheDayIsOver) {
    G_Module[kLink][2].I_IsBriefingLayout() = 0;
    RememberList(Rows({{0, 0, 1}, {0, 0, 1}}));
    int indexAfterTicks = -1, stoppedAfterDay = 0;
    Run([&](D_Briefing& d) {
        guikit::Click(&d, kAuto);
        guikit::Click(&d, kPlay);
        guikit::Click(&d, kPlay); // pause: the panel is usable
        Panel().SelectModuleID(2 + 1);
        guikit::Click(&d, kPlay);
        Tick(5);
        indexAfterTicks = Panel().m_PlayIndex;
        Panel().m_ElapsedH = 24, Panel().m_ElapsedM = 59, Panel().m_ElapsedS = 59;
        Tick();
        stoppedAfterDay = Panel().m_PlayIdle;
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(G_V.G_nID, 2);
    EXPECT_EQ(indexAfterTicks, 0);
    EXPECT_EQ(stoppedAfterDay, 1);
    EXPECT_EQ(Loads(), Paths({0}));
}

// Manual play: Next walks the rows and is disabled on the last; Repeat enables it and Next loads entry
// 0; a click on a row loads it; Stop on the last row makes row 0 current, on another row keeps it.
TEST_F(BriefingPlayback, ManualPlayStepsByNextAndByRowClicks) {
    RememberList(Rows({{0, 0, 9}, {0, 0, 9}, {0, 0, 9}}));
    std::vector<std::string> steps;
    Run([&](D_Briefing& d) {
        const auto state = [&] {
            steps.push_back(std::to_string(d.m_nCurrent) + (Enabled(d, kNext) ? " next" : " -") +
                            (Enabled(d, kPlay) ? " play" : " -") + (Enabled(d, kList) ? " list" : " -"));
        };
        guikit::SaveScreenshot(&d, "briefing_stopped");
        guikit::Click(&d, kPlay);
        state();
        guikit::Click(&d, kNext);
        guikit::Click(&d, kNext);
        state();
        guikit::Click(&d, kRepeat);
        state();
        guikit::Click(&d, kNext);
        state();
        ClickRow(d, 2);
        guikit::Click(&d, kRepeat);
        state();
        guikit::Click(&d, kStop);
        state();
        guikit::Click(&d, kPlay);
        ClickRow(d, 1);
        guikit::Click(&d, kStop);
        state();
        EXPECT_TRUE(Enabled(d, kAdd) && Enabled(d, kAuto));
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(steps,
              (std::vector<std::string>{"0 next - list", "2 - - list", "2 next - list", "0 next - list",
                                        "2 - - list", "0 - play list", "1 - play list"}));
    EXPECT_EQ(Loads(), Paths({0, 1, 2, 0, 2, 0, 1}));
}

// The trace lines of the mode radios, Play, Repeat and Stop: one of each, nothing more.
TEST_F(BriefingPlayback, ModesPlayRepeatAndStopSendTheirTraceLines) {
    RememberList(Rows({{0, 0, 9}}));
    optionpanel_test::Traces traces;
    const std::vector<std::string> expected{"m_isauto=TRUE", "m_isstep=FALSE", "m_isauto=FALSE",
                                            "m_isstep=TRUE", "Play Button",    "m_isrepeat=TRUE",
                                            "m_isstop=TRUE", "m_ispush=FALSE"};
    Run([&](D_Briefing& d) {
        guikit::Click(&d, kAuto);
        guikit::Click(&d, kManual);
        guikit::Click(&d, kPlay);
        guikit::Click(&d, kRepeat);
        guikit::Click(&d, kStop);
        guikit::Click(&d, IDOK);
    });
    std::vector<std::string> seen;
    ASSERT_TRUE(guikit::WaitFor([&] {
        seen.clear();
        for (const char* prefix : {"m_is", "Play Button"})
            for (const std::string& l : traces.Starting(prefix))
                seen.push_back(l);
        return seen.size() >= expected.size();
    }));
    EXPECT_EQ(seen.size(), expected.size());
    for (const std::string& line : expected)
        EXPECT_EQ(traces.Count(line), 1) << line;
}

// Esc during auto play closes the dialog: the timed play stops, the panel's pointer is gone before, so
// that a later tick does nothing, and every found module leaves the Briefing layout (a group list).
TEST_F(BriefingPlayback, ClosingDuringAutoPlayStopsItAndLaterTicksDoNothing) {
    RememberList(Rows({{0, 0, 2}, {0, 0, 2}}));
    const INT_PTR result = Run([&](D_Briefing& d) {
        guikit::Click(&d, kAuto);
        guikit::Click(&d, kPlay);
        Tick();
        guikit::PressKey(d.GetWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Panel().m_pBriefing, nullptr);
    EXPECT_EQ(Panel().m_PlayIdle, 1);
    Tick(3);
    EXPECT_EQ(Loads(), Paths({0}));
    EXPECT_EQ(G_Module[kLink][0].I_IsBriefingLayout(), 0);
    EXPECT_EQ(G_Module[kLink][2].I_IsBriefingLayout(), 0);
}

class BriefingModuleList : public BriefingTest {
  protected:
    void SetUp() override {
        BriefingTest::SetUp();
        Add(0, 13);
        Make();
        clock.emplace();
    }
    void TearDown() override {
        clock.reset();
        BriefingTest::TearDown();
    }
    std::optional<FakeClock> clock;
};

// Presets the console saved outside the Briefing carry the module's layout flags of that moment:
// loading one keeps the module in the Briefing layout, so that the next entry follows at its time
// and the list ends.
TEST_F(BriefingModuleList, PresetsSavedOutsideTheBriefingStillAdvance) {
    G_Module[kLink][0].I_IsBriefingLayout() = 0;
    ExportPresetZOL4(kLink, 0, "Morning.N0D", false);
    ExportPresetZOL4(kLink, 0, "Evening.N0D", false);
    const std::string folder = dir.path() + "/Korvane_ZOL/";
    ASSERT_TRUE(std::filesystem::exists(folder + "Morning.N0D"));
    RememberList(
        {{"Morning", folder + "Morning.N0D", 0, 0, 2}, {"Evening", folder + "Evening.N0D", 0, 0, 2}});
    G_Module[kLink][0].I_IsBriefingLayout() = 1; // as Layout 6 opens the dialog
    int rowAfterFirst = -1, stopped = 0, markWhilePlaying = 0;
    Run([&](D_Briefing& d) {
        guikit::Click(&d, kAuto);
        guikit::Click(&d, kPlay);
        markWhilePlaying = G_Module[kLink][0].I_IsBriefingLayout();
        Tick(2);
        rowAfterFirst = Panel().m_PlayIndex;
        Tick(2);
        stopped = d.m_isstop;
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(markWhilePlaying, 1);
    EXPECT_EQ(rowAfterFirst, 1);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(G_Module[kLink][0].I_IsBriefingLayout(), 0) << "cleared by the close";
}

} // namespace
} // namespace briefing_playback_tests
