// The panel's full-screen shortcuts, the all-labels toggle (1167) and "Get Audio Board Info" (32927) on
// the wire of an emulated board, compared with what the same library calls send on a twin link.
#include <functional>

#include "common/twin_link.h"
#include "imagewnd/image_wnd.h"
#include "selection_fixture.h"
#include "startup/output_resolutions.h"
#include "zolemu/module_model.h"

namespace optionpanel_test::panel_shortcuts_wire_tests {
namespace {

// Presses the panel's shortcut keys or posts its menu commands, then checks the module's state and
// the frames that reached the emulated board. The fixture opens a link to the board and a twin of
// it; a module is set up on both, MakeQuiet builds the panel and empties the record, and what is
// recorded after that belongs to the test's own key or command. Expected frames are made by
// running a library call on the twin. Module state the panel should start from therefore goes in
// before MakeQuiet, and the record is cleared between steps.
constexpr int kWaitMs = 3000;

// The model answers for the modules behind emu, while the twin link comes from TwinLinks. Settings
// written to the global link have to be undone in TearDown, since they outlive the test.
class ShortcutWire : public SelectionTest, public TwinLinks {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], kWaitMs));
        model = std::make_unique<zolemu::ModuleModel>(emu);
        model->SetIdentification({});
        G_LinkScanCount = 1;
        // Labels start switched on, so the first 1167 of a test turns them off.
        G_IsUseOSD = 1;
    }
    // The model was built on emu, so it is released before the links close.
    void TearDown() override {
        SelectionTest::TearDown();
        model.reset();
        CloseTwinLinks(G_ZOLNet[kLink]);
        for (int id = 0; id < kModuleIDs; ++id)
            G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = 0;
        G_IsUseOSD = 0;
    }
    // The type goes to the link and the twin alike, so that a frame depending on it comes out the
    // same on both. Full screen starts at kNoFullScreenImage, which lets a test tell an ignored
    // key from one that chose image 1, stored as 0.
    tmodule& Module(int id, int type, int images, int subType = 0) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        twin.m_BIOSver[id] = twin.m_MBDBIOSver[id] = twin.m_OSDBIOSver[id] = 0x20120101;
        G_ZOLNet[kLink].m_OSDBIOSver[id] = 0x20120101;
        tmodule& m = Add(id, type, 1, images);
        m.B_SubType = static_cast<BYTE>(subType);
        m.B_FullScreenImage[0] = kNoFullScreenImage;
        return m;
    }
    // Building the panel may send frames of its own; they are waited for and dropped here, or the
    // checks for an empty record would see them.
    void MakeQuiet() {
        Make();
        Settled(emu, 200);
        emu.ClearRecords();
    }
    // The key goes to the link combo, a child control, so the shortcut has to work while the focus
    // is not on the panel itself.
    static void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        guikit::PressKey(Panel().GetDlgItem(D_Option::kLinkCombo)->GetWidget(), key, modifiers);
        guikit::ProcessEvents(20);
    }
    // Looks for a byte-for-byte equal frame anywhere in the record; its position, repeats and the
    // frames around it do not matter.
    static bool Holds(const std::vector<std::vector<uint8_t>>& frames, const std::vector<uint8_t>& f) {
        return std::find(frames.begin(), frames.end(), f) != frames.end();
    }
    // A call may send several frames, of which the last is kept; a call that sends none gives an
    // empty vector.
    std::vector<uint8_t> FrameOf(const std::function<void(CZOL_Net&)>& call) {
        const auto frames = FramesOf(call);
        return frames.empty() ? std::vector<uint8_t>{} : frames.back();
    }

    std::unique_ptr<zolemu::ModuleModel> model;
};

const Qt::Key kF[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5,
                      Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9};

// Ctrl+F1 with image 1 in full screen does nothing; Ctrl+F2 moves full screen to image 2 with no
// full-screen-off command between; Ctrl+F9 leaves full screen with it.
TEST_F(ShortcutWire, CtrlF1ThenF2MovesFullScreenWithoutTheOffCommand) {
    tmodule& m = Module(0, 17, 4, 1);
    // The group view: the module's full-screen-off command goes with the leave of a group member.
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    Member(0, 0, 0);
    MakeQuiet();
    // Image 255 makes the off frame. It is built once and used twice: it must be missing when full
    // screen moves to image 2 and present after Ctrl+F9.
    const auto off = FrameOf([](CZOL_Net& t) { t.Tessel_Set_FullScreen(0, 255, 0); });
    PressKey(Qt::Key_F1);
    // The image is stored from 0, so Ctrl+F1 gives 0, while B_FullScreen is the on flag. Both are
    // asserted because the later steps start from full screen.
    ASSERT_EQ(m.B_FullScreenImage[0], 0);
    ASSERT_EQ(m.B_FullScreen[0], 1);
    EXPECT_TRUE(Holds(Settled(emu), FrameOf([](CZOL_Net& t) { t.Tessel_Set_FullScreen(0, 0, 0); })));
    emu.ClearRecords();

    PressKey(Qt::Key_F1);
    EXPECT_TRUE(Settled(emu, 200).empty()) << "image 1 is already in full screen";
    EXPECT_EQ(m.B_FullScreenImage[0], 0);

    PressKey(Qt::Key_F2);
    // Kept in a variable because two checks read the same record: the frame for image 2 is in it
    // and the off frame is not.
    const auto moved = Settled(emu);
    EXPECT_EQ(m.B_FullScreenImage[0], 1);
    EXPECT_EQ(m.B_FullScreen[0], 1);
    EXPECT_TRUE(Holds(moved, FrameOf([](CZOL_Net& t) { t.Tessel_Set_FullScreen(0, 1, 0); })));
    EXPECT_FALSE(Holds(moved, off)) << "no full-screen-off frame between the two images";
    EXPECT_FALSE(guikit::SaveScreenshot(&Panel(), "optionpanel_full_screen_keys").empty());
    emu.ClearRecords();

    PressKey(Qt::Key_F9);
    EXPECT_EQ(m.B_FullScreen[0], 0);
    const auto left = Settled(emu);
    EXPECT_TRUE(Holds(left, off));
}

