// The label statics by slot: creation on the named parent, placement, show and enable, and the
// bounded UTF-16 text.
#include "option_panel_fixture.h"

namespace optionpanel_test::label_statics_tests {
namespace {

// Fixture that gives each test a live parent window and empty slots. The JRP_ calls take only a
// slot number, so the slots outlive a single test and have to be emptied here.
class LabelStatics : public OptionPanelTest {
  protected:
    void SetUp() override {
        OptionPanelTest::SetUp();
        m_parent = std::make_unique<CWnd>();
        ASSERT_TRUE(m_parent->Create("parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr));
        // Slots left filled by an earlier test would make the "never made" checks fail. The result
        // is ignored because deleting an empty slot just returns 0.
        for (int slot = 0; slot < kLabelStaticSlots; ++slot)
            JRP_DelStatic(slot);
    }
    void TearDown() override {
        // The parent goes first, while the base fixture is still up, and takes its statics with
        // it.
        m_parent->DestroyWindow();
        OptionPanelTest::TearDown();
    }
    static std::string Text(int slot) {
        LabelStaticState s;
        return GetLabelStaticState(slot, &s) ? s.text : "<none>";
    }
    std::unique_ptr<CWnd> m_parent;
};

TEST_F(LabelStatics, SlotsZeroToEightOnTheParentTheCallNames) {
    for (int slot = 0; slot < kLabelStaticSlots; ++slot) {
        EXPECT_EQ(JRP_NewStatic(m_parent->GetSafeHwnd(), 0, slot), 1);
        // Position and size come first, the slot last. Slot 8 gets left 10 + 8 = 18, so its right
        // edge is 18 + 50 = 68 and its bottom 20 + 12 = 32.
        JRP_MoveStatic(10 + slot, 20, 50, 12, slot);
    }
    LabelStaticState s;
    ASSERT_TRUE(GetLabelStaticState(8, &s));
    EXPECT_EQ(s.parent, m_parent->GetSafeHwnd());
    EXPECT_EQ(s.rect.left, 18);
    EXPECT_EQ(s.rect.top, 20);
    EXPECT_EQ(s.rect.right, 68);
    EXPECT_EQ(s.rect.bottom, 32);
    EXPECT_TRUE(s.visible);
    EXPECT_TRUE(s.enabled);
    // Show and enable are independent flags: hiding slot 3 leaves it enabled, and disabling slot 4
    // leaves it visible.
    EXPECT_EQ(JRP_ShowStatic(0, 3), 1);
    EXPECT_EQ(JRP_EnableStatic(0, 4), 1);
    ASSERT_TRUE(GetLabelStaticState(3, &s));
    EXPECT_FALSE(s.visible);
    EXPECT_TRUE(s.enabled);
    ASSERT_TRUE(GetLabelStaticState(4, &s));
    EXPECT_TRUE(s.visible);
    EXPECT_FALSE(s.enabled);
    JRP_ShowStatic(1, 3);
    JRP_EnableStatic(1, 4);
    ASSERT_TRUE(GetLabelStaticState(3, &s));
    EXPECT_TRUE(s.visible);
    ASSERT_TRUE(GetLabelStaticState(4, &s));
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(JRP_DelStatic(3), 1);
    EXPECT_FALSE(GetLabelStaticState(3, &s));
    // Deleting returns 1 only when there was a static to remove, so the second call gives 0.
    EXPECT_EQ(JRP_DelStatic(3), 0);
}

TEST_F(LabelStatics, SlotsOutsideTheRangeOrNeverMadeAreIgnored) {
    // -1 and 9 lie just outside the valid slots 0 to 8; 100 lies far outside.
    for (int slot : {-1, 9, 100}) {
        EXPECT_EQ(JRP_NewStatic(m_parent->GetSafeHwnd(), 0, slot), 0) << slot;
        JRP_MoveStatic(0, 0, 10, 10, slot);
        const std::vector<BYTE> text = Utf16(u"x");
        JRP_SetStaticText(text.data(), 1, slot);
        EXPECT_EQ(JRP_ShowStatic(1, slot), 0);
        EXPECT_EQ(JRP_EnableStatic(1, slot), 0);
        EXPECT_EQ(JRP_DelStatic(slot), 0);
        LabelStaticState s;
        EXPECT_FALSE(GetLabelStaticState(slot, &s));
    }
    // Slot 5 was never made: every call passes it by.
    const std::vector<BYTE> text = Utf16(u"abc");
    JRP_SetStaticText(text.data(), 3, 5);
    JRP_MoveStatic(1, 2, 3, 4, 5);
    EXPECT_EQ(JRP_ShowStatic(1, 5), 0);
    EXPECT_EQ(Text(5), "<none>");
    // A valid slot is not enough: without a parent handle nothing is made.
    EXPECT_EQ(JRP_NewStatic(nullptr, 0, 5), 0);
}

struct TextCase {
    const char* name;
    std::u16string field; // the label field, NULs included
    // Counted in UTF-16 units, not bytes, and free to differ from the field's real length.
    int size;
    const char* shown;
};

class StaticText : public LabelStatics, public ::testing::WithParamInterface<TextCase> {};

// The text is read up to the first NUL or `size` units, never past: the bytes after the view are
// poison that must not show.
TEST_P(StaticText, BoundedViewOfTheLabelField) {
    ASSERT_EQ(JRP_NewStatic(m_parent->GetSafeHwnd(), 0, 2), 1);
    const TextCase& c = GetParam();
    std::u16string field = c.field;
    // Padding to 16 units also keeps a size of 16 inside the buffer. "Cam" with its NUL is
    // followed by 12 poison units, and the read has to stop at the NUL.
    if (field.size() < 16) field.resize(16, u'Q'); // poison after the field, never shown
    std::vector<BYTE> bytes;
    // Each unit is stored low byte first: é (0x00E9) becomes E9 00.
    for (char16_t u : field) {
        bytes.push_back(static_cast<BYTE>(u & 0xFF));
        bytes.push_back(static_cast<BYTE>(u >> 8));
    }
    JRP_SetStaticText(bytes.data(), c.size, 2);
    EXPECT_EQ(Text(2), c.shown);
}

// Fields with an embedded NUL pass their length, since the constructor would otherwise stop at
// that NUL. "カメラ1", the NUL and "ZZZZ" make 4 + 1 + 4 = 9 units. A zero or negative size gives
// empty text.
INSTANTIATE_TEST_SUITE_P(
    Fields, StaticText,
    ::testing::Values(TextCase{"Japanese", std::u16string(u"カメラ1\0ZZZZ", 9), 16, "カメラ1"},
                      TextCase{"AccentedLatin", u"Été à Zürich", 12, "Été à Zürich"},
                      TextCase{"ShortFieldEndsAtItsNUL", std::u16string(u"Cam\0", 4), 16, "Cam"},
                      TextCase{"SixteenUnitsNoTerminator", u"ABCDEFGHIJKLMNOPQRSTU", 16, "ABCDEFGHIJKLMNOP"},
                      TextCase{"SizeShorterThanText", u"Studio", 3, "Stu"},
                      TextCase{"EmptyField", std::u16string(u"\0abc", 4), 16, ""},
                      TextCase{"ZeroSize", u"abc", 0, ""}, TextCase{"NegativeSize", u"abc", -4, ""}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(LabelStatics, NullTextClearsTheStatic) {
    ASSERT_EQ(JRP_NewStatic(m_parent->GetSafeHwnd(), 0, 0), 1);
    const std::vector<BYTE> text = Utf16(u"abc");
    JRP_SetStaticText(text.data(), 3, 0);
    JRP_SetStaticText(nullptr, 16, 0);
    EXPECT_EQ(Text(0), "");
}

// A static dies with its parent; the slot is then empty and may be made again.
TEST_F(LabelStatics, TheParentsEndEmptiesTheSlot) {
    ASSERT_EQ(JRP_NewStatic(m_parent->GetSafeHwnd(), 0, 1), 1);
    m_parent->DestroyWindow();
    guikit::ProcessEvents();
    EXPECT_EQ(Text(1), "<none>");
    EXPECT_EQ(JRP_ShowStatic(1, 1), 0);
    // The same CWnd object gets a new window, so slot 1 is made again on a fresh handle.
    ASSERT_TRUE(m_parent->Create("again", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr));
    EXPECT_EQ(JRP_NewStatic(m_parent->GetSafeHwnd(), 0, 1), 1);
}

} // namespace
} // namespace optionpanel_test::label_statics_tests
