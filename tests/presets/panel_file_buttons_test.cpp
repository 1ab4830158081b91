// The Option panel's Load File and Save File buttons and its two test commands: which dialog opens, the
// panel's bracket and file-operation flag around it, the preset loaded and the windows put in order.
#include <cstring>
#include <filesystem>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "preset_load_fixture.h"
#include "presets/group/open_save_group_file.h"
#include "presets/module/open_save_file.h"

namespace presets_test::panel_file_buttons_tests {
namespace {

// What the button's dialog saw while it was open.
struct Seen {
    // 0 also stands for a dialog that is neither of the two file dialogs.
    UINT idd = 0;
    // -1 differs from both flag values, so a field that was never filled in cannot pass for a 0 or
    // a 1.
    int fileOperation = -1, panelBusy = -1;
    int layoutMenuGreyed = -1; // -1 without a module layout window
};

// A test prepares a module, tells Answer how the dialog is to end, and presses a button. The
// observer fills seen_ while the dialog is open, and the test then compares that with the state
// after the press.
class PanelFileButtons : public PresetLoadTest {
  protected:
    void SetUp() override {
        PresetLoadTest::SetUp();
        seen_.clear();
    }
    // The observer holds a pointer to this fixture and has to go first. The image windows are
    // found through G_pImageWnd, since FullScreenModule keeps no pointer to the one it creates,
    // and the group flags are globals that would carry over into the next test.
    void TearDown() override {
        CDialog::SetModalObserver(nullptr);
        for (int id = 0; id < kModuleIDs; ++id)
            for (int i = 0; i < kImagesPerOutput; ++i) {
                delete G_pImageWnd[kLink][id][0][i];
                G_pImageWnd[kLink][id][0][i] = nullptr;
            }
        guikit::ProcessEvents();
        std::memset(G_GroupCircular, 0, sizeof G_GroupCircular);
        std::memset(G_GroupFullScreen, 0, sizeof G_GroupFullScreen);
        PresetLoadTest::TearDown();
    }

    // The dialog of the next press: noted, then `act` on it, then ended with `result`.
    void Answer(int result, const std::function<void(CDialog&)>& act = {}) {
        // result and act are captured by value because Answer returns before the dialog opens. The
        // observer stays installed after a press, so one Answer serves several presses, each
        // adding its own entry to seen_.
        CDialog::SetModalObserver([this, result, act](CDialog& d) {
            Seen s;
            s.idd = dynamic_cast<D_OpenSaveGroupFile*>(&d)
                        ? D_OpenSaveGroupFile::IDD
                        : (dynamic_cast<D_OpenSaveFile*>(&d) ? D_OpenSaveFile::IDD : 0);
            s.fileOperation = Panel().m_bFileOperation;
            s.panelBusy = Panel().m_PanelBusy;
            if (W_ModuleLayoutWnd* w = Wnd().m_pModuleLayoutWnd)
                s.layoutMenuGreyed = (w->m_Menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED) ? 1 : 0;
            // Stored before act runs, so the entry shows what the button had set up and not what
            // act changed.
            seen_.push_back(s);
            if (act) act(d);
            // Ended only after act, so that a path chosen there is in place when the button's
            // handler continues.
            d.EndDialog(result);
        });
    }
    // The cast is unchecked: use this only where the press opens D_OpenSaveFile, not the group
    // dialog.
    static void Choose(CDialog& d, const std::string& path) {
        static_cast<D_OpenSaveFile&>(d).m_strSelectedPath = path;
    }
    // SendMessage returns once the command has been handled, dialog included, so the checks after
    // a press see its final state.
    void Press(UINT id) { Panel().SendMessage(WM_COMMAND, id, 0); }
    // Reads the same menu item as the observer does, but outside the dialog, to tell whether the
    // greying was undone.
    int LayoutMenuGreyed() {
        W_ModuleLayoutWnd* w = Wnd().m_pModuleLayoutWnd;
        return w ? ((w->m_Menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED) ? 1 : 0) : -1;
    }

