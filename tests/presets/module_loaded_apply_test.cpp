// A preset the module loaded itself: the title step, the label fonts, the Halvard 4H window read-back at
// the emulated module, and the full-screen rates of the op-8 fallback.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "controlwnd/clock_wnd.h"
#include "guikit/mouse.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/baud_rates.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "platform/image_list.h"
#include "presets_fixture.h"

namespace presets_test::module_loaded_apply_tests {
namespace {

// The tests fill the global work areas as if a preset had just been read, then call
// ApplyModuleLoadedPreset with the letter of the form and look at the module record, the windows
// and the emulator's frames.
class ModuleLoadedApplyTest : public PresetsTest {
  protected:
    void SetUp() override {
        PresetsTest::SetUp();
        // The work areas are globals, and each test sets only the few bytes it needs. The rest
        // must be zero, or values from an earlier test would be applied as well.
        ClearPresetWorkAreas();
        G_PresetZOL4 = tpresetzol4{};
        // Makes the test module the current one, for calls such as PresetTitleStep that don't say
        // which module they mean.
        G_V = {kLink, kId, 0};
        savedIni_ = G_InitialDataIni;
        // Points the program at an ini file in the temporary folder, which exists only if a test
        // writes it. TearDown puts the former path back.
        G_InitialDataIni = root_.path() + "/JRPInitialdata.ini";
    }
    void TearDown() override {
        G_InitialDataIni = savedIni_;
        PresetsTest::TearDown();
    }

    // Asks the program itself for the name, so the title tests check how a title is put together
    // and not the names of the modes.
    static std::string ModeName() {
        std::string mode;
        GetOutputModeName(&mode);
        return mode;
    }
    // A plain child of the control window raised above the image windows; true afterwards when
    // the image window lies above it again.
    void RaiseSibling() {
        // The sibling is created at the first call and then reused, so a test may raise it several
        // times.
        if (!sibling_.GetSafeHwnd()) sibling_.Create("Sibling", WS_CHILD, RECT{0, 0, 8, 8}, G_pControlWnd);
        sibling_.BringWindowToTop();
    }
    // Walks the windows from the top, and whichever of the two comes first decides. It says
    // something about an apply only if RaiseSibling ran just before; if neither window is found,
    // the answer is false.
    bool ImageAboveSibling(CWnd* image) {
        for (CWnd* w : guikit::ZOrder(G_pControlWnd)) {
            if (w == image) return true;
            if (w == &sibling_) return false;
        }
        return false;
    }
    // The panel left busy without its first ID picture; a refresh clears the one and restores the
    // other.
    void Stale() {
        Panel().m_PanelBusy = 1;
        Panel().m_IDRadio[0].SetIcon(nullptr);
    }
    // Both traces left by Stale must be gone, so a refresh that does just half of the work doesn't
    // count.
    bool Refreshed() {
        return Panel().m_PanelBusy == 0 && Panel().m_IDRadio[0].GetIcon() == LoadIcon(D_Option::kFirstIDIcon);
    }