struct GateCase {
    const char* name;
    int type, subType, images, key; // key: 1..8 image n, 9 Ctrl+F9
    // Copied to B_DVIFullScreen; 1 holds back image 5 of a type 18 even when bit 7 of its subtype
    // is set.
    int cascadeIn;
    bool acts;
};

class FullScreenGate : public ShortcutWire, public ::testing::WithParamInterface<GateCase> {};

TEST_P(FullScreenGate, HoldsOrLetsTheKeyAct) {
    const GateCase& c = GetParam();
    tmodule& m = Module(0, c.type, c.images, c.subType);
    m.B_DVIFullScreen = c.cascadeIn;
    // Leaving full screen can only be seen from a module that is in it, so image 1 is put there
    // before the panel is built.
    if (c.key == 9) {
        m.B_FullScreen[0] = 1;
        m.B_FullScreenImage[0] = 0;
    }
    MakeQuiet();
    PressKey(kF[c.key - 1]);
    const auto frames = Settled(emu, 200);
    if (c.key == 9) {
        EXPECT_EQ(m.B_FullScreen[0], c.acts ? 0 : 1);
    } else {
        // A key that acts stores its number less one, so key 5 gives 4; a held key leaves the
        // value Module set.
        EXPECT_EQ(m.B_FullScreenImage[0], c.acts ? c.key - 1 : kNoFullScreenImage);
    }
    // State and wire must agree: a held key sends nothing, and one that acts sends at least one
    // frame.
    EXPECT_EQ(!frames.empty(), c.acts);
}

// Neighbouring rows differ in little, to pin down one condition. On type 17, image 3 is held with
// subtype 0x40 and acts with 0x01, image 5 is held with 4 and acts with 5, and image 2 needs no
// bit at all. On type 18, bit 7 opens image 5 but not image 6.
INSTANTIATE_TEST_SUITE_P(Gates, FullScreenGate,
                         ::testing::Values(GateCase{"Type18Image5WithoutBit7", 18, 0x00, 5, 5, 0, false},
                                           GateCase{"Type18Image5WithBit7", 18, 0x80, 5, 5, 0, true},
                                           GateCase{"Type18Image5CascadeIn", 18, 0x80, 5, 5, 1, false},
                                           GateCase{"Type18Image6", 18, 0x80, 6, 6, 0, false},
                                           GateCase{"Type17Image3NoLowBits", 17, 0x40, 4, 3, 0, false},
                                           GateCase{"Type17Image3Bit0", 17, 0x01, 4, 3, 0, true},
                                           GateCase{"Type17Image5Sub4", 17, 0x04, 6, 5, 0, false},
                                           GateCase{"Type17Image5Sub5", 17, 0x05, 6, 5, 0, true},
                                           GateCase{"Family13Image5", 13, 0, 6, 5, 0, false},
                                           GateCase{"Type17Image2", 17, 0x00, 4, 2, 0, true},
                                           GateCase{"TEQCtrlF9", 19, 0, 4, 9, 0, false},
                                           GateCase{"Type17CtrlF9", 17, 0x01, 4, 9, 0, true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// 1167 on a family-9 module: labels off with an OSD-1 frame for each image whose label was on, then
// on again for the open images, the label lines of the layer lists' top images sent.
TEST_F(ShortcutWire, AllOSDToggleOfFamily9) {
    tmodule& m = Module(0, 9, 4);
    for (int i : {0, 2}) {
        m.B_Image[0][i].I_Flags = 1;
        m.B_Image[0][i].OSDString[0] = "CAM";
    }
    // Entry 1 of a layer list is its top image, so images 1 and 3 lie on top here.
    m.B_WndSeries_Slave1[1] = 0;
    m.B_WndSeries_Slave2[1] = 2;
    MakeQuiet();
    Panel().PostMessage(WM_COMMAND, D_Option::kToggleAllOSD, 0);
    guikit::ProcessEvents(20);
    EXPECT_EQ(G_IsUseOSD, 0);
    const auto offFrames = Settled(emu);
    std::vector<std::vector<uint8_t>> osd1;
    for (int i : {0, 2}) {
        const timage& im = m.B_Image[0][i];
        // Size and position come from the image itself, so the expected frame matches the label
        // being switched off. osd1[0] belongs to image 1 and osd1[1] to image 3.
        osd1.push_back(FrameOf([&](CZOL_Net& t) {
            t.PLOX_Set_OSD1(0, i, 0, 0, im.I_LabelSize, im.I_LabelPos[0], im.I_LabelPos[1], nullptr, nullptr,
                            nullptr, nullptr, 1);
        }));
    }
    EXPECT_TRUE(Holds(offFrames, osd1[0]));
    EXPECT_TRUE(Holds(offFrames, osd1[1]));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.B_Image[0][i].I_Flags, 0) << i;
        EXPECT_EQ(m.B_Image[0][i].I_LabelDirty, 0) << i;
    }
    emu.ClearRecords();

    Panel().PostMessage(WM_COMMAND, D_Option::kToggleAllOSD, 0);
    guikit::ProcessEvents(20);
    EXPECT_EQ(G_IsUseOSD, 1);
    const auto onFrames = Settled(emu);
    EXPECT_FALSE(onFrames.empty());
    // Images 2 and 4 had no label before, yet they come back with one: the toggle does not restore
    // the earlier flags.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.B_Image[0][i].I_Flags, 1) << i;
        EXPECT_EQ(m.B_Image[0][i].I_LabelDirty, 1) << i;
    }
    EXPECT_FALSE(Holds(onFrames, osd1[0])) << "no switched-off label on the way back";
}

