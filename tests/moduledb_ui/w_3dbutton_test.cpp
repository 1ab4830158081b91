#include <QAbstractButton>
#include <gtest/gtest.h>

#include "guikit/gui_kit.h"
#include "module_fixture.h"
#include "w_3dbutton.h"

namespace w_3dbutton_tests {

namespace {

constexpr COLORREF kColours[6] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
                                  RGB(255, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255)};

struct Host {
    CWnd parent;
    W_3DButton button;
    Host(int count = 6, bool enabled = true) {
        parent.Create("host", WS_POPUP | WS_VISIBLE, {0, 0, 120, 60}, nullptr);
        button.Create("", WS_CHILD | WS_VISIBLE, {10, 10, 50, 40}, &parent, 1500, true);
        if (count) button.SetColors(count, kColours);
        button.EnableWindow(enabled);
        button.GetWidget()->setFocusPolicy(Qt::NoFocus); // the only control would take the focus
        button.GetWidget()->clearFocus();
    }
    QImage Shot() { return guikit::Grab(&button); }
};

COLORREF At(const QImage& i, int x, int y) {
    return guikit::PixelAt(i, x, y);
}

} // namespace

TEST(W3DButton, ConstructionAndColourList) {
    W_3DButton b;
    EXPECT_EQ(b.GetColorCount(), 3);
    CWnd parent;
    ASSERT_TRUE(parent.Create("host", WS_POPUP, {0, 0, 100, 50}, nullptr));
    ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE, {0, 0, 40, 30}, &parent, 7, true));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.GetColor(i), 0u);
    const COLORREF eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    b.SetColors(8, eight); // more than six: only six are kept
    EXPECT_EQ(b.GetColor(5), 6u);
    b.SetColors(200, eight); // taken as a signed byte: negative, nothing copied
    EXPECT_EQ(b.GetColorCount(), -56);
    EXPECT_EQ(b.GetColor(0), 1u);
}

// Pixels of a 40 x 30 button, normal state (edge style 2): frames k = 0.. at inset k.
TEST(W3DButton, FramesByModuleFamily) {
    const struct {
        int type;
        bool fromOne;
    } modules[] = {{13, false}, {15, true}, {0x90, true}, {17, true}, {18, true}, {19, false}, {0x91, false}};
    for (const auto& m : modules) {
        SetCurrentModuleType(m.type);
        Host h;
        const QImage s = h.Shot();
        ASSERT_EQ(s.width(), 40);
        // The edge covers insets 0 and 1; the frames show from inset 2 inwards.
        EXPECT_EQ(At(s, 20, 2), kColours[2]) << m.type;
        if (m.fromOne) {
            EXPECT_EQ(At(s, 20, 3), kColours[3]) << m.type;
            EXPECT_EQ(At(s, 20, 5), kColours[5]) << m.type;
            EXPECT_EQ(At(s, 20, 6), GetSysColor(COLOR_BTNFACE)) << m.type;
        } else {
            EXPECT_EQ(At(s, 20, 3), GetSysColor(COLOR_BTNFACE)) << m.type; // only colours 0 to 2
        }
        EXPECT_EQ(At(s, 37, 27), kColours[2]) << m.type; // bottom-right corner of frame 2 is set
    }
}

TEST(W3DButton, EdgesAndFillPerState) {
    SetCurrentModuleType(13);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), grey = GetSysColor(COLOR_GRAYTEXT);
    {
        Host h; // raised: highlight top-left, dark shadow bottom-right, then light and shadow
        const QImage s = h.Shot();
        EXPECT_EQ(At(s, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
        EXPECT_EQ(At(s, 39, 29), GetSysColor(COLOR_3DDKSHADOW));
        EXPECT_EQ(At(s, 1, 1), GetSysColor(COLOR_3DLIGHT));
        EXPECT_EQ(At(s, 38, 28), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(At(s, 20, 15), face);
        guikit::SaveScreenshot(&h.parent, "w3dbutton_normal");
    }
    {
        Host h(6, false); // disabled: grey, no frames, raised edge
        const QImage s = h.Shot();
        EXPECT_EQ(At(s, 20, 2), grey);
        EXPECT_EQ(At(s, 20, 15), grey);
        EXPECT_EQ(At(s, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
        guikit::SaveScreenshot(&h.parent, "w3dbutton_disabled");
    }
    {
        Host h(0); // never given colours: black frames
        const QImage s = h.Shot();
        EXPECT_EQ(At(s, 20, 2), RGB(0, 0, 0));
    }
}

TEST(W3DButton, PressedAndFocusedGetsThePressedEdgeAndAFocusRectangle) {
    SetCurrentModuleType(13);
    Host h;
    h.button.GetWidget()->setFocusPolicy(Qt::StrongFocus);
    h.button.SetFocus();
    auto* widget = static_cast<QAbstractButton*>(h.button.GetWidget());
    widget->setDown(true);
    const QImage s = h.Shot();
    EXPECT_EQ(At(s, 0, 0), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(s, 39, 29), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(s, 1, 1), GetSysColor(COLOR_BTNSHADOW));
    // The focus rectangle (2, 2)-(37, 27) inverts every other pixel of frame 2.
    const COLORREF blue = kColours[2];
    const COLORREF inverted = RGB(255 - GetRValue(blue), 255 - GetGValue(blue), 255 - GetBValue(blue));
    EXPECT_EQ(At(s, 2, 2), inverted);
    EXPECT_EQ(At(s, 3, 2), blue);
    guikit::SaveScreenshot(&h.parent, "w3dbutton_pressed_focus");
    widget->setDown(false);
}

} // namespace w_3dbutton_tests