    std::string savedIni_;
    CWnd sibling_;
};

struct TitleCase {
    const char* name;
    int commMode;
    int baudCode;
    int modeCode; // -1: any mode other than code 16
    int type;
    DWORD bios;
    const char* baudName; // nullptr: no baud part
};

class TitleStepTest : public ModuleLoadedApplyTest, public ::testing::WithParamInterface<TitleCase> {};

// Builds the expected title from its parts: prefix, mode name and then the ending that depends on
// the connection. The panel is made stale first, so the test also shows that the title step ends
// in a refresh.
TEST_P(TitleStepTest, TitleThenMenuAndPanelRefresh) {
    const TitleCase& c = GetParam();
    tmodule& m = Module(c.type, c.bios);
    G_CommMode = c.commMode;
    G_LinkBaudIndex[kLink] = c.baudCode;
    // Rows with -1 use mode index 1. Otherwise the index is searched by code, and a code that
    // isn't in the table gives the position past its end, which the assertion below is there to
    // stop.
    int index = 1;
    if (c.modeCode >= 0)
        index =
            static_cast<int>(std::find(std::begin(G_OutputModeCode), std::end(G_OutputModeCode), c.modeCode) -
                             std::begin(G_OutputModeCode));
    ASSERT_LT(index, kOutputModeCount);
    // Guards the -1 rows: if the mode at index 1 ever had code 16, nothing would be appended and
    // their expectations would be wrong.
    ASSERT_TRUE(c.modeCode == 16 || G_OutputModeCode[index] != 16);
    m.B_OutputMode[0] = index;
    std::string mode = ModeName();
    // Type 20 before 2008 drops the last six characters, so "1024x768 (60Hz)" would become
    // "1024x768 " with its blank kept. The name must have at least six characters, since the
    // subtraction is unsigned.
    if (c.type == 20 && c.bios < 0x20080101) mode.resize(mode.size() - 6);
    std::string expected = G_TitlePrefix + mode;
    // A null name and an empty one differ. Null gives a single blank, while the empty name of baud
    // code 12 still gives the "  - Baud: " part with nothing after it.
    if (c.modeCode != 16) expected += c.baudName == nullptr ? " " : std::string("  - Baud: ") + c.baudName;
    Stale();
    Panel().PresetTitleStep();
    EXPECT_EQ(Wnd().GetWindowText(), expected);
    EXPECT_TRUE(Refreshed());
}

// Modes 1 and 2 of the connection show no baud rate, 0 and 3 do. Codes 6 and 11 share one name.
// The two type-20 rows lie on either side of the date limit, 0x20071231 and 0x20080101.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleStepTest,
    ::testing::Values(TitleCase{"TypedIpEndsInABlank", 1, 6, -1, 17, 0x20150101, nullptr},
                      TitleCase{"BroadcastEndsInABlank", 2, 6, -1, 17, 0x20150101, nullptr},
                      TitleCase{"SerialCode6", 0, 6, -1, 17, 0x20150101, "9600 bps"},
                      TitleCase{"SerialCode0", 0, 0, -1, 17, 0x20150101, "14400 bps"},
                      TitleCase{"SerialCode1", 3, 1, -1, 17, 0x20150101, "300 bps"},
                      TitleCase{"SerialCode2", 0, 2, -1, 17, 0x20150101, "600 bps"},
                      TitleCase{"SerialCode3", 0, 3, -1, 17, 0x20150101, "1200 bps"},
                      TitleCase{"SerialCode4", 0, 4, -1, 17, 0x20150101, "2400 bps"},
                      TitleCase{"SerialCode5", 0, 5, -1, 17, 0x20150101, "4800 bps"},
                      TitleCase{"SerialCode7", 0, 7, -1, 17, 0x20150101, "19200 bps"},
                      TitleCase{"SerialCode8", 0, 8, -1, 17, 0x20150101, "38400 bps"},
                      TitleCase{"SerialCode9", 0, 9, -1, 17, 0x20150101, "57600 bps"},
                      TitleCase{"SerialCode10", 0, 10, -1, 17, 0x20150101, "115200 bps"},
                      TitleCase{"SerialCode11", 0, 11, -1, 17, 0x20150101, "9600 bps"},
                      TitleCase{"SerialCode12Empty", 0, 12, -1, 17, 0x20150101, ""},
                      TitleCase{"ModeCode16NothingAppended", 0, 6, 16, 17, 0x20150101, nullptr},
                      TitleCase{"Type20Before2008LosesSix", 1, 6, -1, 20, 0x20071231, nullptr},
                      TitleCase{"Type20From2008Keeps", 1, 6, -1, 20, 0x20080101, nullptr}),
    [](const ::testing::TestParamInfo<TitleCase>& p) { return std::string(p.param.name); });

// The [Label] keys as Python's configparser writes them, keys kept in their case.
void WriteLabelIni(const std::string& path, bool withFace) {
    // The script is passed inside double quotes, so its own strings use single quotes. The path
    // follows as plain shell text and must not contain blanks.
    const std::string face = withFace ? "c['Label']['lfFaceName']='Tahoma'; " : "";
    const std::string cmd = "/usr/bin/python3 -c \"import configparser,sys; c=configparser.ConfigParser(); "
                            "c.optionxform=str; c['Label']={}; " +
                            face +
                            "c['Label']['lfWeight']='700'; c['Label']['lfCharSet']='1'; "
                            "c['Label']['lfItalic']='1'; c['Label']['lfOutPrecision']='3'; "
                            "c['Label']['lfClipPrecision']='2'; c['Label']['lfQuality']='4'; "
                            "c['Label']['lfPitchAndFamily']='34'; c.write(open(sys.argv[1],'w'))\" " +
                            path;
    // A fatal assertion in a helper ends only the helper; the calling test goes on, now marked as
    // failed.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// The flag decides whether the ini counts at all. With flag 2 the weight, pitch and quality come
// from it even when it names no face, and then the face stays "Arial". With flag 1 or 0 those
// numbers stay 0, although the same file is there.
TEST_F(ModuleLoadedApplyTest, LabelFontFromTheIniOnlyWithAFaceNameAndAFlagAbove1) {
    struct Case {
        bool face;
        BYTE flag;
        const char* expectFace;
        LONG weight;
    };
    const Case cases[] = {
        {true, 2, "Tahoma", 700}, {false, 2, "Arial", 700}, {true, 1, "Arial", 0}, {true, 0, "Arial", 0}};
    for (const Case& c : cases) {
        tmodule& m = Module(15, 0x20060105);
        WriteLabelIni(G_InitialDataIni, c.face);
        G_PresetRUV8004.window[0][34] = c.flag;
        // The size index is the same in all four cases, so the height of 48 shows that it comes
        // from the table and not from the ini.
        G_PresetRUV8004.window[0][35] = 3;
        Panel().ApplyModuleLoadedPreset('M');
        const LOGFONT& lf = Panel().m_PresetLabelFont;
        EXPECT_STREQ(lf.lfFaceName, c.expectFace) << c.face << int(c.flag);
        EXPECT_EQ(lf.lfWeight, c.weight) << c.face << int(c.flag);
        // A weight other than 0 marks the cases that read the ini, so it also selects the expected
        // pitch and quality.
        EXPECT_EQ(lf.lfPitchAndFamily, c.weight ? 34 : 0) << c.face << int(c.flag);
        EXPECT_EQ(lf.lfQuality, c.weight ? 4 : 0) << c.face << int(c.flag);
        EXPECT_EQ(lf.lfHeight, 48) << "G_LabelFontHeight2[3]";
        EXPECT_EQ(m.B_Image[0][0].I_LabelSize, 3);
    }
}

// The panel's font and the window's font follow separate rules. Type 18 with size 6 takes the last
// table entry, 86, for the panel while its window gets 20. Family 15 with size 5 keeps a height of
// 0 for the panel.
TEST_F(ModuleLoadedApplyTest, LabelFontHeightsByTable) {
    struct Case {
        int type;
        BYTE size;
        LONG height;
        LONG windowHeight; // the image window's own height rule: older family-15 OSD and type 18
    };
    // Type 18: the five-entry table, a larger index taking its last; others the sixteen entries, 0 kept.
    const Case cases[] = {
        {15, 5, 0, 20}, {15, 11, 74, 20}, {15, 15, 36, 20}, {18, 2, 55, 46}, {18, 6, 86, 20}};
    for (const Case& c : cases) {
        Module(c.type, 0x20060105); // before the label size corrections of family 15
        // Both work areas get the size, so one loop serves both types whichever area each of them
        // reads.
        G_PresetRUV8004.window[0][35] = c.size;
        G_PresetOstrell.window[0][37] = c.size;
        auto* window = new W_ImageWnd(G_pControlWnd, kLink, kId, 0, 0);
        guikit::ProcessEvents();
        // A value that no case expects, so a window that the apply doesn't touch can't pass by
        // chance.
        window->m_LabelLogFont.lfHeight = -1;
        Panel().ApplyModuleLoadedPreset('M');
        EXPECT_EQ(Panel().m_PresetLabelFont.lfHeight, c.height) << c.type << " " << int(c.size);
        EXPECT_STREQ(Panel().m_PresetLabelFont.lfFaceName, "Arial");
        EXPECT_EQ(window->m_LabelLogFont.lfHeight, c.windowHeight) << c.type << " " << int(c.size);
        EXPECT_STREQ(window->m_LabelLogFont.lfFaceName, "Arial");
        // The table entry is cleared before the window is deleted, so nothing can reach the dead
        // window through it.
        G_pImageWnd[kLink][kId][0][0] = nullptr;
        delete window;
        guikit::ProcessEvents();
    }
}

// Halvard 4H: the module's own window parameters (x, y, width, height, two bytes) become the rates.
TEST_F(ModuleLoadedApplyTest, Halvard4HReadsTheWindowParametersBack) {
    tmodule& m = Module(17, 0x20150101);
    m.B_SubType = 0x40;
    m.B_ImageCount[0] = 2;
    // Each number takes two bytes with the high one first: 0x01E0 is 480, 0x0087 is 135, 0x03C0 is
    // 960 and 0x021C is 540. The last two bytes become the detected aspect.
    link.model->SetMemory(kId, 130, 0, 0, {0x01, 0xE0, 0x00, 0x87, 0x03, 0xC0, 0x02, 0x1C, 0xAB, 0xCD});
    // Image 1 has readable parameters too. If they were used by mistake, its right edge would come
    // to 16 + 32 = 48 instead of the preset's 64.
    link.model->SetMemory(kId, 130, 1, 0, {0x00, 0x10, 0x00, 0x10, 0x00, 0x20, 0x00, 0x20, 0x01, 0x02});
    G_PresetZOL8000.window[1][7] = 0x40; // a window the preset gives
    G_PresetZOL8000.window[1][9] = 0x40;
    // Only image 0 gets this state bit, and it alone makes the read-back replace an image's rates.
    m.B_Image[0][0].B_ImageState = 0x20;
    m.B_Image[0][0].I_DisplayValue = 3;
    m.B_Image[0][1].I_DisplayValue = 5;
    // Set to zero so that the 3 and 5 checked at the end must have been copied from the display
    // values by the apply.
    G_ZOLNet[kLink].m_InsideBytes[kId][0] = G_ZOLNet[kLink].m_InsideBytes[kId][1] = 0;
    auto* window = new W_ImageWnd(G_pControlWnd, kLink, kId, 0, 0);
    guikit::ProcessEvents();
    RaiseSibling();
    Panel().ApplyModuleLoadedPreset('M');
    EXPECT_EQ(window->m_DetectedAspectX, 0xAB);
    EXPECT_EQ(window->m_DetectedAspectY, 0xCD);
    EXPECT_TRUE(ImageAboveSibling(window)) << "the current image, 0";
    G_pImageWnd[kLink][kId][0][0] = nullptr;
    delete window;
    guikit::ProcessEvents();
    // Taken after the apply, which sets the output size from the mode. The check below keeps the
    // expected rates from being divided by zero.
    const tsize out = m.B_OutputSize[0];
    ASSERT_GT(out.width, 0);
    const timage& im = m.B_Image[0][0];
    EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, 480.0 / out.width);
    EXPECT_DOUBLE_EQ(im.I_CropGoalTopRate, 135.0 / out.height);
    // The module gives a width and the record keeps an edge, so the right edge is 480 + 960 = 1440
    // and the bottom 135 + 540 = 675, each over the output's size.
    EXPECT_DOUBLE_EQ(im.I_CropGoalRightRate, (480.0 + 960) / out.width);
    EXPECT_DOUBLE_EQ(im.I_CropGoalBottomRate, (135.0 + 540) / out.height);
    // Image 1 has no 0x20: its rates are the preset's.
    EXPECT_DOUBLE_EQ(m.B_Image[0][1].I_CropGoalRightRate, 64.0 / out.width);
    int reads = 0;
    for (const auto& f : link.emu->Frames())
        if (f.valid && f.data.size() >= 3 && f.data[2] == 130) ++reads;
    EXPECT_EQ(reads, 1) << "one read, for image 0";
    EXPECT_EQ(G_ZOLNet[kLink].m_InsideBytes[kId][0], 3);
    EXPECT_EQ(G_ZOLNet[kLink].m_InsideBytes[kId][1], 5);
}

// Each pass has a single reason not to read. The first date is too early though the output isn't
// in full screen; the second is late enough, but its header byte puts the output in full screen.
TEST_F(ModuleLoadedApplyTest, Halvard4HBeforeTheDateOrInFullScreenReadsNothing) {
    for (DWORD date : {0x20140212u, 0x20150101u}) {
        tmodule& m = Module(17, date);
        m.B_SubType = 0x41;
        G_PresetZOL8000.header[4] = date == 0x20150101u ? 1 : 0; // output in full screen
        m.B_Image[0][0].B_ImageState = 0x20;
        link.emu->ClearRecords();
        Panel().ApplyModuleLoadedPreset('M');
        int reads = 0;
        for (const auto& f : link.emu->Frames())
            if (f.valid && f.data.size() >= 3 && f.data[2] == 130) ++reads;
        EXPECT_EQ(reads, 0) << std::hex << date;
    }
}

// A full-screen image keeps the preset's rates in I_SavedRate, while its crop goal becomes the
// whole output, 0 to 1 on both axes. Image 1 isn't in full screen and takes its rates directly.
TEST_F(ModuleLoadedApplyTest, FormBGivesFullScreenImagesTheWholeOutput) {
    tmodule& m = Module(0x8D, 0x20150101);
    m.B_ImageCount[0] = 2;
    int* d = G_PresetZOL4.IDData;
    d[60 + 2] = 1;  // image 0 full screen
    d[60 + 21] = 4; // its window value
    const double rates[2][4] = {{0.1, 0.2, 0.6, 0.7}, {0.5, 0.5, 0.9, 0.9}};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i)
            G_PresetZOL4.ImageWndCropSideRate[20 * k + 4 + i] = rates[k][i];
    Stale();
    Panel().ApplyModuleLoadedPreset('B');
    const timage& full = m.B_Image[0][0];
    EXPECT_EQ(std::vector<double>(full.I_SavedRate, full.I_SavedRate + 4),
              std::vector<double>(rates[0], rates[0] + 4));
    EXPECT_EQ((std::vector<double>{full.I_CropGoalLeftRate, full.I_CropGoalTopRate, full.I_CropGoalRightRate,
                                   full.I_CropGoalBottomRate}),
              (std::vector<double>{0, 0, 1, 1}));
    EXPECT_DOUBLE_EQ(m.B_Image[0][1].I_CropGoalLeftRate, 0.5);
    EXPECT_EQ(G_ZOLNet[kLink].m_InsideBytes[kId][0], 4);
    EXPECT_TRUE(Refreshed());
}