// Family 18 switches off only the labels that are on, each through its window's label settings.
TEST_F(ShortcutWire, AllOSDToggleOffOfType18) {
    tmodule& m = Module(0, 18, 3, 0x80);
    m.B_Image[0][0].I_Flags = 1;
    m.B_Image[0][0].I_LabelDirty = 1;
    // Bit 0 is what shows a label, so 0x10 alone must pass through the toggle unchanged.
    m.B_Image[0][1].I_Flags = 0x10; // a label kind, not shown
    MakeQuiet();
    Panel().PostMessage(WM_COMMAND, D_Option::kToggleAllOSD, 0);
    guikit::ProcessEvents(20);
    EXPECT_EQ(G_IsUseOSD, 0);
    EXPECT_EQ(m.B_Image[0][0].I_Flags, 0);
    EXPECT_EQ(m.B_Image[0][0].I_LabelDirty, 0);
    EXPECT_EQ(m.B_Image[0][1].I_Flags, 0x10);
    EXPECT_FALSE(Settled(emu).empty()) << "the switched-off label settings";
}

// Family 8 keeps the labels of its odd images off when they come back.
TEST_F(ShortcutWire, AllOSDToggleOnLeavesOddFamily8ImagesOff) {
    tmodule& m = Module(0, 8, 4);
    MakeQuiet();
    // SetUp left the flag at 1; with 0 a single toggle takes the way back on.
    G_IsUseOSD = 0;
    Panel().PostMessage(WM_COMMAND, D_Option::kToggleAllOSD, 0);
    guikit::ProcessEvents(20);
    // Odd means the index: 1 and 3, the second and fourth images, stay at 0.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.B_Image[0][i].I_Flags, i & 1 ? 0 : 1) << i;
}

// An offline link is passed over: only the flag turns.
TEST_F(ShortcutWire, AllOSDToggleSkipsOfflineLinks) {
    tmodule& m = Module(0, 9, 2);
    m.B_Image[0][0].I_Flags = 1;
    MakeQuiet();
    // Taken offline after the panel is built, and put back online before the record is read.
    G_ZOLNet[kLink].m_IsOnline = 0;
    Panel().PostMessage(WM_COMMAND, D_Option::kToggleAllOSD, 0);
    guikit::ProcessEvents(20);
    G_ZOLNet[kLink].m_IsOnline = 1;
    EXPECT_EQ(G_IsUseOSD, 0);
    EXPECT_EQ(m.B_Image[0][0].I_Flags, 1);
    EXPECT_TRUE(Settled(emu, 200).empty());
}

// 32927 asks the module for its audio board byte and shows it as a number.
TEST_F(ShortcutWire, AudioBoardInfoShowsTheByte) {
    Module(0, 17, 4);
    zolemu::ModuleSetup setup;
    setup.style = 17;
    setup.boardState = 42;
    model->SetModule(0, setup);
    MakeQuiet();
    // Has to exist before the command is posted, so that it is there to answer the message box.
    guikit::DialogAnswers answers;
    Panel().PostMessage(WM_COMMAND, D_Option::kGetAudioBoardInfo, 0);
    // The byte comes back over the wire, so the box appears some time after the post; 5000 is just
    // the upper bound of the wait.
    ASSERT_TRUE(guikit::WaitFor([&] { return !answers.Asked().empty(); }, 5000));
    EXPECT_EQ(answers.Asked()[0].text, "42");
    EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::MessageBox);
    EXPECT_EQ(model->BoardStateQueries(0), 1);
}

} // namespace
} // namespace optionpanel_test::panel_shortcuts_wire_tests
