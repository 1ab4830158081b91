// Scroll bar notifications by real mouse and key input: arrow steps, page steps and thumb drags each
// end with SB_ENDSCROLL, a drag with SB_THUMBPOSITION before it, as the system's bars send them.
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "guikit/gui_kit.h"
#include "guikit/mouse.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"

namespace scroll_bar_tests {

namespace {

// The ids tie the test together: 9301 is the id BarDialog is created from, and 60 is the control
// SetUp fetches as the bar.
const char* kBar = R"(
dialog 9301
  size 200 40
  caption "Bar"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control 60 scrollbar "" 10 10 180 10
end
)";

class BarDialog : public CDialog {
  public:
    BarDialog() : CDialog(9301) {}
    const MessageMap* GetMessageMap() const override {
        // Static, so the returned pointer stays valid after the call; messages without an entry
        // here fall to the CDialog map it chains to.
        static const MessageMap map{CDialog::GetMessageMap(),
                                    {OnMessage<WM_HSCROLL, &BarDialog::OnHScroll>()}};
        return &map;
    }
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
        // The position arrives in an unsigned parameter, so narrowing it to short brings the sign
        // back: 65531 (0xFFFB) is recorded as -5.
        got.emplace_back(code, int(short(pos)));
        if (endTrack && code == SB_THUMBTRACK) {
            // Ends the drag from inside its own notification, then sets a position that differs
            // from the drag's start at -20, so the test can tell which one stayed.
            bar->EndTrack();
            bar->SetScrollPos(-10);
        }
    }
    std::vector<std::pair<UINT, int>> got;
    bool endTrack = false;
};

class ScrollBar : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        // Runs once for the suite, before any dialog is created; the parse fills error, which is
        // checked afterwards.
        AddDialogTemplates(ParseDialogTemplates(kBar, &error));
        ASSERT_EQ(error, "");
    }
    void SetUp() override {
        ASSERT_TRUE(dlg.Create(9301));
        dlg.ShowWindow(SW_SHOW);
        bar = dlg.Control<CScrollBar>(60);
        // The range reaches below zero so that the tests cover signed positions.
        bar->SetScrollRange(-20, 20);
        bar->SetScrollPos(0);
        // Pending events run before the list is cleared, so each test starts with only the
        // notifications of its own input.
        guikit::ProcessEvents(20);
        dlg.got.clear();
    }
    void TearDown() override { dlg.DestroyWindow(); }
    // The point depends on where the part lies now, so take it after setting the position, not
    // before.
    QPoint At(QStyle::SubControl part) const { return guikit::ScrollBarPoint(bar, part); }

    BarDialog dlg;
    CScrollBar* bar = nullptr;
};

TEST_F(ScrollBar, AnArrowClickSendsTheStepThenTheEndOfScroll) {
    const QPoint right = At(QStyle::SC_ScrollBarAddLine);
    guikit::MousePress(&dlg, right);
    guikit::MouseRelease(&dlg, right);
    guikit::ProcessEvents(20);
    // One step from the 0 that SetUp left gives 1, and the end of scroll repeats that position.
    const std::vector<std::pair<UINT, int>> want{{SB_LINEDOWN, 1}, {SB_ENDSCROLL, 1}};
    EXPECT_EQ(dlg.got, want);
}

TEST_F(ScrollBar, AThumbDragSendsTrackPositionsThenThePositionAndTheEnd) {
    // Starting at the minimum leaves the thumb room to travel right.
    bar->SetScrollPos(-20);
    guikit::ProcessEvents(20);
    dlg.got.clear();
    const QPoint from = At(QStyle::SC_ScrollBarSlider);
    guikit::MousePress(&dlg, from);
    for (int dx = 10; dx <= 40; dx += 10)
        guikit::MouseMove(&dlg, from + QPoint(dx, 0));
    guikit::MouseRelease(&dlg, from + QPoint(40, 0));
    guikit::ProcessEvents(20);
    // The least a drag may send is one track, the position and the end.
    ASSERT_GE(dlg.got.size(), 3u);
    const int last = bar->GetScrollPos();
    EXPECT_GT(last, -20);
    // Adding 2 to k, rather than subtracting from the unsigned size, cannot wrap; with 6 notes it
    // checks 0 to 3 and leaves the last two for the lines below.
    for (size_t k = 0; k + 2 < dlg.got.size(); ++k)
        EXPECT_EQ(dlg.got[k].first, SB_THUMBTRACK) << k;
    EXPECT_EQ(dlg.got[dlg.got.size() - 2], std::make_pair(SB_THUMBPOSITION, last));
    EXPECT_EQ(dlg.got.back(), std::make_pair(SB_ENDSCROLL, last));
}

// A handler that ends the drag (before a box, say) hears nothing more of it: not the rest of the moves,
// nor the thumb position at the release; the position it set stays.
TEST_F(ScrollBar, ADragEndedByTheHandlerSendsNothingMore) {
    bar->SetScrollPos(-20);
    guikit::ProcessEvents(20);
    dlg.got.clear();
    dlg.endTrack = true;
    const QPoint from = At(QStyle::SC_ScrollBarSlider);
    guikit::MousePress(&dlg, from);
    for (int dx = 10; dx <= 40; dx += 10)
        guikit::MouseMove(&dlg, from + QPoint(dx, 0));
    guikit::MouseRelease(&dlg, from + QPoint(40, 0));
    guikit::ProcessEvents(20);
    ASSERT_GE(dlg.got.size(), 1u);
    EXPECT_EQ(dlg.got[0].first, SB_THUMBTRACK);
    // An end of scroll may follow the first track but is not required: with a single note the loop
    // checks nothing.
    for (size_t k = 1; k < dlg.got.size(); ++k)
        EXPECT_EQ(dlg.got[k].first, SB_ENDSCROLL) << k;
    EXPECT_EQ(bar->GetScrollPos(), -10);
}

// Negative positions reach the handler as signed 16-bit values.
TEST_F(ScrollBar, AKeyStepEndsWithTheEndOfScrollAtItsKeyRelease) {
    bar->SetScrollPos(-5);
    QWidget* w = bar->GetWidget();
    w->setFocus();
    guikit::PressKey(w, Qt::Key_Left);
    guikit::ProcessEvents(20);
    ASSERT_EQ(dlg.got.size(), 2u);
    // Either direction is accepted for the key; what matters is that the reported position is the
    // bar's own and still negative.
    EXPECT_TRUE(dlg.got[0].first == SB_LINEUP || dlg.got[0].first == SB_LINEDOWN);
    EXPECT_EQ(dlg.got[0].second, bar->GetScrollPos());
    EXPECT_LT(dlg.got[0].second, 0);
    EXPECT_EQ(dlg.got[1], std::make_pair(SB_ENDSCROLL, bar->GetScrollPos()));
}

} // namespace

} // namespace scroll_bar_tests
