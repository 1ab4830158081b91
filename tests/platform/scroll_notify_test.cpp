// Trackbars and scroll bars notify their parent as Windows does, driven by real mouse and key input:
// SB_THUMBTRACK while dragging, SB_THUMBPOSITION at the release, line and page codes for keys and
// clicks, SB_ENDSCROLL after each; the position read in the handler is the control's own.
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "guikit/gui_kit.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"

namespace scroll_notify_tests {

namespace {

const char* kScrolls = R"(
dialog 9301
  size 220 120
  caption "Scrolls"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control 40 slider "" 7 7 150 18 autoticks
  control 41 slider "" 180 7 18 100 vert autoticks
  control 42 scrollbar "" 7 40 150 10
  control 1 defbutton "OK" 60 100 50 14
end
)";

constexpr UINT kLeft = 40, kDown = 41, kBar = 42;

struct Note {
    UINT message, code;
    int pos; // the control's position read in the handler
    bool operator==(const Note&) const = default;
};

struct Scrolls : CDialog {
    Scrolls() : CDialog(9301) {}
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{CDialog::GetMessageMap(),
                                    {
                                        OnMessage<WM_HSCROLL, &Scrolls::OnHScroll>(),
                                        OnMessage<WM_VSCROLL, &Scrolls::OnVScroll>(),
                                    }};
        return &map;
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        for (UINT id : {kLeft, kDown}) {
            Control<CSliderCtrl>(id)->SetRange(0, 100);
            Control<CSliderCtrl>(id)->SetLineSize(5);
            Control<CSliderCtrl>(id)->SetPageSize(20);
        }
        Control<CSliderCtrl>(kLeft)->SetPos(50);
        Control<CScrollBar>(kBar)->SetScrollRange(0, 100);
        Control<CScrollBar>(kBar)->SetScrollPos(50);
        return TRUE;
    }
    void Record(UINT message, UINT code, CScrollBar* bar) {
        const int pos = bar->GetSafeHwnd() == GetDlgItem(kBar)->GetSafeHwnd()
                            ? static_cast<QScrollBar*>(bar->GetWidget())->sliderPosition()
                            : reinterpret_cast<CSliderCtrl*>(bar)->GetPos();
        notes.push_back({message, code, pos});
    }
    void OnHScroll(UINT code, UINT, CScrollBar* bar) {
        Record(WM_HSCROLL, code, bar);
        if (then) then(code, bar);
    }
    void OnVScroll(UINT code, UINT, CScrollBar* bar) { Record(WM_VSCROLL, code, bar); }
    std::vector<Note> notes;
    std::function<void(UINT code, CScrollBar* bar)> then; // the handler's own work after the note
};

void LoadOnce() {
    static const bool loaded = [] {
        std::string error;
        AddDialogTemplates(ParseDialogTemplates(kScrolls, &error));
        EXPECT_EQ(error, "");
        return true;
    }();
    (void)loaded;
}

// The codes of the notes.
std::vector<UINT> Codes(const std::vector<Note>& notes) {
    std::vector<UINT> out;
    for (const Note& n : notes)
        out.push_back(n.code);
    return out;
}

TEST(ScrollNotify, TrackbarDragKeysAndPageClicks) {
    LoadOnce();
    Scrolls d;
    guikit::RunModal(d, [&](CDialog&) {
        auto* s = static_cast<QSlider*>(d.GetDlgItem(kLeft)->GetWidget());
        EXPECT_TRUE(d.notes.empty()) << "positions set by the program notify nothing";
        // A drag of the thumb 30 pixels to the right.
        QPoint at = guikit::SliderHandle(s).center();
        QTest::mousePress(s, Qt::LeftButton, {}, at);
        for (int i = 0; i < 3; ++i)
            QTest::mouseMove(s, at += QPoint(10, 0));
        QTest::mouseRelease(s, Qt::LeftButton, {}, at);
        std::vector<UINT> codes = Codes(d.notes);
        ASSERT_GE(codes.size(), 3u);
        EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
        EXPECT_EQ(codes.back(), SB_ENDSCROLL);
        for (size_t i = 0; i + 2 < codes.size(); ++i)
            EXPECT_EQ(codes[i], SB_THUMBTRACK) << i;
        EXPECT_GT(d.notes.back().pos, 50);
        EXPECT_EQ(d.notes.back().pos, s->value());
        EXPECT_EQ(d.notes.front().message, WM_HSCROLL);
        // A key: the line code with the new position, then SB_ENDSCROLL at the key's release.
        d.notes.clear();
        const int before = s->value();
        s->setFocus();
        QTest::keyPress(s, Qt::Key_Right);
        EXPECT_EQ(d.notes, (std::vector<Note>{{WM_HSCROLL, SB_LINEDOWN, before + 5}}));
        QTest::keyRelease(s, Qt::Key_Right);
        EXPECT_EQ(d.notes.back(), (Note{WM_HSCROLL, SB_ENDSCROLL, before + 5}));
        d.notes.clear();
        QTest::keyClick(s, Qt::Key_Home);
        EXPECT_EQ(Codes(d.notes), (std::vector<UINT>{SB_TOP, SB_ENDSCROLL}));
        // A click in the groove right of the thumb: a page, then SB_ENDSCROLL.
        d.notes.clear();
        const QRect h = guikit::SliderHandle(s);
        const QPoint groove(h.right() + 40, h.center().y());
        QTest::mousePress(s, Qt::LeftButton, {}, groove);
        QTest::mouseRelease(s, Qt::LeftButton, {}, groove);
        codes = Codes(d.notes);
        ASSERT_EQ(codes.size(), 2u);
        EXPECT_EQ(codes[0], SB_PAGEDOWN);
        EXPECT_EQ(d.notes[0].pos, 20);
        EXPECT_EQ(codes[1], SB_ENDSCROLL);
        guikit::Click(&d, IDOK);
    });
}

