// The panel's timed preset play over a Briefing list, stepped by the test's own timer ticks: the
// countdown (against Python's datetime.timedelta), the rows loaded, repeat, the end of the list, the
// layout flag, closing the Briefing and a whole day on one row.
#include <map>

#include "moduledb/tables/globals.h"
#include "optionpanel/briefing_play.h"
#include "platform/clock.h"
#include "platform/dialog_template.h"
#include "platform/user_dialogs.h"
#include "selection_fixture.h"

namespace optionpanel_test::timed_play_tests {
namespace {

// Plays short lists of timed rows on the panel and steps them by sending it WM_TIMER messages
// directly, one message counting as one second. The fixture fills the global row table and a small
// Briefing dialog, which the panel calls back to show the countdown, load a row or report the end.
// A load ends in an error box that the fixture records, so the tests learn from the boxes which
// rows were loaded. Rows are set before StartTimedPlay, and ticks follow it.
constexpr UINT_PTR kPlayTimer = 3774;

const char* kBriefingTemplate = R"(
dialog 9301
  size 200 120
  caption "Briefing"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control 1248 listview "" 7 7 186 80 report
  control 1264 static "" 7 92 100 10
end
)";

// The Briefing dialog as the play sees it.
class TestBriefing : public CDialog, public BriefingPlay {
  public:
    TestBriefing() : CDialog(9301, nullptr) {}
    CListCtrl& PlayList() override { return *Control<CListCtrl>(1248); }
    void SetCountdown(const std::string& text) override {
        SetDlgItemText(1264, text);
        countdowns.push_back(text);
    }
    void RepaintDialog() override { ++repaints; }
    void EnableAfterPlay() override { ++endings; }
    // The play calls this when a row falls due. SetUp gives the link the value 1, so the group
    // file branch runs and its error box leaves the text that Loads reads.
    void LoadEntry(int index) override {
        const std::string& path = G_BriefProcess[index].path;
        if (G_LinkInUse[G_V.G_nCom] == 1)
            G_pControlWnd->m_pOption->LoadGroupFile(path);
        else
            G_pControlWnd->m_pOption->LoadPresetFile(path, 1);
    }
    void StopPlayList() override {}
    void ShowModuleInitError() override {}
    std::vector<std::string> countdowns;
    int repaints = 0, endings = 0;
};

class TimedPlay : public SelectionTest {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        static const bool once = [] {
            AddDialogTemplates(ParseDialogTemplates(kBriefingTemplate));
            return true;
        }();
        (void)once;
        clock.emplace();
        G_LinkInUse[kLink] = 1; // rows load as group files
        Add(0, 17);
        G_Module[kLink][0].I_IsBriefingLayout() = 1;
        Make();
        briefing.Create(9301, nullptr);
        briefing.PlayList().InsertColumn(0, "No", 0, 60);
        Panel().m_pBriefing = &briefing;
        // The answerer captures this, so TearDown has to replace it before the fixture goes. Every
        // request gets a default answer, and only message box texts are kept.
        SetUserDialogAnswerer([this](const UserDialogRequest& r) {
            if (r.kind == UserDialogRequest::MessageBox) boxes_.push_back(r.text);
            return UserDialogAnswer{};
        });
    }
    void TearDown() override {
        SetUserDialogAnswerer({});
        // The panel's pointer is cleared before the window it names is destroyed, and the global
        // rows are emptied so that the next test does not inherit them.
        Panel().m_pBriefing = nullptr;
        briefing.DestroyWindow();
        for (tbriefprocess& p : G_BriefProcess)
            p = {};
        clock.reset();
        SelectionTest::TearDown();
    }
    // Each triple is hours, minutes, seconds. List items start as "x", so a row number read back
    // later was written by the play.
    void Rows(const std::vector<std::array<int, 3>>& times) {
        for (size_t k = 0; k < times.size(); ++k) {
            G_BriefProcess[k] = {"row", "/presets/row" + std::to_string(k), times[k][0], times[k][1],
                                 times[k][2]};
            briefing.PlayList().InsertItem(static_cast<int>(k), "x");
        }
    }
    // The group files the play loaded: the rows name no group file of a known kind, so each load
    // ends in its "Open %s Error!!" box.
    std::vector<std::string> Loads() const {
        std::vector<std::string> out;
        // "Open " and " Error!!" take 5 + 8 = 13 characters, so the 26 of "Open /presets/row1
        // Error!!" give substr(5, 13), the path. The size test also rejects the 12-character "Open
        // Error!!", where both ends share one space and size() - 13 would wrap around.
        for (const std::string& text : boxes_)
            if (text.rfind("Open ", 0) == 0 && text.size() > 12 && text.ends_with(" Error!!"))
                out.push_back(text.substr(5, text.size() - 13));
        return out;
    }
    std::vector<std::string> boxes_;
    void Tick(int n = 1) {
        for (int k = 0; k < n; ++k)
            Panel().SendMessage(WM_TIMER, kPlayTimer, 0);
    }
    std::string Shown() { return briefing.GetDlgItemText(1264); }

