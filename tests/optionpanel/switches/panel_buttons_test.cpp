// The panel's dialog buttons around the module's layout dialogs, its hidden keys (the command log, the
// factory test window), the blink stop, and the commands that no control sends.
#include "adjust/image_adjustment.h"
#include "adjust/image_trim.h"
#include "adjust/position_fine_adjustment.h"
#include "adjust/size_fine_adjustment.h"
#include "adjust/split_screen_panel.h"
#include "adjust/vga_router.h"
#include "audio/check_audio_source.h"
#include "audio/check_audio_source_2ch.h"
#include "audio/set_audio_source.h"
#include "audio/teq_setting_dialog.h"
#include "common/meter_windows.h"
#include "common/temp_dir.h"
#include "controlwnd/control_window_title.h"
#include "engineering/korvane_test.h"
#include "imagewnd/image_wnd.h"
#include "output/fader_control.h"
#include "params/briefing.h"
#include "platform/tagwright.h"
#include "selection_fixture.h"
#include "startup/command_log.h"
#include "startup/serial_port_mode.h"

namespace optionpanel_test::panel_buttons_tests {
namespace {

// The label weight the dialog leaves behind in the module's image windows (0: none).
int g_newLabelWeight = 0;
// The VGA Router and Special Screen Layout panels of module 0 when a dialog opened: 1 enabled, 0
// disabled, -1 none.
int g_routerEnabledAtOpen = -1, g_splitEnabledAtOpen = -1;

void NoteRouterAtOpen() {
    const tmodule& m = G_Module[controlwnd_test::kLink][0];
    g_routerEnabledAtOpen = m.m_pVGARouterDlg ? (m.m_pVGARouterDlg->IsWindowEnabled() ? 1 : 0) : -1;
    g_splitEnabledAtOpen =
        m.m_pSpecialScreenLayoutDlg ? (m.m_pSpecialScreenLayoutDlg->IsWindowEnabled() ? 1 : 0) : -1;
}

// What a dialog sees and leaves as it opens: the layout panels' states, then the new label weight.
void NoteDialogOpening() {
    NoteRouterAtOpen();
    if (g_newLabelWeight)
        for (auto& output : G_pImageWnd[controlwnd_test::kLink][0])
            for (W_ImageWnd* w : output)
                if (w) w->m_LabelLogFont.lfWeight = g_newLabelWeight;
}

// The real dialogs the buttons run: each named as it opens, then cancelled.
std::vector<std::string> g_realDialogs;

void ObserveRealDialogs() {
    CDialog::SetModalObserver([](CDialog& d) {
        if (auto* adjustment = dynamic_cast<D_ImageAdjustment*>(&d)) {
            char seen[64];
            std::snprintf(seen, sizeof seen, "D_ImageAdjustment %d %d %d%s", adjustment->m_Link,
                          adjustment->m_ID, adjustment->m_SID,
                          d.GetParent() == G_pControlWnd->m_pOption ? " on the panel" : "");
            g_realDialogs.push_back(seen);
        }
        if (dynamic_cast<D_ImageTrim*>(&d))
            g_realDialogs.push_back(std::string("D_ImageTrim") +
                                    (d.GetParent() == G_pControlWnd->m_pOption ? " on the panel" : ""));
        if (auto* position = dynamic_cast<D_PositionFineAdjustment*>(&d)) {
            char seen[80];
            std::snprintf(seen, sizeof seen, "%s %d %d %d%s",
                          dynamic_cast<D_SizeFineAdjustment*>(&d) ? "D_SizeFineAdjustment"
                                                                  : "D_PositionFineAdjustment",
                          position->m_Link, position->m_ModuleID, position->m_Output,
                          d.GetParent() == G_pControlWnd->m_pOption ? " on the panel" : "");
            g_realDialogs.push_back(seen);
        }
        if (auto* teq = dynamic_cast<D_TEQSetting*>(&d))
            g_realDialogs.push_back("D_TEQSetting " + std::to_string(teq->m_Com) + " " +
                                    std::to_string(teq->m_ID) + " " + std::to_string(teq->m_SID));
        if (auto* audio = dynamic_cast<D_CheckAudioSource*>(&d)) {
            char seen[80];
            std::snprintf(seen, sizeof seen, "D_CheckAudioSource %d %d %d %d%s", audio->m_nCom, audio->m_nID,
                          audio->m_nSID, audio->m_bHDMIAudio,
                          d.GetParent() == G_pControlWnd->m_pOption ? " on the panel" : "");
            g_realDialogs.push_back(seen);
        }
        if (auto* two = dynamic_cast<D_CheckAudioSource2Ch*>(&d)) {
            char seen[80];
            std::snprintf(seen, sizeof seen, "D_CheckAudioSource2Ch %d %d %d%s", two->m_nCom, two->m_nID,
                          two->m_nSID, d.GetParent() == G_pControlWnd->m_pOption ? " on the panel" : "");
            g_realDialogs.push_back(seen);
        }
        if (dynamic_cast<D_SetAudioSource*>(&d))
            g_realDialogs.push_back(std::string("D_SetAudioSource") +
                                    (d.GetParent() == G_pControlWnd->m_pOption ? " on the panel" : ""));
        if (dynamic_cast<D_FaderControl*>(&d))
            g_realDialogs.push_back(std::string("D_FaderControl") +
                                    (d.GetParent() == G_pControlWnd->m_pOption ? " on the panel" : ""));
        NoteDialogOpening();
        guikit::Click(&d, IDCANCEL);
    });
}

class PanelButtons : public SelectionTest {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        g_realDialogs.clear();
        g_newLabelWeight = 0;
        ObserveRealDialogs();
        answers = std::make_unique<guikit::DialogAnswers>();
    }
    void TearDown() override {
        CDialog::SetModalObserver(nullptr);
        for (int link = 1; link < 3; ++link)
            if (G_pCommandStates[link]) ::ToggleCommandStates(link);
        SelectionTest::TearDown();
        answers.reset();
    }
    // A button of the panel pressed: clicked when it is enabled, else its command sent as the click's.
    static void Press(int id, bool settle = true) {
        CWnd* button = Panel().GetDlgItem(id);
        ASSERT_NE(button, nullptr);
        if (button->IsWindowEnabled() && button->IsWindowVisible())
            guikit::Click(&Panel(), id);
        else
            Panel().SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        if (settle) guikit::ProcessEvents();
    }
    static void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        guikit::PressKey(Panel().GetDlgItem(D_Option::kLinkCombo)->GetWidget(), key, modifiers);
        guikit::ProcessEvents(20);
    }
    // The weight of the text font a window's last drawing made from its label font.
    static LONG TextWeight(int id, int sid, int i) {
        LOGFONT lf{};
        G_pImageWnd[kLink][id][sid][i]->m_TextFont.GetLogFont(&lf);
        return lf.lfWeight;
    }