// A vertical trackbar has its minimum at the top: the down key and a drag downwards raise the
// position.
TEST(ScrollNotify, VerticalTrackbarHasItsMinimumAtTheTop) {
    LoadOnce();
    Scrolls d;
    guikit::RunModal(d, [&](CDialog&) {
        auto* s = static_cast<QSlider*>(d.GetDlgItem(kDown)->GetWidget());
        EXPECT_LT(guikit::SliderHandle(s).center().y(), s->height() / 4) << "position 0 at the top";
        s->setFocus();
        QTest::keyClick(s, Qt::Key_Down);
        EXPECT_EQ(Codes(d.notes), (std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL}));
        EXPECT_EQ(d.notes.back(), (Note{WM_VSCROLL, SB_ENDSCROLL, 5}));
        guikit::Click(&d, IDOK);
    });
}

// A scroll bar: its arrow gives the line code, the thumb's release SB_THUMBPOSITION, each followed
// by SB_ENDSCROLL.
TEST(ScrollNotify, ScrollBarArrowAndThumb) {
    LoadOnce();
    Scrolls d;
    guikit::RunModal(d, [&](CDialog&) {
        auto* bar = static_cast<QScrollBar*>(d.GetDlgItem(kBar)->GetWidget());
        const QRect add = guikit::ScrollBarPart(bar, QStyle::SC_ScrollBarAddLine);
        const QRect thumb = guikit::ScrollBarPart(bar, QStyle::SC_ScrollBarSlider);
        QTest::mousePress(bar, Qt::LeftButton, {}, add.center());
        QTest::mouseRelease(bar, Qt::LeftButton, {}, add.center());
        EXPECT_EQ(Codes(d.notes), (std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL}));
        EXPECT_EQ(d.notes.front().pos, 51);
        d.notes.clear();
        QPoint at = thumb.center();
        QTest::mousePress(bar, Qt::LeftButton, {}, at);
        QTest::mouseMove(bar, at += QPoint(20, 0));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
        const std::vector<UINT> codes = Codes(d.notes);
        ASSERT_GE(codes.size(), 3u);
        EXPECT_EQ(codes.front(), SB_THUMBTRACK);
        EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
        EXPECT_EQ(codes.back(), SB_ENDSCROLL);
        EXPECT_GT(d.notes.back().pos, 51);
        guikit::Click(&d, IDOK);
    });
}

// Home and End on a scroll bar ask for its edges: the bar stays where it is unless the handler sets
// a position, as a Windows scroll bar does; the handler reads the position it had.
TEST(ScrollNotify, ScrollBarEdgesMoveOnlyWhereTheHandlerPutsThem) {
    LoadOnce();
    Scrolls d;
    guikit::RunModal(d, [&](CDialog&) {
        auto* bar = static_cast<QScrollBar*>(d.GetDlgItem(kBar)->GetWidget());
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Home);
        EXPECT_EQ(d.notes, (std::vector<Note>{{WM_HSCROLL, SB_TOP, 50}, {WM_HSCROLL, SB_ENDSCROLL, 50}}));
        EXPECT_EQ(bar->value(), 50);
        d.notes.clear();
        QTest::keyClick(bar, Qt::Key_End);
        EXPECT_EQ(Codes(d.notes), (std::vector<UINT>{SB_BOTTOM, SB_ENDSCROLL}));
        EXPECT_EQ(bar->value(), 50);
        EXPECT_EQ(d.Control<CScrollBar>(kBar)->GetScrollPos(), 50);
        d.then = [](UINT code, CScrollBar* b) {
            if (code == SB_BOTTOM) b->SetScrollPos(70);
        };
        QTest::keyClick(bar, Qt::Key_End);
        EXPECT_EQ(bar->value(), 70) << "the handler's position";
        guikit::Click(&d, IDOK);
    });
}

} // namespace

} // namespace scroll_notify_tests
