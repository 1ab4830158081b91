// Pattern, Flip Image and Line Lock over an emulated module, driven by clicks: what OK stores and
// sends, compared with the same library calls on the twin link, by module, sub-type and firmware.
#include <string>
#include <vector>

#include "adjust/module_input_options.h"
#include "adjustment_fixture.h"

namespace adjust_test::module_input_options_tests {
namespace {

// Runs small option dialogs modally over an emulated module and clicks their controls from a
// script. The module's record is filled first, because the dialog takes its opening state from it.
// RunOption drops whatever was sent while opening, then hands the live dialog to the script, which
// ends with OK or Cancel so that the modal run returns. The behaviour tests then look at two
// results: the fields left in the record, and the frames at the emulator, which ExpectFrames
// compares with library calls replayed on the twin. Line Lock adds a table of module kinds, since
// its command and its box-to-process mapping depend on them.
class InputOptions : public AdjustmentTest {
  protected:
    template <class Dialog> INT_PTR RunOption(const std::function<void(Dialog&)>& script) {
        Dialog dialog(canvas.get());
        return guikit::RunModal(dialog, [&](CDialog& d) {
            // Opening is given time to finish before the frames are cleared. Without this order a
            // late opening frame would be counted as one caused by the script.
            guikit::ProcessEvents(20);
            ClearFrames();
            script(static_cast<Dialog&>(d));
        });
    }
    // A button state can also be indeterminate, so the comparison with BST_CHECKED counts only a
    // full tick.
    static bool Checked(CDialog& d, UINT id) { return d.IsDlgButtonChecked(int(id)) == BST_CHECKED; }
};

// With "Enable" cleared the pattern stays as chosen and {0, pattern, DVI loop out} goes out.
TEST_F(InputOptions, PatternWithEnableClearedSendsOffAndKeepsThePattern) {
    tmodule& m = Module({17, 121});
    // Element 0 is the enable state, element 3 the pattern and element 4 the third payload byte.
    // Cross hatch is pattern 1, so the dialog must open with Enable and Cross hatch ticked.
    m.B_SwitchBytes[0] = 1, m.B_SwitchBytes[3] = 1, m.B_SwitchBytes[4] = 1;
    RunOption<D_Pattern>([&](D_Pattern& d) {
        EXPECT_TRUE(Checked(d, D_Pattern::IDC_ENABLE));
        EXPECT_TRUE(Checked(d, D_Pattern::IDC_CROSS_HATCH));
        guikit::Click(&d, D_Pattern::IDC_ENABLE);
        // Clearing Enable greys the pattern radios without clearing the choice; OK still reads it.
        EXPECT_FALSE(Enabled(d, D_Pattern::IDC_COLOR_BAR));
        EXPECT_FALSE(Enabled(d, D_Pattern::IDC_CROSS_HATCH));
        guikit::Click(&d, IDOK);
    });
    // Only the enable element goes from 1 to 0. The pattern element keeps its 1, so enabling again
    // later would find cross hatch still chosen.
    EXPECT_EQ(std::vector<int>({m.B_SwitchBytes[0], m.B_SwitchBytes[3]}), std::vector<int>({0, 1}));
    ExpectFrames([](CZOL_Net& n) {
        unsigned char payload[3] = {0, 1, 1};
        n.RUV_ANY(kID, 35, payload, 0);
    });
}

TEST_F(InputOptions, PatternEnabledSendsTheChosenPattern) {
    // Enable starts at 0 here, so the radios are greyed until the first click. The pattern starts
    // at 1 so that choosing colour bar is a visible change to 0.
    tmodule& m = Module({17, 122});
    m.B_SwitchBytes[3] = 1;
    RunOption<D_Pattern>([&](D_Pattern& d) {
        EXPECT_FALSE(Enabled(d, D_Pattern::IDC_COLOR_BAR));
        guikit::Click(&d, D_Pattern::IDC_ENABLE);
        EXPECT_TRUE(Enabled(d, D_Pattern::IDC_COLOR_BAR));
        guikit::Click(&d, D_Pattern::IDC_COLOR_BAR);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(std::vector<int>({m.B_SwitchBytes[0], m.B_SwitchBytes[3]}), std::vector<int>({1, 0}));
    ExpectFrames([](CZOL_Net& n) {
        // Enable 1, colour bar 0, and a third byte of 0 because element 4 was not set in this
        // test.
        unsigned char payload[3] = {1, 0, 0};
        n.RUV_ANY(kID, 35, payload, 0);
    });
}

TEST_F(InputOptions, PatternCancelChangesNothing) {
    tmodule& m = Module({17, 121});
    // Enable is toggled before Cancel, so a dialog that wrote to the record on each click, not on
    // OK, would fail here.
    RunOption<D_Pattern>([&](D_Pattern& d) {
        guikit::Click(&d, D_Pattern::IDC_ENABLE);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(m.B_SwitchBytes[0], 0);
    // The empty lambda replays nothing on the twin, so the expectation is that no frame was sent.
    ExpectFrames([](CZOL_Net&) {});
}

// Sub-type 0 offers computers 1 and 2 only: every box ticked gives bits 0, 1, 4 and 5.
TEST_F(InputOptions, FlipOfSubType0OffersTwoComputers) {
    tmodule& m = Module({17, 0});
    // Bits 0 to 3 are the horizontal flips of computers 1 to 4 and bits 4 to 7 the vertical ones.
    // Setting them all shows that bits of computers that are not offered are neither ticked nor
    // kept.
    m.B_Flip = 0xFF;
    RunOption<D_FlipImage>([&](D_FlipImage& d) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Enabled(d, D_FlipImage::IDC_FIRST_HORIZONTAL + i), i < 2) << i;
            EXPECT_EQ(Enabled(d, D_FlipImage::IDC_FIRST_VERTICAL + i), i < 2) << i;
            EXPECT_EQ(Checked(d, D_FlipImage::IDC_FIRST_HORIZONTAL + i), i < 2) << i;
        }
        guikit::Click(&d, D_FlipImage::IDC_FIRST_VERTICAL + 1); // computer 2 vertical off
        guikit::Click(&d, IDOK);
    });
    // The four offered boxes start as 0x33. Clearing computer 2 vertical removes bit 5 (0x20) and
    // leaves 0x13; bits 2, 3, 6 and 7 of the initial 0xFF are gone because their boxes are
    // disabled.
    EXPECT_EQ(m.B_Flip, 0x13);
    ExpectFrames([](CZOL_Net& n) {
        unsigned char flip = 0x13;
        n.RUV_ANY(kID, 45, &flip, 0);
    });
}

TEST_F(InputOptions, FlipOfOtherSubTypesOffersFourComputers) {
    tmodule& m = Module({17, 1});
    // 0x81 is bit 0, computer 1 horizontal, and bit 7, computer 4 vertical. These are the two ends
    // of the byte, so both halves of the mapping are checked.
    m.B_Flip = 0x81;
    RunOption<D_FlipImage>([&](D_FlipImage& d) {
        EXPECT_TRUE(Checked(d, D_FlipImage::IDC_FIRST_HORIZONTAL));
        EXPECT_TRUE(Checked(d, D_FlipImage::IDC_FIRST_VERTICAL + 3));
        guikit::Click(&d, D_FlipImage::IDC_FIRST_HORIZONTAL + 2);
        guikit::Click(&d, IDOK);
    });
    // Ticking computer 3 horizontal adds bit 2: 0x81 + 0x04 = 0x85. The two bits already set
    // survive.
    EXPECT_EQ(m.B_Flip, 0x85);
    ExpectFrames([](CZOL_Net& n) {
        unsigned char flip = 0x85;
        n.RUV_ANY(kID, 45, &flip, 0);
    });
}

// One row of the Line Lock table: the state before opening, the clicks, and what must be sent and
// stored. Rows are filled by position, so a new field belongs at the end with a default, or every
// row has to change. Rows that leave out the caption expect "Process 1".
struct LineLockCase {
    const char* name;
    ModuleKind kind;
    std::vector<int> lockedBefore;         // images whose line lock is on at opening
    std::vector<bool> shownTicks;          // the four boxes at opening
    std::vector<bool> enabled;             // the four boxes' enabled state
    // A click toggles, so an index whose box opens ticked means switching that lock off.
    std::vector<int> clicks;               // boxes (0-3) clicked
    std::vector<std::pair<int, int>> sent; // type 22 {process, state}, in order
    bool decoder = false;                  // the decoder register writes instead, all four processes
    std::vector<int> lockedAfter;          // images whose line lock is on after OK
    std::string firstCaption = "Process 1";
};

class LineLock : public InputOptions, public ::testing::WithParamInterface<LineLockCase> {};

// Carries one table row through the dialog. Ticks, enabled state and caption are checked before
// any click; the record and the frames are checked after OK has closed the dialog.
TEST_P(LineLock, ShowsStoresAndSendsByModule) {
    const LineLockCase& c = GetParam();
    tmodule& m = Module(c.kind);
    for (int i : c.lockedBefore)
        m.B_Image[0][i].I_CropKey.LineLock() = 1;
    // Holds the ticks as they stand just before OK. The dialog object no longer exists when the
    // expected frames are built, so the states have to be carried out of the script.
    std::vector<bool> boxes(4);
    RunOption<D_LineLock>([&](D_LineLock& d) {
        EXPECT_EQ(d.GetDlgItemText(D_LineLock::IDC_FIRST_PROCESS), c.firstCaption);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Checked(d, D_LineLock::IDC_FIRST_PROCESS + k), bool(c.shownTicks[k])) << k;
            EXPECT_EQ(Enabled(d, D_LineLock::IDC_FIRST_PROCESS + k), bool(c.enabled[k])) << k;
        }
        for (int k : c.clicks)
            guikit::Click(&d, D_LineLock::IDC_FIRST_PROCESS + k);
        for (int k = 0; k < 4; ++k)
            boxes[k] = Checked(d, D_LineLock::IDC_FIRST_PROCESS + k);
        guikit::Click(&d, IDOK);
    });
    // A row expects either decoder writes or type 22 frames. Decoder rows write all four
    // processes, 0xA8 for a ticked box and 0xB0 for a clear one, whether or not the box was
    // clicked. A row with neither replays nothing and so demands silence.
    ExpectFrames([&](CZOL_Net& n) {
        if (c.decoder)
            for (int p = 0; p < 4; ++p)
                n.Adj_7114(kID, p, 8, boxes[p] ? 0xA8 : 0xB0, 0);
        // The listed order is the order of sending, and unticked processes are listed too, with
        // state 0.
        for (const auto& [process, state] : c.sent) {
            unsigned char payload[2] = {static_cast<unsigned char>(process),
                                        static_cast<unsigned char>(state)};
            n.RUV_ANY(kID, 22, payload, 0);
        }
    });
    // Every image of the output is scanned, not just the four that have boxes, so a lock stored on
    // the wrong image is caught. The indexes come out in rising order, as the table must list
    // them.
    std::vector<int> locked;
    for (int i = 0; i < kImagesPerOutput; ++i)
        if (m.B_Image[0][i].I_CropKey.LineLock() == 1) locked.push_back(i);
    EXPECT_EQ(locked, c.lockedAfter);
}

// Four entries each, one per box.
const std::vector<bool> kNone(4, false), kAll(4, true);

// The first two rows differ by one day in the firmware date, 0x20080123 against 0x20080124, which
// moves the command from the decoder to type 22. In the decoder row the lock of image 2 is not
// shown as a tick, and the record still holds just image 2 after OK. For type 17 sub-type 5, box k
// stands for process 2k + 1: locks on 3 and 7 tick boxes 1 and 3, and clicking box 0 adds process
// 1, giving states 1, 1, 0, 1 for 1, 3, 5, 7. Sub-type 2 uses the first two of these.
INSTANTIATE_TEST_SUITE_P(Modules, LineLock,
                         ::testing::Values(LineLockCase{"Family15BeforeJanuary2008WritesTheDecoder",
                                                        {15, 0, 0, 0x20080123},
                                                        {2},
                                                        kNone,
                                                        kAll,
                                                        {0, 2},
                                                        {},
                                                        true,
                                                        {2}},
                                           LineLockCase{"Family15FromJanuary2008SendsEachProcess",
                                                        {15, 0, 0, 0x20080124},
                                                        {1},
                                                        {false, true, false, false},
                                                        kAll,
                                                        {0},
                                                        {{0, 1}, {1, 1}, {2, 0}, {3, 0}},
                                                        false,
                                                        {0, 1}},
                                           LineLockCase{"OstrellFromMay2008SendsEachProcess",
                                                        {18, 0, 0, 0x20080501, 5},
                                                        {3},
                                                        {false, false, false, true},
                                                        kAll,
                                                        {3},
                                                        {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
                                                        false,
                                                        {}},
                                           LineLockCase{"ZOL8000SubType5UsesProcesses1357",
                                                        {17, 5, 0, 0x20090101, 8},
                                                        {3, 7},
                                                        {false, true, false, true},
                                                        kAll,
                                                        {0},
                                                        {{1, 1}, {3, 1}, {5, 0}, {7, 1}},
                                                        false,
                                                        {1, 3, 7},
                                                        "Video 1"},
                                           LineLockCase{"ZOL8000SubType2HasTwoVideos",
                                                        {17, 2, 0, 0x20090101, 4},
                                                        {1},
                                                        {true, false, false, false},
                                                        {true, true, false, false},
                                                        {1},
                                                        {{1, 1}, {3, 1}},
                                                        false,
                                                        {1, 3},
                                                        "Video 1"},
                                           LineLockCase{"ZOL8000OtherSubTypeSendsNothing",
                                                        {17, 1, 0, 0x20090101},
                                                        {1},
                                                        kNone,
                                                        kAll,
                                                        {0},
                                                        {},
                                                        false,
                                                        {1},
                                                        "Video 1"},
                                           LineLockCase{"ZOL8000BeforeTheRulesSendsNothing",
                                                        {17, 5, 0, 0x20080123},
                                                        {1},
                                                        kNone,
                                                        kAll,
                                                        {0, 1},
                                                        {},
                                                        false,
                                                        {1}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Product mode 1: two boxes in a dialog 160 pixels narrower, OK and Cancel moved left.
TEST_F(InputOptions, LineLockOfProductMode1HasTwoBoxes) {
    Module({15, 0, 0, 0x20080124});
    // Opens the dialog in the given mode and returns nine numbers: the dialog's width, left and
    // width of OK, left and width of Cancel, then the visibility of the four boxes. The checks
    // below index into this order.
    const auto measure = [&](int mode) {
        // Set before RunOption, because the dialog is built and laid out inside it.
        G_ProductMode = mode;
        std::vector<int> out;
        RunOption<D_LineLock>([&](D_LineLock& d) {
            RECT r{};
            d.GetWindowRect(&r);
            out.push_back(r.right - r.left);
            for (UINT id : {UINT(IDOK), UINT(IDCANCEL)}) {
                RECT b{};
                d.GetDlgItem(int(id))->GetWindowRect(&b);
                // Converted to client coordinates so that the two runs compare even if the dialogs
                // open at different places on the screen.
                d.ScreenToClient(&b);
                out.push_back(b.left);
                out.push_back(b.right - b.left);
            }
            for (int k = 0; k < 4; ++k)
                out.push_back(d.GetDlgItem(D_LineLock::IDC_FIRST_PROCESS + k)->IsWindowVisible());
            if (mode == 1) {
                EXPECT_FALSE(guikit::SaveScreenshot(&d, "line_lock_product_mode1").empty());
            }
            guikit::Click(&d, IDCANCEL);
        });
        // The mode is a global, so it is put back to keep it from reaching whatever runs next.
        G_ProductMode = 0;
        return out;
    };
    const std::vector<int> full = measure(0), narrow = measure(1);
    // Guards the indexing below: 1 width + 2 buttons with 2 numbers each + 4 visibilities = 9.
    ASSERT_EQ(full.size(), 9u);
    ASSERT_EQ(narrow.size(), 9u);
    EXPECT_EQ(full[0] - narrow[0], 160);
    // OK moves left by 60 and Cancel by 100, so the gap between them shrinks by 40 while both keep
    // their widths.
    EXPECT_EQ(full[1] - narrow[1], 60);
    EXPECT_EQ(full[2], narrow[2]);
    EXPECT_EQ(full[3] - narrow[3], 100);
    EXPECT_EQ(full[4], narrow[4]);
    EXPECT_EQ(std::vector<int>(full.begin() + 5, full.end()), std::vector<int>({1, 1, 1, 1}));
    EXPECT_EQ(std::vector<int>(narrow.begin() + 5, narrow.end()), std::vector<int>({1, 1, 0, 0}));
    // Left plus width is Cancel's right edge in the client area, held against the width of the
    // whole window.
    EXPECT_LE(narrow[3] + narrow[4], narrow[0]) << "Cancel stays inside";
}

// Saves one picture per dialog; the check is that SaveScreenshot returns a non-empty result. Every
// script cancels, so the one record serves all three dialogs unchanged.
TEST_F(InputOptions, ScreenshotsOfTheDialogs) {
    tmodule& m = Module({17, 1, 0, 0x20090101});
    m.B_SwitchBytes[0] = 1;
    // 0x21 is bits 0 and 5, computer 1 horizontal and computer 2 vertical, so the picture shows a
    // tick in both groups.
    m.B_Flip = 0x21;
    RunOption<D_Pattern>([&](D_Pattern& d) {
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "pattern").empty());
        guikit::Click(&d, IDCANCEL);
    });
    RunOption<D_FlipImage>([&](D_FlipImage& d) {
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "flip_image").empty());
        guikit::Click(&d, IDCANCEL);
    });
    RunOption<D_LineLock>([&](D_LineLock& d) {
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "line_lock").empty());
        guikit::Click(&d, IDCANCEL);
    });
}

} // namespace
} // namespace adjust_test::module_input_options_tests