    std::optional<FakeClock> clock;
    TestBriefing briefing;
};

TEST_F(TimedPlay, AZeroRowLoadsTheNextRowAtItsFirstTick) {
    Rows({{0, 0, 0}, {0, 1, 0}, {0, 0, 5}});
    Panel().StartTimedPlay(0, 3);
    EXPECT_EQ(Panel().m_PlayIdle, 0);
    Tick();
    EXPECT_EQ(Loads(), std::vector<std::string>{"/presets/row1"});
    EXPECT_EQ(Shown(), "0 : 1 : 0");
    Tick();
    EXPECT_EQ(Shown(), "0 : 0 : 59");
    // Row 1 was loaded by the first tick, so this brings it to 59 of its 60 seconds and the next
    // tick makes row 2 due.
    Tick(58);
    EXPECT_EQ(Loads().size(), 1u);
    Tick();
    EXPECT_EQ(Loads(), (std::vector<std::string>{"/presets/row1", "/presets/row2"})) << "60 ticks on row 1";
    EXPECT_EQ(briefing.PlayList().GetItemText(2, 0), "    3");
}

// The countdown of a 1:01:05 row, tick by tick, against datetime.timedelta(hours=1, minutes=1,
// seconds=5) - timedelta(seconds=n).
TEST_F(TimedPlay, TheCountdownFollowsTimedeltaOverALongRow) {
    Rows({{1, 1, 5}, {0, 0, 7}});
    Panel().StartTimedPlay(0, 2);
    // The row lasts 3665 seconds. After 3599 ticks 66 are left, shown as "0 : 1 : 6" without
    // leading zeros; the entries around 60 and 3600 catch a wrong borrow from the minutes or
    // hours.
    const std::map<int, std::string> expected{{1, "1 : 1 : 4"},    {59, "1 : 0 : 6"},  {60, "1 : 0 : 5"},
                                              {61, "1 : 0 : 4"},   {65, "1 : 0 : 0"},  {3599, "0 : 1 : 6"},
                                              {3600, "0 : 1 : 5"}, {3664, "0 : 0 : 1"}};
    for (int n = 1; n <= 3664; ++n) {
        Tick();
        if (auto it = expected.find(n); it != expected.end()) {
            EXPECT_EQ(Shown(), it->second) << n;
        }
    }
    EXPECT_TRUE(Loads().empty());
    Tick();
    EXPECT_EQ(Loads(), std::vector<std::string>{"/presets/row1"}) << "due at 1:01:05";
    EXPECT_EQ(Shown(), "0 : 0 : 7");
}