    // kId of type 17 on a class-3 link, with one image window in full screen and a held preset "P.GP1".
    tmodule& FullScreenModule(int type = 17) {
        tmodule& m = Target(type, 0x20120101, 3, 3);
        // Full screen is recorded in three places that have to agree: the image's own flag, the
        // output's flag, and the index of the image that fills the output.
        m.B_Image[0][0].I_IsOpen = 1;
        m.B_Image[0][0].I_IsFullScreen = 1;
        m.B_FullScreen[0] = 1;
        m.B_FullScreenImage[0] = 0;
        new W_ImageWnd(G_pControlWnd, kLink, kId, 0, 0);
        guikit::ProcessEvents();
        // The preset is listed, mirrored on the PC and stored in the module, with the same content
        // in both copies.
        List(0, {{"P.GP1", 0}});
        WriteFile(Mirror(0) + "P.GP1", Envelope(type));
        link.store->SetFile(kId, "P.GP1", Envelope(type));
        return m;
    }

    std::vector<Seen> seen_;
};

// Flag, busy mark and greyed menu are checked twice, set while the dialog is open and cleared
// after the press, so both ends of the bracket are covered.
TEST_F(PanelFileButtons, LoadFileLeavesFullScreenThenLoadsTheChosenPreset) {
    tmodule& m = FullScreenModule();
    bool fullScreenAtLoad = true;
    Answer(IDOK, [&](CDialog& d) { Choose(d, Mirror(0) + "P.GP1"); });
    link.store->ClearFileEvents();
    // The module's load command arrives after full screen was left.
    Press(D_Option::kLoadFile);
    fullScreenAtLoad = m.B_Image[0][0].I_IsFullScreen == 1;

    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].idd, D_OpenSaveFile::IDD);
    EXPECT_EQ(seen_[0].fileOperation, 1);
    EXPECT_EQ(seen_[0].panelBusy, 1);
    EXPECT_EQ(seen_[0].layoutMenuGreyed, 1);
    EXPECT_FALSE(fullScreenAtLoad);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"zp 010000 l \"P.GP1\""}));
    EXPECT_EQ(Panel().m_bFileOperation, 0);
    EXPECT_EQ(Panel().m_PanelBusy, 0);
    EXPECT_EQ(LayoutMenuGreyed(), 0);
}

// The first press starts with the menu greyed by hand and must not enable it on the way out; the
// second starts with it enabled and must not grey it on the way in. The product mode is set only
// around each press, so EnableLayoutMenu is called with mode 0.
TEST_F(PanelFileButtons, ProductModes2And3NeverTouchTheLayoutMenu) {
    FullScreenModule();
    ASSERT_NE(Wnd().m_pModuleLayoutWnd, nullptr);
    for (int mode : {2, 3}) {
        Wnd().m_pModuleLayoutWnd->EnableLayoutMenu(FALSE);
        G_ProductMode = mode;
        Answer(IDCANCEL);
        Press(D_Option::kLoadFile);
        G_ProductMode = 0;
        EXPECT_EQ(LayoutMenuGreyed(), 1) << "product mode " << mode;
        Wnd().m_pModuleLayoutWnd->EnableLayoutMenu(TRUE);
        G_ProductMode = mode;
        Press(D_Option::kLoadFile);
        G_ProductMode = 0;
        // Two entries from a single Answer, one for each press; clearing them below lets the next
        // mode count from zero again.
        ASSERT_EQ(seen_.size(), 2u);
        EXPECT_EQ(seen_.back().layoutMenuGreyed, 0) << "product mode " << mode;
        seen_.clear();
    }
}

// The busy mark is already set while the dialog is open, but full screen is left only once a file
// is accepted, so a cancel finds the image as it was.
TEST_F(PanelFileButtons, CancelLoadsNothingAndRefreshesThePanel) {
    tmodule& m = FullScreenModule();
    Answer(IDCANCEL);
    Press(D_Option::kLoadFile);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].panelBusy, 1);
    EXPECT_EQ(m.B_Image[0][0].I_IsFullScreen, 1);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Panel().m_PanelBusy, 0);
    EXPECT_EQ(Panel().m_bFileOperation, 0);
}

// The same press as in the first test with type 19 in place of 17, so the type alone accounts for
// the image staying in full screen.
TEST_F(PanelFileButtons, ATEQModuleKeepsItsImageWindowsAsTheyAre) {
    tmodule& m = FullScreenModule(19);
    Answer(IDOK, [&](CDialog& d) { Choose(d, Mirror(0) + "P.GP1"); });
    Press(D_Option::kLoadFile);
    EXPECT_EQ(m.B_Image[0][0].I_IsFullScreen, 1) << "no window of a TEQ module taken out of full screen";
}

