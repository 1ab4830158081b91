// The label editor stand-in: one UTF-16 line edit per slot, placed, shown, loaded and read back
// within the caller's capacity.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/tagwright.h"
#include "platform/wnd.h"

namespace label_editor_tests {

namespace {

// Creates label editors by slot number on a real host window, drives them through the JRP calls
// and checks the outcome in GetLabelEditorState or in the bytes read back. Text crosses that
// interface as UTF-16, low byte first, which this helper builds two bytes per unit. Lengths and
// capacities passed along count units, not bytes. A slot needs its editor made before it can be
// shown, loaded or read, and each test deletes the one it made.
std::vector<BYTE> Utf16(const std::u16string& s) {
    std::vector<BYTE> out;
    for (char16_t c : s) {
        out.push_back(BYTE(c & 0xFF));
        out.push_back(BYTE(c >> 8));
    }
    return out;
}

TEST(LabelEditor, CreatedHiddenThenPlacedShownAndLoaded) {
    CWnd top;
    ASSERT_TRUE(top.Create("editor host", WS_POPUP | WS_VISIBLE, {40, 50, 440, 250}, nullptr));
    EXPECT_EQ(JRP_NewLabelDialog(nullptr, 0, 1), 0);
    EXPECT_EQ(JRP_NewLabelDialog(top.GetSafeHwnd(), 0, 9), 0);
    ASSERT_EQ(JRP_NewLabelDialog(top.GetSafeHwnd(), 0, 1), 1);
    LabelStaticState s;
    ASSERT_TRUE(GetLabelEditorState(1, &s));
    EXPECT_FALSE(s.visible);
    EXPECT_EQ(s.text, "");
    JRP_MoveLabelDialog(10, 20, 200, 24, 1);
    EXPECT_EQ(JRP_ShowLabelDialog(1, 1), 1);
    const std::vector<BYTE> text = Utf16(u"Zeit \u00e4\u6642 end");
    JRP_SetLabelName(text.data(), int(text.size() / 2), 1);
    ASSERT_TRUE(GetLabelEditorState(1, &s));
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.text, "Zeit \u00e4\u6642 end");
    EXPECT_EQ(s.rect.left, 10);
    EXPECT_EQ(s.rect.top, 20);
    // The move call takes a width and a height while the state holds edges: 10 + 200 = 210, and 20
    // + 24 = 44 below.
    EXPECT_EQ(s.rect.right, 210);
    EXPECT_EQ(s.rect.bottom, 44);
    EXPECT_EQ(s.parent, top.GetSafeHwnd());
    EXPECT_EQ(JRP_DelLabelDialog(1), 1);
    EXPECT_FALSE(GetLabelEditorState(1, &s));
    EXPECT_EQ(JRP_ShowLabelDialog(1, 1), 0);
    EXPECT_EQ(JRP_DelLabelDialog(1), 0);
}

TEST(LabelEditor, TextStopsAtNulAndReadsBackWithinTheCapacity) {
    CWnd top;
    ASSERT_TRUE(top.Create("editor host", WS_POPUP, {40, 50, 440, 250}, nullptr));
    ASSERT_EQ(JRP_NewLabelDialog(top.GetSafeHwnd(), 0, 2), 1);
    std::vector<BYTE> text = Utf16(u"ABCDEFGHIJKLMNOPQRST");
    // Unit 18 is the letter S, at bytes 36 and 37, so R is the last letter kept although the call
    // passes 20 units.
    text[2 * 18] = text[2 * 18 + 1] = 0; // NUL after 18 units
    JRP_SetLabelName(text.data(), 20, 2);
    BYTE buf[64] = {};
    std::memset(buf, 0xEE, sizeof buf);
    BYTE count = 0;
    ASSERT_EQ(JRP_GetLabelName(buf, 16, &count, 2), 1);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(std::vector<BYTE>(buf, buf + 32), Utf16(u"ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(buf[32], 0xEE); // nothing past the capacity
    // 32 units fill the 64-byte buffer exactly; the count is now the text's own length, no longer
    // the capacity.
    ASSERT_EQ(JRP_GetLabelName(buf, 32, &count, 2), 1);
    EXPECT_EQ(count, 18);
    EXPECT_EQ(JRP_GetLabelName(buf, 32, &count, 3), 0); // no editor
    JRP_DelLabelDialog(2);
}

} // namespace

} // namespace label_editor_tests