    std::unique_ptr<guikit::DialogAnswers> answers; // message boxes answer from the script
};

const auto kCtrlAltShift = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

struct BracketCase {
    const char* name;
    int button;
    const char* dialog; // the real dialog as it opened
    bool router, split;
};

class LayoutDialogBracket : public PanelButtons, public ::testing::WithParamInterface<BracketCase> {};

// The active layout's dialog is disabled before the dialog opens and enabled after it has closed.
TEST_P(LayoutDialogBracket, DisablesTheActiveLayoutDialogsWhileTheDialogRuns) {
    const BracketCase& c = GetParam();
    tmodule& m = Add(0, 17, 1, 4);
    m.B_LayoutValues[5] = m.I_IsSplitScreenLayout() = c.split ? 1 : 0;
    m.B_LayoutValues[6] = m.I_IsVgaRouterLayout() = c.router ? 1 : 0;
    Make();
    std::unique_ptr<D_VGARouter> router;
    if (c.router) {
        router = std::make_unique<D_VGARouter>(G_pControlWnd, kLink, 0);
        router->Create(D_VGARouter::IDD, G_pControlWnd);
        m.m_pVGARouterDlg = router.get();
    }
    std::unique_ptr<D_SpecialScreenLayout> split;
    if (c.split) {
        split = std::make_unique<D_SpecialScreenLayout>(G_pControlWnd, kLink, 0);
        split->Create(D_SpecialScreenLayout::IDD, G_pControlWnd);
        m.m_pSpecialScreenLayoutDlg = split.get();
    }
    g_routerEnabledAtOpen = g_splitEnabledAtOpen = -1;
    Press(c.button);
    EXPECT_EQ(g_routerEnabledAtOpen, c.router ? 0 : -1) << "the router panel is off while the dialog runs";
    EXPECT_EQ(g_splitEnabledAtOpen, c.split ? 0 : -1) << "the split panel is off while the dialog runs";
    if (router) {
        EXPECT_TRUE(router->IsWindowEnabled()) << "and on again after it";
        m.m_pVGARouterDlg = nullptr;
        router->DestroyWindow();
    }
    if (split) {
        EXPECT_TRUE(split->IsWindowEnabled()) << "and on again after it";
        m.m_pSpecialScreenLayoutDlg = nullptr;
        split->DestroyWindow();
    }
    EXPECT_EQ(g_realDialogs, std::vector<std::string>{c.dialog});
}

