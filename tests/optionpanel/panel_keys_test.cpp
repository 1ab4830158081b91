// The hidden keys of table 289, pressed on the panel: each command reaches the panel's router twice,
// as the enable query (-1) and then as the command (0).
#include "option_panel_fixture.h"
#include "trace_lines.h"

namespace optionpanel_test::panel_keys_tests {
namespace {

// The name becomes part of the generated test's name, so it has to be unique and made of letters
// and digits.
struct KeyCase {
    std::string name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    UINT command;
};

std::vector<KeyCase> KeyCases() {
    const auto ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier;
    std::vector<KeyCase> cases;
    const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                              Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
    // Key 0 comes last, as on the keyboard row: i = 9 gives "Ctrl0" and command 33196.
    for (int i = 0; i < 10; ++i)
        cases.push_back({"Ctrl" + std::to_string((i + 1) % 10), digits[i], ctrl, 33187u + UINT(i)});
    // These commands follow straight on from the plain Ctrl digits, from 33197 for Ctrl+Alt+1 to
    // 33201 for Ctrl+Alt+5.
    for (int i = 0; i < 5; ++i)
        cases.push_back({"CtrlAlt" + std::to_string(i + 1), digits[i], ctrl | alt, 33197u + UINT(i)});
    // F1 has the higher command of this pair, so the two keys are listed by hand and the run by
    // index starts at F3.
    cases.push_back({"CtrlF1", Qt::Key_F1, ctrl, 33177});
    cases.push_back({"CtrlF2", Qt::Key_F2, ctrl, 33176});
    const Qt::Key f3to8[] = {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8};
    for (int i = 0; i < 6; ++i)
        cases.push_back({"CtrlF" + std::to_string(i + 3), f3to8[i], ctrl, 33178u + UINT(i)});
    cases.push_back({"CtrlF9", Qt::Key_F9, ctrl, 33184});
    cases.push_back({"CtrlAltShiftF10", Qt::Key_F10, ctrl | alt | shift, 1425});
    cases.push_back({"CtrlAltShiftF11", Qt::Key_F11, ctrl | alt | shift, 1323});
    cases.push_back({"CtrlShiftZ", Qt::Key_Z, ctrl | shift, 33241});
    return cases;
}

class HiddenKey : public OptionPanelTest, public ::testing::WithParamInterface<KeyCase> {};

// The router traces each pass: the enable query and the command.
TEST_P(HiddenKey, ReachesTheRouterAsQueryThenCommand) {
    D_Option& p = Make();
    // A combo, a push button and a window switch take the key in turn, since the command must
    // reach the router whichever control receives it.
    for (int target : {D_Option::kLinkCombo, 1035, D_Option::WindowSwitchId(1)}) {
        Traces traces;
        guikit::PressKey(p.GetDlgItem(target)->GetWidget(), GetParam().key, GetParam().modifiers);
        guikit::ProcessEvents();
        // The trace has the command number only, so the query and the command write the same line
        // and are told apart by nothing but the count of two.
        const std::string line = "OWnd " + std::to_string(GetParam().command);
        EXPECT_TRUE(guikit::WaitFor([&] { return traces.Count(line) == 2; })) << "key on control " << target;
        // The wait above ends as soon as the second line arrives. Another 20 of event processing
        // gives a surplus third line time to appear before the exact count is checked.
        guikit::ProcessEvents(20);
        EXPECT_EQ(traces.Count(line), 2) << "key on control " << target;
    }
}

INSTANTIATE_TEST_SUITE_P(Table289, HiddenKey, ::testing::ValuesIn(KeyCases()),
                         [](const auto& tc) { return tc.param.name; });

TEST(HiddenKeys, TheTableHoldsExactlyTheListedKeys) {
    HACCEL table = LoadAccelerators(D_Option::kAccelerators);
    ASSERT_NE(table, nullptr);
    // The list gives 27 keys: ten Ctrl digits, five Ctrl+Alt digits, nine Ctrl function keys and
    // three keys with Shift. The table must therefore have 28 entries.
    EXPECT_EQ(table->entries.size(), KeyCases().size() + 1); // and Ctrl+Shift+F1
    CAccelerators keys;
    ASSERT_TRUE(keys.Load(D_Option::kAccelerators));
    EXPECT_EQ(keys.Translate(0x70 /* F1 */, true, false, true), 1732u);
    EXPECT_EQ(keys.Translate('1', false, false, false), 0u); // no plain digits
    // F10 is in the table only with Ctrl, Alt and Shift together, so Ctrl alone must not match.
    // Zero means that no entry matched.
    EXPECT_EQ(keys.Translate(0x79 /* F10 */, true, false, false), 0u);
}

// Ctrl+Shift+F1 (1732) is translated, so the key goes no further, and nothing handles it.
TEST_F(OptionPanelTest, CtrlShiftF1DoesNothing) {
    D_Option& p = Make();
    const std::string caption = p.GetWindowText();
    QWidget* combo = p.GetDlgItem(D_Option::kLinkCombo)->GetWidget();
    // Counts key presses that get through to the combo itself. Zero shows that the translation
    // consumed the key first, although the router still traces its two passes.
    guikit::KeyPressCounter counter(combo);
    Traces traces;
    guikit::PressKey(combo, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
    guikit::ProcessEvents();
    EXPECT_EQ(counter.count, 0);
    EXPECT_TRUE(guikit::WaitFor([&] { return traces.Count("OWnd 1732") == 2; }));
    EXPECT_EQ(p.GetWindowText(), caption);
    EXPECT_TRUE(p.IsWindowVisible());
}

} // namespace
} // namespace optionpanel_test::panel_keys_tests