TEST_F(TimedPlay, WithRepeatRowZeroComesAgainAndWithoutItTheBriefingIsReset) {
    Rows({{0, 0, 1}, {0, 0, 1}});
    briefing.m_isrepeat = 1;
    Panel().StartTimedPlay(0, 2);
    // Each row lasts one tick, so the first tick loads row 1 and the second wraps to row 0.
    Tick(2);
    EXPECT_EQ(Loads(), (std::vector<std::string>{"/presets/row1", "/presets/row0"}));
    EXPECT_EQ(Panel().m_PlayIndex, 0);
    EXPECT_EQ(Panel().m_PlayIdle, 0);

    briefing.m_isrepeat = 0;
    briefing.m_isstop = 0;
    // The first of these ticks loads row 1, the third load in all; the second finds no next row
    // and ends the play.
    Tick(2);
    EXPECT_EQ(Loads().size(), 3u);
    EXPECT_EQ(Panel().m_PlayIdle, 1);
    EXPECT_EQ(briefing.m_isstop, 1);
    EXPECT_EQ(briefing.m_nCurrent, 0);
    EXPECT_EQ(briefing.endings, 1);
    EXPECT_EQ(Shown(), "0 : 0 : 0");
    const int asked = static_cast<int>(Loads().size());
    Tick(3); // the timer is no longer armed: a stray tick changes nothing
    EXPECT_EQ(static_cast<int>(Loads().size()), asked);
}

TEST_F(TimedPlay, AModuleOutsideTheBriefingLayoutCountsDownAndLoadsNothing) {
    G_Module[kLink][0].I_IsBriefingLayout() = 0;
    Rows({{0, 0, 3}, {0, 0, 3}});
    Panel().StartTimedPlay(0, 2);
    // Ten ticks outlast the three-second row: the countdown stays at zero instead of going
    // negative, and the play stays active on its row.
    Tick(10);
    EXPECT_EQ(Shown(), "0 : 0 : 0");
    EXPECT_TRUE(Loads().empty());
    EXPECT_EQ(Panel().m_PlayIdle, 0);
}

TEST_F(TimedPlay, ClosingTheBriefingStopsThePlayAtTheNextTick) {
    Rows({{0, 0, 3}, {0, 0, 3}});
    Panel().StartTimedPlay(0, 2);
    Tick();
    // With the pointer gone the elapsed seconds stay at 1, though the row would have been due two
    // ticks later.
    Panel().m_pBriefing = nullptr;
    Tick(5);
    EXPECT_TRUE(Loads().empty());
    EXPECT_EQ(Panel().m_ElapsedS, 1);
}

TEST_F(TimedPlay, PausedTicksMoveNeitherClock) {
    Rows({{0, 0, 3}, {0, 0, 3}});
    Panel().StartTimedPlay(0, 2);
    briefing.m_ispush = 1;
    Tick(10);
    EXPECT_EQ(Panel().m_ElapsedS, 0);
    EXPECT_EQ(Panel().m_CountdownS, 3);
    briefing.m_ispush = 0;
    Tick();
    EXPECT_EQ(Panel().m_CountdownS, 2);
}

// Past 24 hours on one row the play ends as the end of the list does, so the panel comes back.
TEST_F(TimedPlay, ADayOnOneRowEndsThePlayAndLeavesItIdle) {
    // A 30-hour row is not yet due when the tick follows an elapsed 24:59:59, so the ending comes
    // from the limit and not from the row.
    Rows({{30, 0, 0}, {0, 0, 1}});
    Panel().StartTimedPlay(0, 2);
    Panel().m_ElapsedH = 24;
    Panel().m_ElapsedM = 59;
    Panel().m_ElapsedS = 59;
    Tick();
    EXPECT_EQ(Panel().m_PlayIdle, 1);
    EXPECT_EQ(briefing.m_isstop, 1);
    EXPECT_EQ(briefing.endings, 1);
    EXPECT_TRUE(Loads().empty());
}

TEST_F(TimedPlay, StopRenumbersTheRowsAndHandsTheRowBack) {
    Rows({{0, 0, 1}, {0, 0, 9}, {0, 0, 9}});
    Panel().StartTimedPlay(0, 3);
    // This tick moves the play to row 1, the index that the stop has to leave in m_nCurrent.
    Tick();
    Panel().StopTimedPlay();
    EXPECT_EQ(Panel().m_PlayIdle, 1);
    EXPECT_EQ(briefing.m_nCurrent, 1);
    EXPECT_EQ(briefing.PlayList().GetItemText(0, 0), "    1");
    EXPECT_EQ(clock->Sleeps().back(), 1500u);
}

} // namespace
} // namespace optionpanel_test::timed_play_tests