TEST_F(PanelFileButtons, ACircularGroupSelectsTheModuleOfThePressAgain) {
    FullScreenModule();
    tmodule& other = Module(13, 0x20120101);
    (void)other;
    // Slot 3 becomes a second group member by copying the first one and changing its style and ID.
    G_Module[kLink][3] = G_Module[kLink][kId];
    G_Module[kLink][3].I_Style = 13;
    G_GroupHeader.memberCount[0] = 2;
    G_GroupMember[0][1] = G_GroupMember[0][0];
    G_GroupMember[0][1].id = 3;
    G_GroupCircular[0] = 1;
    G_V = {kLink, kId, 0};
    // SelectModuleID takes the ID plus one, so this moves the selection to ID 3 while the dialog
    // is open. The press has to bring it back to kId.
    Answer(IDOK, [&](CDialog&) { Panel().SelectModuleID(3 + 1); });
    Press(D_Option::kLoadFile);
    EXPECT_EQ(G_V.G_nID, kId);
}

// The clock window of a family-15 member after either button: shown while its clock counts as on
// (bit 0, in a group full screen bits 0 and 1) and the model variant bit 0x20 is clear.
TEST_F(PanelFileButtons, ClockWindowsOfTheGroupFollowTheirClocks) {
    struct Case {
        UINT button;
        int groupLink;
        DWORD flags;
        int groupFull, variant;
        bool shown;
    };
    // Flags 1 show the clock outside a group full screen but not in one, where 3 is needed;
    // variant 0x20 hides it even with 3. The Save File rows use a group link, so both dialogs are
    // covered.
    const Case cases[] = {
        {D_Option::kLoadFile, 0, 1, 0, 0, true},     {D_Option::kLoadFile, 0, 0, 0, 0, false},
        {D_Option::kLoadFile, 0, 1, 1, 0, false},    {D_Option::kLoadFile, 0, 3, 1, 0, true},
        {D_Option::kLoadFile, 0, 1, 0, 0x20, false}, {D_Option::kSaveFile, 1, 1, 0, 0, true},
        {D_Option::kSaveFile, 1, 3, 1, 0x20, false},
    };
    tmodule& m = Target(15, 0x20120101, 3, 3);
    auto* clock = new W_ClockWnd(G_pControlWnd, kLink, kId, 0);
    G_pClockWnd[kLink][kId][0] = clock;
    guikit::ProcessEvents();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "button " << c.button << " flags " << c.flags << " full " << c.groupFull);
        G_LinkInUse[kLink] = c.groupLink;
        m.B_Clock[0].ClockFlags = c.flags;
        G_GroupFullScreen[0] = static_cast<BYTE>(c.groupFull);
        m.ModuleOptionBits() = static_cast<BYTE>(c.variant);
        // Starts in the opposite of the expected state, so a press that leaves the window alone
        // fails the case.
        clock->ShowWindow(c.shown ? SW_HIDE : SW_SHOW);
        // Load File is cancelled here, so the clock window has to follow its flags even when no
        // preset is loaded.
        Answer(c.button == D_Option::kSaveFile ? IDOK : IDCANCEL);
        Press(c.button);
        EXPECT_EQ(clock->IsWindowVisible() != 0, c.shown);
    }
    // The link mark is a global that this fixture's TearDown does not reset. The window pointer is
    // cleared before the delete so that the table never holds a dead window.
    G_LinkInUse[kLink] = 0;
    G_pClockWnd[kLink][kId][0] = nullptr;
    delete clock;
}