INSTANTIATE_TEST_SUITE_P(Buttons, LayoutDialogBracket,
                         ::testing::Values(BracketCase{"AdjustmentSplit", D_Option::kAdjustment,
                                                       "D_ImageAdjustment 1 0 0 on the panel", false, true},
                                           BracketCase{"AdjustmentBoth", D_Option::kAdjustment,
                                                       "D_ImageAdjustment 1 0 0 on the panel", true, true},
                                           BracketCase{"ImageTrimSplit", D_Option::kImageTrim,
                                                       "D_ImageTrim on the panel", false, true},
                                           BracketCase{"ImageTrimRouter", D_Option::kImageTrim,
                                                       "D_ImageTrim on the panel", true, false},
                                           BracketCase{"FaderControlSplit", D_Option::kFaderControl,
                                                       "D_FaderControl on the panel", false, true},
                                           BracketCase{"FaderControlNone", D_Option::kFaderControl,
                                                       "D_FaderControl on the panel", false, false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The fine adjustments leave the layout dialogs alone: the active split panel stays enabled.
TEST_F(PanelButtons, FineAdjustmentsDoNotTouchTheLayoutDialogs) {
    tmodule& m = Add(0, 17, 1, 4);
    m.B_LayoutValues[5] = m.I_IsSplitScreenLayout() = 1;
    Make();
    D_SpecialScreenLayout split(G_pControlWnd, kLink, 0);
    split.Create(D_SpecialScreenLayout::IDD, G_pControlWnd);
    m.m_pSpecialScreenLayoutDlg = &split;
    for (int button : {D_Option::kSizeFine, D_Option::kPositionFine}) {
        g_splitEnabledAtOpen = -1;
        Press(button);
        EXPECT_EQ(g_splitEnabledAtOpen, 1) << button;
        EXPECT_TRUE(split.IsWindowEnabled()) << button;
    }
    m.m_pSpecialScreenLayoutDlg = nullptr;
    split.DestroyWindow();
    EXPECT_EQ(g_realDialogs, std::vector<std::string>({"D_SizeFineAdjustment 1 0 0 on the panel",
                                                       "D_PositionFineAdjustment 1 0 0 on the panel"}));
}

struct RedrawCase {
    const char* name;
    int button;
    int sid;         // the current sub-ID
    int redrawn;     // the output drawn again, -1 none
    int raised = -1; // an image of the current output that the dialog itself raises (so draws)
};

class RedrawAfterDialog : public PanelButtons, public ::testing::WithParamInterface<RedrawCase> {};

// The dialog changes the label fonts; only the windows drawn again afterwards take them.
TEST_P(RedrawAfterDialog, DrawsAgainTheWindowsOfItsOutput) {
    const RedrawCase& c = GetParam();
    Add(0, 17, 2, 3);
    Make();
    G_V.G_nSID = c.sid;
    LONG old[2][3];
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 3; ++i)
            old[s][i] = TextWeight(0, s, i);
    g_newLabelWeight = 700;
    Press(c.button, false); // no paint in between: only the handler draws
    ASSERT_EQ(g_realDialogs.size(), 1u);
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 3; ++i) {
            if (s == c.sid && i == c.raised) continue;
            if (s == c.redrawn)
                EXPECT_NE(TextWeight(0, s, i), old[s][i]) << "output " << s << " image " << i;
            else
                EXPECT_EQ(TextWeight(0, s, i), old[s][i]) << "output " << s << " image " << i;
        }
}

INSTANTIATE_TEST_SUITE_P(Buttons, RedrawAfterDialog,
                         ::testing::Values(RedrawCase{"AdjustmentOnSubID1", D_Option::kAdjustment, 1, 0, 0},
                                           RedrawCase{"ImageTrimOnSubID1", D_Option::kImageTrim, 1, 0},
                                           RedrawCase{"SizeFineOnSubID1", D_Option::kSizeFine, 1, 1, 0},
                                           RedrawCase{"PositionFineOnSubID0", D_Option::kPositionFine, 0, 0,
                                                      0},
                                           RedrawCase{"FaderOnSubID1", D_Option::kFaderControl, 1, 0}),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct AudioCase {
    const char* name;
    int type, subType;
    const char* call;
};

class AudioSourceByType : public PanelButtons, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(AudioSourceByType, ChoosesItsDialog) {
    const AudioCase& c = GetParam();
    Add(0, c.type, 1, 4).B_SubType = static_cast<BYTE>(c.subType);
    Make();
    Press(D_Option::kAudioButton);
    EXPECT_EQ(g_realDialogs, std::vector<std::string>{c.call});
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, AudioSourceByType,
    ::testing::Values(AudioCase{"Type17Sub65", 17, 65, "D_CheckAudioSource2Ch 1 0 0 on the panel"},
                      AudioCase{"Type17Sub64", 17, 64, "D_CheckAudioSource 1 0 0 0 on the panel"},
                      AudioCase{"Family15", 15, 0, "D_CheckAudioSource 1 0 0 0 on the panel"},
                      AudioCase{"Family15HighBit", 143, 0, "D_CheckAudioSource 1 0 0 0 on the panel"},
                      AudioCase{"Type18", 18, 0, "D_CheckAudioSource 1 0 0 0 on the panel"},
                      AudioCase{"TEQ", 19, 0, "D_CheckAudioSource 1 0 0 0 on the panel"},
                      AudioCase{"Family13", 13, 0, "D_SetAudioSource on the panel"},
                      AudioCase{"Family9", 9, 0, "D_SetAudioSource on the panel"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// HDMI Audio: the Check Audio Source dialog with its HDMI flag set in product mode 3 only.
TEST_F(PanelButtons, HDMIAudioSetsTheFlagInProductMode3) {
    Add(0, 17, 1, 4);
    Make();
    for (int mode : {0, 3}) {
        G_ProductMode = mode;
        g_realDialogs.clear();
        Press(D_Option::kHDMIAudio);
        EXPECT_EQ(g_realDialogs,
                  std::vector<std::string>{mode == 3 ? "D_CheckAudioSource 1 0 0 1 on the panel"
                                                     : "D_CheckAudioSource 1 0 0 0 on the panel"});
    }
}

// Set COM A: the serial port dialog of the single module, owned by the panel; then the main window's
// title with a blank after its prefix.
TEST_F(PanelButtons, SetCOMARunsTheSerialPortDialogThenSetsTheTitle) {
    Add(0, 17, 1, 4);
    Make();
    G_pControlWnd->SetWindowText("old");
    CDialog* seen = nullptr;
    BOOL group = TRUE;
    CWnd* parent = nullptr;
    CDialog::SetModalObserver([&](CDialog& d) {
        CDialog::SetModalObserver(nullptr);
        seen = &d;
        if (auto* port = dynamic_cast<D_SetSerialPortMode*>(&d)) {
            group = port->m_bGroup;
            parent = d.GetParent();
            guikit::SaveScreenshot(&d, "optionpanel_set_com_a");
            EXPECT_EQ(G_pControlWnd->GetWindowText(), "old") << "the title waits for the dialog";
        }
        d.EndDialog(IDCANCEL);
    });
    Press(D_Option::kSetCOMA);
    CDialog::SetModalObserver(nullptr);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(group, FALSE);
    EXPECT_EQ(parent, &Panel());
    EXPECT_EQ(G_pControlWnd->GetWindowText(), ControlWindowTitle(true));
}

// Ctrl+Shift+Z runs the main window's TEQ Setup: before 0x20080101 on the board that holds the meters.
TEST_F(PanelButtons, TEQSetupKeyUsesTheMeterBoardOfOldFirmware) {
    for (DWORD bios : {0x20071231u, 0x20080101u}) {
        SCOPED_TRACE(bios);
        tmodule& m = Add(0, 17, 1, 4); // the rule goes by the date and the board byte only
        Make();
        m.B_TEQInNSid[0] = 2;
        G_ZOLNet[kLink].m_BIOSver[0] = bios;
        for (const int sid : {0, 2}) {
            auto meter = std::make_unique<CountingMeter>();
            meter->m_PresetHeader[10] = 1;
            G_pTEQMeterWnd[kLink][0][sid][0] = std::move(meter);
        }
        g_realDialogs.clear();
        PressKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(g_realDialogs,
                  std::vector<std::string>{bios < 0x20080101u ? "D_TEQSetting 1 0 2" : "D_TEQSetting 1 0 0"});
        for (const int sid : {0, 2})
            G_pTEQMeterWnd[kLink][0][sid][0].reset();
        G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
        G_FoundCount[kLink] = 0;
    }
}

// Ctrl+Alt+Shift+F11 opens the current link's command log at (0, 100), 100 pixels shorter, and
// closes it again; another link gets a log of its own.
TEST_F(PanelButtons, CommandLogKeyOpensAndClosesTheLinkLog) {
    Add(0, 17, 1, 4);
    Make();
    D_CommandStates natural(nullptr, 3);
    ASSERT_TRUE(natural.Create());
    RECT n;
    natural.GetWindowRect(&n);
    natural.DestroyWindow();

    PressKey(Qt::Key_F11, kCtrlAltShift);
    ASSERT_NE(G_pCommandStates[1], nullptr);
    RECT r;
    G_pCommandStates[1]->GetWindowRect(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right - r.left, n.right - n.left);
    EXPECT_EQ(r.bottom - r.top, n.bottom - n.top - 100);
    EXPECT_EQ(G_ZOLNet[kLink].m_hTraceWnd.load(), G_pCommandStates[1]->GetSafeHwnd())
        << "the link's trace window";
    EXPECT_FALSE(guikit::SaveScreenshot(G_pCommandStates[1], "optionpanel_command_log").empty());

    G_V.G_nCom = 2;
    PressKey(Qt::Key_F11, kCtrlAltShift);
    EXPECT_NE(G_pCommandStates[2], nullptr);
    EXPECT_NE(G_pCommandStates[2], G_pCommandStates[1]);
    EXPECT_NE(G_pCommandStates[1], nullptr) << "the first link's log stays";

    PressKey(Qt::Key_F11, kCtrlAltShift);
    EXPECT_EQ(G_pCommandStates[2], nullptr);
    G_V.G_nCom = 1;
    PressKey(Qt::Key_F11, kCtrlAltShift);
    EXPECT_EQ(G_pCommandStates[1], nullptr);
    EXPECT_EQ(G_ZOLNet[kLink].m_hTraceWnd.load(), nullptr);
}

// Ctrl+Alt+Shift+F10 twice: one factory test dialog at (0, 0) with its size, shown and raised, the
// counters reset both times; OK only hides it, and the next press shows it with its page and toggles.
TEST_F(PanelButtons, TestWindowKeyMakesOneDialogAndResetsTheCounters) {
    Add(0, 17, 1, 4);
    Make();
    Traces traces;
    D_KorvaneTest* first = nullptr;
    for (int press = 0; press < 3; ++press) {
        G_ZOLNet[kLink].TimeoutCounter = 7;
        G_ZOLNet[kLink].AckErrorCounter = 9;
        CWnd* before = Panel().m_pTestDialog;
        if (before) before->SetWindowPos(nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        PressKey(Qt::Key_F10, kCtrlAltShift);
        char line[48];
        std::snprintf(line, sizeof line, "OnOpentestdialog %x",
                      unsigned(reinterpret_cast<uintptr_t>(before)));
        EXPECT_TRUE(guikit::WaitFor([&] { return traces.Count(line) == (press < 2 ? 1 : 2); })) << line;
        auto* dialog = dynamic_cast<D_KorvaneTest*>(Panel().m_pTestDialog);
        ASSERT_NE(dialog, nullptr);
        if (!first) first = dialog;
        EXPECT_EQ(dialog, first) << "one object";
        EXPECT_EQ(dialog->GetParent(), nullptr);
        EXPECT_EQ(G_ZOLNet[kLink].TimeoutCounter, 0);
        EXPECT_EQ(G_ZOLNet[kLink].AckErrorCounter, 0);
        RECT r, client;
        dialog->GetWindowRect(&r);
        dialog->GetClientRect(&client);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(client.right, dialog->MapDialogRect(RECT{0, 0, 562, 322}).right);
        EXPECT_TRUE(dialog->IsWindowVisible());
        EXPECT_EQ(dialog->GetWindowText(), "KORVANE Test");
        if (press == 0) {
            guikit::Click(dialog, 1667); // page 1
            guikit::Click(dialog, 1179); // WORD
            // The communication test raises the main window's flag at each tick, Stop lowers it; the
            // mode test holds the modules' own modes while it runs.
            guikit::Click(dialog, 1887);
            dialog->SendMessage(WM_TIMER, 2724, 0);
            EXPECT_EQ(G_pControlWnd->m_IsAutoTest, 1);
            guikit::Click(dialog, 1887);
            EXPECT_EQ(G_pControlWnd->m_IsAutoTest, 0);
            guikit::Click(dialog, 2081);
            EXPECT_EQ(G_pControlWnd->m_KeepModuleResolution, 1);
            guikit::Click(dialog, 2081);
            EXPECT_EQ(G_pControlWnd->m_KeepModuleResolution, 0);
        } else {
            EXPECT_EQ(dialog->m_nPage, 1);
            EXPECT_TRUE(dialog->IsDlgButtonChecked(1179));
        }
        guikit::Click(dialog, press == 1 ? IDCANCEL : IDOK);
        EXPECT_FALSE(dialog->IsWindowVisible()) << "OK and Cancel only hide it";
    }
    // The panel's WM_DESTROY takes the dialog, its menu and its label statics with it.
    const UINT none = CMenu{}.GetMenuItemCount();
    ASSERT_NE(Panel().m_Menu.GetMenuItemCount(), none);
    LabelStaticState state;
    ASSERT_TRUE(GetLabelStaticState(0, &state));
    const HWND hwnd = first->GetSafeHwnd();
    Panel().DestroyWindow();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(Panel().m_pTestDialog, nullptr);
    EXPECT_EQ(Panel().m_Menu.GetMenuItemCount(), none);
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_FALSE(GetLabelStaticState(slot, &state)) << slot;
}

// The factory test on the control window: Open All Image places and shows the open images, hides a
// closed one and leaves none moving; a Test Command tick runs the group layouts, the 2x2 last.
TEST_F(PanelButtons, FactoryTestOnTheControlWindow) {
    Add(0, 13, 1, 4);
    Make();
    G_Module[kLink][0].B_Image[0][1].I_IsOpen = 0;
    for (int i = 0; i < 4; ++i)
        G_pImageWnd[kLink][0][0][i]->m_ismoveimage = 1;
    PressKey(Qt::Key_F10, kCtrlAltShift);
    auto* dialog = dynamic_cast<D_KorvaneTest*>(Panel().m_pTestDialog);
    ASSERT_NE(dialog, nullptr);
    guikit::Click(dialog, 1426);
    for (int i = 0; i < 4; ++i) {
        W_ImageWnd* w = G_pImageWnd[kLink][0][0][i];
        EXPECT_EQ(w->m_ismoveimage, 0) << i;
        EXPECT_EQ(bool(w->IsWindowVisible()), i != 1) << i;
    }
    EXPECT_EQ(G_Module[kLink][0].B_WndTop_ZOL4x[0], 3) << "the last open image placed";

    G_pControlWnd->m_TwoByTwoAspect = 2;
    guikit::Click(dialog, 2203);
    dialog->SendMessage(WM_TIMER, 2721, 0);
    EXPECT_EQ(G_pControlWnd->m_TwoByTwoAspect, 0);
    EXPECT_EQ(dialog->m_nTestCommandCount, 1);
    guikit::Click(dialog, 2204);
}

// The factory test dialog as its hidden key on the panel opens it.
D_KorvaneTest* OpenFactoryTest() {
    guikit::PressKey(G_pControlWnd->m_pOption->GetDlgItem(D_Option::kLinkCombo)->GetWidget(), Qt::Key_F10,
                     kCtrlAltShift);
    guikit::ProcessEvents(20);
    return dynamic_cast<D_KorvaneTest*>(G_pControlWnd->m_pOption->m_pTestDialog);
}

// A Test Command tick tiles the group 4x4 and then 2x2: the clock box keeps the 4x4 cell of the first
// image (the 2x2 leaves the clock alone), while the images end on the 2x2 quadrants.
TEST_F(PanelButtons, FactoryTestCommandTickTiles4x4Then2x2) {
    tmodule& m = Add(0, 16, 1, 4);
    m.B_Clock[0].ClockFlags = 1;
    Member(0, 0, 0);
    Make();
    D_KorvaneTest* dialog = OpenFactoryTest();
    ASSERT_NE(dialog, nullptr);
    guikit::Click(dialog, 2203);
    dialog->SendMessage(WM_TIMER, 2721, 0);
    guikit::Click(dialog, 2204);
    EXPECT_NEAR(m.B_Clock[0].ClockRate[0], 0.0, 0.01);
    EXPECT_NEAR(m.B_Clock[0].ClockRate[2], 0.25, 0.01) << "the 4x4 ran";
    // The windows keep their sizes; their corners show the grid: quadrants, not a row of quarters.
    const double corners[4][2] = {{0, 0}, {0.5, 0}, {0, 0.5}, {0.5, 0.5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(m.B_Image[0][i].I_CropGoalLeftRate, corners[i][0], 0.01) << i;
        EXPECT_NEAR(m.B_Image[0][i].I_CropGoalTopRate, corners[i][1], 0.01) << i;
    }
}

// Open All Image on a family-8 module closes and hides its odd images and places the even ones, the
// last placed on top of the record.
TEST_F(PanelButtons, FactoryTestOpenAllImageClosesTheOddImagesOfFamily8) {
    Add(0, 8, 1, 4);
    Make();
    D_KorvaneTest* dialog = OpenFactoryTest();
    ASSERT_NE(dialog, nullptr);
    guikit::Click(dialog, 1426);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(G_Module[kLink][0].B_Image[0][i].I_IsOpen, i % 2 ? 0 : 1) << i;
        EXPECT_EQ(bool(G_pImageWnd[kLink][0][0][i]->IsWindowVisible()), i % 2 == 0) << i;
    }
    EXPECT_EQ(G_Module[kLink][0].B_WndTop_ZOL4x[0], 2);
}

// 24p "normal" off full screen re-places windows 0-3 of output 0 from their records, the last raised
// on top.
TEST_F(PanelButtons, FactoryTestNormal24pReplacesTheWindows) {
    Add(0, 13, 1, 4);
    Make();
    D_KorvaneTest* dialog = OpenFactoryTest();
    ASSERT_NE(dialog, nullptr);
    G_COM[kLink].m_SendState = 1; // the serial link's 24p goes nowhere and waits for nothing
    guikit::Click(dialog, 1455);
    std::vector<RECT> placed;
    for (int i = 0; i < 4; ++i) {
        placed.push_back(Rect(G_pImageWnd[kLink][0][0][i]));
        G_pImageWnd[kLink][0][0][i]->MoveWindow(7, 7, 90, 70, TRUE);
    }
    G_pImageWnd[kLink][0][0][0]->BringWindowToTop();
    guikit::Click(dialog, 1455);
    G_COM[kLink].m_SendState = 0;
    for (int i = 0; i < 4; ++i) {
        const RECT r = Rect(G_pImageWnd[kLink][0][0][i]);
        EXPECT_EQ(r.left, placed[i].left) << i;
        EXPECT_EQ(r.top, placed[i].top) << i;
        EXPECT_EQ(r.right, placed[i].right) << i;
        EXPECT_EQ(r.bottom, placed[i].bottom) << i;
        EXPECT_NE(r.right - r.left, 90) << i;
    }
    EXPECT_EQ(controlwnd_test::TopImageOf(G_pControlWnd, kLink, 0), 3);
}

// The cursor over the panel stops the blinking of output 0's windows only.
TEST_F(PanelButtons, SetCursorClearsTheBlinkOfOutput0) {
    Add(0, 17, 2, 3);
    Make();
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 3; ++i)
            G_pImageWnd[kLink][0][s][i]->m_BlinkOn = 1;
    Panel().SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(Panel().GetSafeHwnd()),
                        MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(G_pImageWnd[kLink][0][0][i]->m_BlinkOn, 0) << i;
        EXPECT_EQ(G_pImageWnd[kLink][0][1][i]->m_BlinkOn, 1) << i;
    }
}

// Commands that no control sends, posted as commands.
TEST_F(PanelButtons, BriefingAndSpareFlagCommands) {
    Add(0, 17, 1, 4);
    Make();
    TempDir dir;
    const std::string savedRoot = G_DataRoot, savedIni = G_InitialDataIni;
    G_DataRoot = dir.path();
    G_InitialDataIni = dir.file("JRPInitialdata.ini");
    std::string caption;
    bool pointed = false;
    CDialog::SetModalObserver([&](CDialog& d) {
        CDialog::SetModalObserver(nullptr);
        caption = d.GetWindowText();
        pointed = Panel().m_pBriefing == &d && dynamic_cast<D_Briefing*>(&d) != nullptr;
        guikit::Click(&d, IDOK);
    });
    Panel().PostMessage(WM_COMMAND, D_Option::kBriefingCommand, 0);
    guikit::ProcessEvents(20);
    CDialog::SetModalObserver(nullptr);
    G_DataRoot = savedRoot;
    G_InitialDataIni = savedIni;
    EXPECT_EQ(caption, "Briefing - " + dir.path() + "/Korvane_ZOL/Default.ZOLB");
    EXPECT_TRUE(pointed);
    EXPECT_EQ(Panel().m_pBriefing, nullptr);
    for (BYTE expected : {1, 0}) {
        Panel().PostMessage(WM_COMMAND, D_Option::kSpareFlag, 0);
        guikit::ProcessEvents(20);
        EXPECT_EQ(Panel().m_SpareFlag, expected);
    }
}

// 1246 reaches its handler: with no link chosen its 100000 switches of image 1 have nothing to switch.
TEST_F(PanelButtons, RepeatedSwitchWithoutALinkChangesNothing) {
    tmodule& m = Add(0, 17, 1, 1);
    Make();
    G_V.G_nCom = 0;
    Traces traces;
    Panel().PostMessage(WM_COMMAND, D_Option::kRepeatSwitch, 0);
    EXPECT_TRUE(guikit::WaitFor([&] { return traces.Count("OWnd 1246") >= 1; }));
    EXPECT_EQ(m.B_Image[0][0].I_IsOpen, 1);
    G_V.G_nCom = kLink;
}

} // namespace
} // namespace optionpanel_test::panel_buttons_tests