TEST_F(ModuleLoadedApplyTest, FormTDecodesTheAudioPresetThenRenames) {
    Module(19, 0x20150101);
    // With this connection the title ends in one blank, so the expected text doesn't depend on a
    // baud rate.
    G_CommMode = 1;
    Stale();
    Panel().ApplyModuleLoadedPreset('T');
    EXPECT_EQ(Wnd().GetWindowText(), G_TitlePrefix + ModeName() + " ");
    EXPECT_TRUE(Refreshed());
}

// Windows of the module: the family-15 clock by its flags, the group's full screen and the model option
// bit; the sizing frame of the images; the raise of the current image.
TEST_F(ModuleLoadedApplyTest, FormMClockWindowFramesAndRaise) {
    struct Case {
        BYTE flags;
        BYTE groupFull;
        BYTE option;
        bool shown;
    };
    // Bit 1 of the flags shows the clock. A group in full screen hides it unless bit 2 is set too,
    // as in the fourth row, and option bit 0x20 hides it even without full screen.
    const Case cases[] = {
        {1, 0, 0, true}, {0, 0, 0, false}, {1, 1, 0, false}, {3, 1, 0, true}, {1, 0, 0x20, false}};
    tmodule& m = Module(15, 0x20060105);
    auto* clock = new W_ClockWnd(G_pControlWnd, kLink, kId, 0);
    G_pClockWnd[kLink][kId][0] = clock;
    auto* image = new W_ImageWnd(G_pControlWnd, kLink, kId, 0, 0);
    guikit::ProcessEvents();
    for (const Case& c : cases) {
        G_PresetRUV8004.header[38] = c.flags;
        G_GroupFullScreen[m.B_GroupIndex[0]] = c.groupFull;
        m.ModuleOptionBits() = c.option;
        // Set before each apply, so that every pass tests the same kind of clock whatever the last
        // one left in the record.
        m.B_ClockFont = 1;
        Panel().ApplyModuleLoadedPreset('M');
        EXPECT_EQ(clock->IsWindowVisible() != 0, c.shown)
            << int(c.flags) << int(c.groupFull) << int(c.option);
        EXPECT_EQ(clock->GetStyle() & WS_THICKFRAME, 0u) << "analog clock without bit 0x40";
        // The full-screen flag belongs to the group and not to the module, so it would still be in
        // force for the frame and raise checks below.
        G_GroupFullScreen[m.B_GroupIndex[0]] = 0;
    }
    m.B_ClockFont = 0;
    Panel().ApplyModuleLoadedPreset('M');
    EXPECT_NE(G_pClockWnd[kLink][kId][0]->GetStyle() & WS_THICKFRAME, 0u);

    // Product mode 2: an image that is not in full screen keeps the frame it was given; one in full
    // screen loses it again.
    G_ProductMode = 2;
    ASSERT_EQ(G_pImageWnd[kLink][kId][0][0], image);
    // Frame and full-screen flag are both set to the opposite of what is expected, so the apply
    // has to change each of them.
    image->ModifyStyle(WS_THICKFRAME, 0);
    image->m_IsFullScreen = 1;
    Panel().ApplyModuleLoadedPreset('M');
    EXPECT_NE(image->GetStyle() & WS_THICKFRAME, 0u);
    EXPECT_EQ(image->m_IsFullScreen, 0);
    G_PresetRUV8004.header[6] = 1;
    G_PresetRUV8004.header[7] = 0; // image 0 full screen
    Panel().ApplyModuleLoadedPreset('M');
    EXPECT_EQ(image->GetStyle() & WS_THICKFRAME, 0u);
    G_ProductMode = 0;

    // The current image is raised, except on the families of image pairs.
    RaiseSibling();
    // The sibling was raised just before, so the image can be on top again only through this
    // apply. Under style 0x88 the same steps must leave it below.
    Panel().ApplyModuleLoadedPreset('M');
    EXPECT_TRUE(ImageAboveSibling(image));
    m.I_Style = 0x88;
    RaiseSibling();
    Panel().ApplyModuleLoadedPreset('M');
    EXPECT_FALSE(ImageAboveSibling(image));
    G_pImageWnd[kLink][kId][0][0] = nullptr;
    delete image;
    delete clock;
    guikit::ProcessEvents();
}