// Load File in a full-screen group: the cascade series is walked up to the current module's entry and
// the family-15 modules on the way whose main board is dated after 0x20071222 and which hide their
// clock in full screen have their clock window hidden.
TEST_F(PanelFileButtons, LoadFileInAFullScreenGroupHidesTheClocksOnTheSeriesUpToTheCurrentModule) {
    constexpr int kOther = 5;
    struct Case {
        const char* name;
        std::vector<int> series;
        DWORD mbd;
        BYTE hide;
        bool shown;
    };
    // The walk ends at the current module, so with kId first the clock of module 5 is never
    // reached. The last row sets the date to exactly 0x20071222, which must not count as later.
    const Case cases[] = {
        {"before the current module", {kOther, kId}, 0x20080101, 1, false},
        {"after the current module", {kId, kOther}, 0x20080101, 1, true},
        {"clock kept", {kOther, kId}, 0x20080101, 0, true},
        {"older main board", {kOther, kId}, 0x20071222, 1, true},
    };
    Target(17, 0x20120101, 3, 3);
    tmodule& other = G_Module[kLink][kOther];
    other.I_Style = 15;
    auto* clock = new W_ClockWnd(G_pControlWnd, kLink, kOther, 0);
    G_pClockWnd[kLink][kOther][0] = clock;
    guikit::ProcessEvents();
    G_GroupFullScreen[0] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G_ZOLNet[kLink].m_MBDBIOSver[kOther] = c.mbd;
        other.B_ClockHide = c.hide;
        // The series is stored as one module ID per byte in G_GroupName, with the number of
        // entries in G_GroupNameLen.
        G_GroupNameLen[0] = static_cast<BYTE>(c.series.size());
        for (size_t k = 0; k < c.series.size(); ++k)
            G_GroupName[0][k] = static_cast<char>(c.series[k]);
        // Shown again before each press, since an earlier case may have left it hidden.
        clock->ShowWindow(SW_SHOW);
        Answer(IDCANCEL);
        Press(D_Option::kLoadFile);
        // Walking the series must not leave another module selected.
        EXPECT_EQ(G_V.G_nID, kId);
        EXPECT_EQ(clock->IsWindowVisible() != 0, c.shown);
    }
    G_GroupNameLen[0] = 0;
    G_ZOLNet[kLink].m_MBDBIOSver[kOther] = 0;
    G_pClockWnd[kLink][kOther][0] = nullptr;
    delete clock;
}

// Both presses are answered by the one observer: entry 0 belongs to Load File, entry 1 to Save
// File.
TEST_F(PanelFileButtons, AGroupLinkOpensTheGroupDialogInLoadAndSaveMode) {
    FullScreenModule();
    G_LinkInUse[kLink] = 1;
    Answer(IDCANCEL);
    Press(D_Option::kLoadFile);
    Press(D_Option::kSaveFile);
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[0].idd, D_OpenSaveGroupFile::IDD);
    EXPECT_EQ(seen_[0].fileOperation, 1);
    EXPECT_EQ(seen_[1].idd, D_OpenSaveGroupFile::IDD);
    EXPECT_EQ(seen_[1].fileOperation, 0) << "only the Load dialog sets the flag";
    EXPECT_EQ(seen_[1].panelBusy, 1);
    EXPECT_EQ(Panel().m_PanelBusy, 0);
}

TEST_F(PanelFileButtons, SaveFileOnAModuleLinkOpensTheModuleDialog) {
    FullScreenModule();
    Answer(IDCANCEL);
    Press(D_Option::kSaveFile);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].idd, D_OpenSaveFile::IDD);
    EXPECT_EQ(seen_[0].panelBusy, 1);
    EXPECT_EQ(seen_[0].layoutMenuGreyed, 0) << "Save File leaves the layout menu alone";
    EXPECT_EQ(Panel().m_PanelBusy, 0);
}

TEST_F(PanelFileButtons, TestCommandsOpenWithoutTheBracketAndSaveTestZol) {
    tmodule& m = FullScreenModule();
    m.I_Style = 13;
    Answer(IDOK, [&](CDialog& d) { Choose(d, ""); });
    Press(D_Option::kTestOpen);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].idd, D_OpenSaveFile::IDD);
    EXPECT_EQ(seen_[0].panelBusy, 0);
    EXPECT_EQ(seen_[0].fileOperation, 0);

    // An old test.zol would satisfy the check below without any save. Removing a file that does
    // not exist is no error here; remove just returns false.
    std::filesystem::remove(Mirror(0) + "test.zol");
    Press(D_Option::kTestSave);
    EXPECT_TRUE(std::filesystem::exists(Mirror(0) + "test.zol"));
}

} // namespace
} // namespace presets_test::panel_file_buttons_tests
