// The control window's label renderer entry draws what the renderer draws.
#include <array>
#include <cstring>

#include "control_wnd_fixture.h"
#include "osd/label_render.h"

namespace controlwnd_test::label_render_member_tests {
namespace {

LOGFONT LabelFont(LONG height) {
    LOGFONT lf;
    std::strcpy(lf.lfFaceName, "Arial");
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    return lf;
}

TEST_F(ControlWndTest, LabelBitmapsThroughTheWindowEqualTheRenderersOwn) {
    Add(0, 17);
    W_ControlWnd& w = Make();
    for (BYTE mode : {0, 1}) {
        SCOPED_TRACE(mode);
        std::u16string text = u"Camera 1";
        // Both buffers start zeroed, so bytes that neither call writes still match in the
        // whole-array comparison below.
        std::array<BYTE, LABEL_BITMAP_BYTES> viaWindow{}, alone{};
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        // The span takes in the string's terminating null: "Camera 1" has 8 characters, so 9 are
        // passed. The direct call below must get the same font, text and mode, or the results
        // could differ.
        w.RenderLabelBitmap(LabelFont(36), viaWindow, std::span<char16_t>(text.data(), text.size() + 1), &w1,
                            &h1, mode, 0);
        RenderLabelBitmap(nullptr, LabelFont(36), alone, std::span<char16_t>(text.data(), text.size() + 1),
                          &w2, &h2, mode, 0);
        // Without this check, two renders that both left width 0 and an untouched buffer would
        // pass as equal.
        EXPECT_GT(w1, 0);
        EXPECT_EQ(w1, w2);
        EXPECT_EQ(h1, h2);
        EXPECT_EQ(viaWindow, alone);
    }
}

} // namespace
} // namespace controlwnd_test::label_render_member_tests