// A read that fails, or an output without a size, keeps the preset's rates.
TEST_F(ModuleLoadedApplyTest, Halvard4HReadBackFailureKeepsTheRates) {
    tmodule& m = Module(17, 0x20150101);
    m.B_SubType = 0x40;
    // Gives image 0 a width of 64 in the preset, the value that must survive when the read-back
    // brings nothing.
    G_PresetZOL8000.window[0][7] = 0x40;
    G_PresetZOL8000.window[0][9] = 0x40;
    m.B_Image[0][0].B_ImageState = 0x20;
    // A silent module leaves the read without an answer. The answers are switched on again below,
    // so the second half fails to use them for another reason.
    link.emu->SetSilent(true);
    Panel().ApplyModuleLoadedPreset('M');
    link.emu->SetSilent(false);
    const timage& im = m.B_Image[0][0];
    EXPECT_DOUBLE_EQ(im.I_CropGoalRightRate, 64.0 / m.B_OutputSize[0].width);
    EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, 0.0);

    // The read can succeed now, but the output has no size to divide by, so the rates must be 0.
    // The reference taken above shows the record after this second apply too.
    link.model->SetMemory(kId, 130, 0, 0, {0x01, 0xE0, 0x00, 0x87, 0x03, 0xC0, 0x02, 0x1C, 0, 0});
    G_OutputModeSize[m.B_OutputMode[0]] = {0, 0};
    Panel().ApplyModuleLoadedPreset('M');
    // The size was changed in a table that all tests share, so it is put back as soon as the apply
    // is done.
    ResetOutputModeTables();
    EXPECT_EQ(m.B_OutputSize[0].width, 0);
    EXPECT_EQ(im.I_CropGoalLeftRate, 0.0);
    EXPECT_EQ(im.I_CropGoalRightRate, 0.0);
}

// The preset asks for mode index 5 both times. A record already in mode 5 keeps its canvas, one in
// mode 6 gets a new one, and both end in mode 5.
TEST_F(ModuleLoadedApplyTest, CanvasGeometryIsDerivedOnlyWhenTheModeChanged) {
    for (int recordMode : {5, 6}) {
        tmodule& m = Module(15, 0x20060105);
        G_PresetRUV8004.header[4] = static_cast<BYTE>(G_OutputModeCode[5]);
        m.B_OutputMode[0] = recordMode;
        // A rectangle that no real mode would give, so finding it unchanged means that nothing was
        // derived.
        m.B_CanvasRect[0] = RECT{1, 2, 3, 4};
        Panel().ApplyModuleLoadedPreset('M');
        const RECT r = m.B_CanvasRect[0];
        const bool kept = r.left == 1 && r.top == 2 && r.right == 3 && r.bottom == 4;
        EXPECT_EQ(kept, recordMode == 5) << recordMode;
        EXPECT_EQ(m.B_OutputMode[0], 5);
    }
}

} // namespace
} // namespace presets_test::module_loaded_apply_tests
