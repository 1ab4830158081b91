// The Option panel's "Latest" save of a module output at the emulated module, and whether a named preset
// can be loaded from the module's own flash.
#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_file_reader.h"
#include "moduledb/tables/module_panel_fields.h"
#include "presets_fixture.h"

namespace presets_test::save_latest_preset_tests {
namespace {

using SaveLatestPreset = PresetsTest;

// Edges of a crop goal as fractions of the output size, in the order the brace initialisers below
// rely on: left, top, right, bottom. On a 1920 x 1080 output a right edge of 2.0 / 1920 lies two
// pixels in.
struct Rates {
    double left, top, right, bottom;
};

// Compares edge by edge with EXPECT, not ASSERT, so one wrong edge does not hide the other three;
// `what` tells which image failed.
void ExpectGoal(const timage& im, Rates r, const std::string& what) {
    EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, r.left) << what;
    EXPECT_DOUBLE_EQ(im.I_CropGoalTopRate, r.top) << what;
    EXPECT_DOUBLE_EQ(im.I_CropGoalRightRate, r.right) << what;
    EXPECT_DOUBLE_EQ(im.I_CropGoalBottomRate, r.bottom) << what;
}

// The module has two outputs and output 1 is saved, but B_TEQInNSid[1] is 0, so the group is
// looked up at index 0. Its value 4 is zero-based and the file suffix is one-based, hence GP5.
// Index 1 holds a different group, so using the output number directly would give GP2 and fail.
TEST_F(SaveLatestPreset, TEQOutputIsSavedUnderTheGroupOfTheSubIdItAnswersOn) {
    tmodule& m = Module(19, 0x20070101, 2);
    m.B_GroupIndex[0] = 4;
    m.B_GroupIndex[1] = 1;
    m.B_TEQInNSid[1] = 0;
    MeterWindow(0);
    EXPECT_TRUE(Panel().SaveLatestPreset(kId, 1, 1));
    EXPECT_EQ(FileOps(*link.emu), (std::vector<std::string>{"8 Latest.GP5"}));
    EXPECT_TRUE(std::filesystem::exists(Mirror(1) + "Latest.GP5"));
    EXPECT_EQ(Panel().m_bSavingLatest, 0);
}

// An RUV-8004 output dated 0x20070101 with a shown bitmap clock (state 3), a bitmap label on image 0.
class RUV8004Latest : public PresetsTest {
  protected:
    tmodule& Ruv() {
        tmodule& m = Module(15 | 0x80, 0x20070101, 1, 2);
        m.B_ImageCount[0] = 2;
        m.B_Image[0][0].I_Flags = 0x41;
        m.B_Image[0][1].I_Flags = 0x01;
        m.B_Clock[0].ClockFlags = 3;
        return m;
    }
};

// The clock state goes 3, 2, 3: lowered before the file is written, still 2 while the file is
// loaded back, and 3 again on return. The hook samples the middle value, which cannot be seen once
// the call has ended.
TEST_F(RUV8004Latest, ShownBitmapClockIsSavedHiddenAndSentAgain) {
    tmodule& m = Ruv();
    // Starts at a value the flag does not take, so a load that never happens fails the check below
    // instead of passing by chance.
    int savingDuringLoad = -1;
    DWORD clockDuringLoad = 0;
    loads_.onLoad = [&] {
        savingDuringLoad = Panel().m_bSavingLatest;
        clockDuringLoad = m.B_Clock[0].ClockFlags;
    };
    EXPECT_TRUE(Panel().SaveLatestPreset(kId, 0, 2));
    EXPECT_EQ(savingDuringLoad, 1) << "set while the saved file is loaded back";
    EXPECT_EQ(clockDuringLoad, 2u);
    EXPECT_EQ(Panel().m_bSavingLatest, 0);
    EXPECT_EQ(m.B_Clock[0].ClockFlags, 3u);

    // Read from the emulated module's flash, because the record in memory is already back at 3 and
    // no longer shows what was stored.
    const auto onModule = link.store->File(kId, "Latest");
    ASSERT_TRUE(onModule.has_value());
    auto f = preset_file_reader::Read(*onModule, "ruv8004");
    EXPECT_EQ(f["crc"], "ok");
    // The trailing space is part of the match: without it a value such as 20 would pass as 2.
    EXPECT_NE(f["clock"].find(" flags 2 "), std::string::npos) << f["clock"];

    // The bitmap labels of image 0 and of the clock are uploaded again.
    EXPECT_EQ(link.store->BmpLabels().size(), 2u);
    // Mode 1 sends nothing again.
    link.store->ClearBmpLabels();
    // The earlier save left the clock at 3, so this one starts from the same state and differs in
    // the mode alone.
    EXPECT_TRUE(Panel().SaveLatestPreset(kId, 0, 1));
    EXPECT_TRUE(link.store->BmpLabels().empty());
}

TEST_F(RUV8004Latest, FailedWriteLeavesTheClockHiddenAndSendsNothing) {
    tmodule& m = Ruv();
    link.store->RefuseWriteData(2);
    EXPECT_FALSE(Panel().SaveLatestPreset(kId, 0, 2));
    EXPECT_EQ(Panel().m_bSavingLatest, 0);
    // The clock is hidden ahead of the write and put back after a successful one, so a refused
    // write leaves 2, not the 3 it started with.
    EXPECT_EQ(m.B_Clock[0].ClockFlags, 2u);
    EXPECT_TRUE(loads_.loads.empty());
}

// Runs the same save with and without full screen and compares the frames sent. Windows are placed
// in the first case but not in the second, so a command caused by placing would make the two lists
// differ.
TEST_F(RUV8004Latest, OpenWindowsArePlacedOnTheCanvasWithoutACommand) {
    std::vector<std::vector<std::string>> frames; // per case: group and first data byte of each frame
    for (int fullScreen : {0, 1}) {
        SCOPED_TRACE(fullScreen);
        tmodule& m = Ruv();
        // Overrides the state 3 set by Ruv(), keeping the hiding and restoring of the clock out of
        // this comparison.
        m.B_Clock[0].ClockFlags = 0;
        m.B_FullScreen[0] = fullScreen;
        m.B_CanvasRect[0] = RECT{100, 100, 900, 600};
        std::vector<W_ImageWnd*> windows;
        std::vector<RECT> before;
        for (int j = 0; j < 2; ++j) {
            timage& im = m.B_Image[0][j];
            im.I_IsOpen = 1;
            im.I_CropGoalLeftRate = 0.1 + 0.4 * j;
            im.I_CropGoalTopRate = 0.1;
            im.I_CropGoalRightRate = 0.4 + 0.4 * j;
            im.I_CropGoalBottomRate = 0.6;
            windows.push_back(new W_ImageWnd(G_pControlWnd, kLink, kId, 0, j));
            // A start position unrelated to the record. The canvas is 800 x 500 at (100, 100), so
            // image 0 with rates 0.1 to 0.4 across belongs at x 180 to 420, and a placed window
            // cannot keep this rectangle.
            windows.back()->MoveWindow(300, 300, 64, 64);
            guikit::ProcessEvents();
            RECT r;
            windows.back()->GetWindowRect(&r);
            before.push_back(r);
        }
        // Drops the frames caused by creating and moving the windows, leaving those of the save.
        link.emu->ClearRecords();
        EXPECT_TRUE(Panel().SaveLatestPreset(kId, 0, 1));
        frames.emplace_back();
        for (const auto& f : link.emu->Frames()) {
            // Reads of the module's parameters (0x83 'R') ask, they command nothing.
            const bool read = f.data.size() > 1 && f.data[0] == 0x83 && f.data[1] == 0x52;
            if (f.valid && !f.rawData && !read)
                frames.back().push_back(std::to_string(f.group) + " " +
                                        std::to_string(f.data.empty() ? -1 : f.data[0]));
        }
        // The last window made brought the stored full screen back, so that output is not placed.
        EXPECT_EQ(m.B_FullScreen[0], fullScreen);
        for (size_t j = 0; j < windows.size(); ++j) {
            W_ImageWnd* w = windows[j];
            RECT r;
            w->GetWindowRect(&r);
            if (fullScreen == 0) {
                EXPECT_NE(std::memcmp(&r, &before[j], sizeof r), 0) << "placed from its record";
            }
            EXPECT_EQ(w->m_CanvasOnly, 0);
            // The slot is emptied before the delete so the global table holds no dangling pointer;
            // the next round uses the same slots.
            G_pImageWnd[kLink][kId][0][w->m_Image] = nullptr;
            delete w;
        }
        guikit::ProcessEvents();
    }
    EXPECT_EQ(frames[0], frames[1]) << "placing the windows sent nothing";
}

// The default layout is expected for type 18 with sub-type bit 7 clear, and for type 15 | 0x80
// with option bit 0x40, a date of 0x20070628 or later and no full screen. Each negative case
// breaks one of these conditions.
TEST_F(SaveLatestPreset, ModuleWindowsAreShownFirstWhereTheRecordsMustAgree) {
    struct Case {
        const char* what;
        int type, subType;
        DWORD date;
        BYTE optionBits;
        int fullScreen;
        bool shown;
    };
    for (const Case& c : {Case{"Ostrell", 18, 0x00, 0x20120101, 0, 0, true},
                          Case{"Ostrell with sub-type bit 7", 18, 0x80, 0x20120101, 0, 0, false},
                          Case{"RUV-8004 4_Q/QL from 0x20070628", 15 | 0x80, 0, 0x20070628, 0x40, 0, true},
                          Case{"RUV-8004 4_Q/QL before", 15 | 0x80, 0, 0x20070627, 0x40, 0, false},
                          Case{"RUV-8004 4_Q/QL in full screen", 15 | 0x80, 0, 0x20070628, 0x40, 1, false},
                          Case{"RUV-8004", 15 | 0x80, 0, 0x20070628, 0x00, 0, false}}) {
        SCOPED_TRACE(c.what);
        tmodule& m = Module(c.type, c.date, 1, 3);
        m.B_SubType = static_cast<BYTE>(c.subType);
        m.ModuleOptionBits() = c.optionBits;
        m.B_FullScreen[0] = c.fullScreen;
        // Images 0 and 2 open apart from the quarters, image 1 closed.
        m.B_ImageCount[0] = 3;
        for (int i = 0; i < 3; ++i) {
            timage& im = m.B_Image[0][i];
            im.I_IsOpen = i != 1;
            im.I_CropGoalLeftRate = im.I_CropGoalTopRate = 0.2;
            im.I_CropGoalRightRate = im.I_CropGoalBottomRate = 0.3;
        }
        // An index beyond the three images: 5 afterwards means no layout ran, 2 means it did.
        G_ModulePanelFields[kLink][kId].I_LastPlacedImage = 5;
        EXPECT_TRUE(Panel().SaveLatestPreset(kId, 0, 1));
        // Shown: the module's default layout, the open images in quarters in their order, the closed
        // one parked at (0, 0, 2 / W, 1 / H), image 2 the last placed.
        const Rates stays{0.2, 0.2, 0.3, 0.3};
        // Quarters are dealt to open images only. Image 0 gets the top left, and image 2, the
        // second open one, the top right; closed image 1 uses up no quarter.
        ExpectGoal(m.B_Image[0][0], c.shown ? Rates{0, 0, 0.5, 0.5} : stays, "image 0");
        ExpectGoal(m.B_Image[0][1], c.shown ? Rates{0, 0, 2.0 / 1920, 1.0 / 1080} : stays, "image 1");
        ExpectGoal(m.B_Image[0][2], c.shown ? Rates{0.5, 0, 1, 0.5} : stays, "image 2");
        EXPECT_EQ(G_ModulePanelFields[kLink][kId].I_LastPlacedImage, c.shown ? 2 : 5);
    }
}

using IsModulePresetFile = PresetsTest;

// "Latest" is accepted on an empty list for types 19 and 18, while types 17 and 13 need some
// entry, whatever its name. Other names must match an entry exactly, case included, and state 2
// (new on the PC) is refused while 0 and 3 are accepted.
TEST_F(IsModulePresetFile, ListStateTypeAndName) {
    struct Case {
        const char* what;
        int type;
        std::vector<std::pair<std::string, int>> list;
        const char* name;
        int expected;
    };
    const Case cases[] = {
        {"empty list, TEQ Latest", 19, {}, "Latest", 1},
        {"empty list, Ostrell Latest", 18, {}, "Latest", 1},
        {"empty list, ZOL-8000 Latest", 17, {}, "Latest", 0},
        {"empty list, RUV Latest", 13, {}, "Latest", 0},
        {"listed, ZOL-8000 Latest", 17, {{"P", 2}}, "Latest", 1},
        {"listed, RUV Latest", 13, {{"P", 0}}, "Latest", 1},
        {"on the module", 17, {{"Q", 2}, {"P", 0}}, "P", 1},
        {"replaced on the PC", 17, {{"P", 3}}, "P", 1},
        {"new on the PC", 17, {{"P", 2}}, "P", 0},
        {"case differs", 17, {{"P", 0}}, "p", 0},
        {"not listed", 17, {{"P", 0}}, "Q", 0},
        {"TEQ group file of the sub-ID it answers on", 19, {}, "Latest.GP4", 1},
        {"TEQ other group file", 19, {}, "Latest.GP2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmodule& m = Module(c.type, 0x20120101, 2);
        // Output 1 answers on sub-ID 0, whose zero-based group 3 makes "Latest.GP4" the one group
        // file accepted.
        m.B_GroupIndex[0] = 3;
        m.B_TEQInNSid[1] = 0;
        List(1, c.list);
        EXPECT_EQ(Panel().IsModulePresetFile(kId, 1, c.name), c.expected);
    }
}

} // namespace
} // namespace presets_test::save_latest_preset_tests
