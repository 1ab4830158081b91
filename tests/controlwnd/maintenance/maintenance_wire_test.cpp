// The maintenance commands on the wire: frame memory, cascade auto scan, signal type texts, the
// "Latest" reload, Update BIOS, backup and restore, and the two reconnects.
#include <QDir>

#include <cstdio>
#include <filesystem>

#include "common/emulator_link.h"
#include "common/serial_line.h"
#include "common/temp_dir.h"
#include "controlwnd/latest_copy.h"
#include "controlwnd/signal_type_text.h"
#include "firmware/update_bios.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/preset/preset_file_image.h"
#include "moduledb/tables/module_panel_fields.h"
#include "moduledb/tables/module_sys.h"
#include "output_mode_fixture.h"
#include "platform/profile_ini.h"
#include "presets/check_module_info.h"
#include "startup/detection_state.h"
#include "startup/set_ip_address.h"
#include "startup/startup_state.h"
#include "zolemu/flash_store.h"
#include "zolemu/serial_module.h"
#include "zolemu/status_answers.h"

namespace controlwnd_test::maintenance_wire_tests {
namespace {

// Menu command numbers as the main window receives them; the tests send these instead of calling
// the handlers, so the command routing is exercised as well.
constexpr UINT kFrameStore = 32925, kBypassIn = 32926, kBypassOut = 32941, kAutoScanOn = 32939,
               kAutoScanOff = 32940, kSignalType = 32948, kResetLatest = 32875, kUpdateBIOS = 32874,
               kBackup = 33033, kRestore = 33034, kReconnectNetwork = 32871, kReconnectCOM = 32949,
               kIPAddress = 32950;

// "ID sub-ID" of every file listing a board was asked to start (file operation 4).
std::vector<std::string> ListingsStarted(zolemu::Recorder& e) {
    // Picks the listings out of everything the board received, in order of arrival. The tests
    // compare the whole list, so a listing that is missing, doubled or out of order fails.
    std::vector<std::string> out;
    for (const auto& f : e.Frames()) {
        if (!f.valid || f.rawData || f.group != 0x0F || f.data.size() < 5 || f.data[0] != 0x10 ||
            f.data[1] != 4)
            continue;
        // The third byte gives the length of the name. It is limited to the bytes behind the five
        // leading ones, so a frame with a length that is too large cannot lead to a read past its
        // end.
        const size_t name = std::min<size_t>(f.data[2], f.data.size() - 5);
        // The sub-ID is present only when exactly one byte follows the name: with a name of 6, a
        // frame of 12 bytes has it at index 11, and one of 11 bytes counts as sub-ID 0.
        const int sid = f.data.size() == 5 + name + 1 ? f.data[5 + name] : 0;
        out.push_back(std::to_string(f.id) + " " + std::to_string(sid));
    }
    return out;
}

// Adds to the output mode fixture a type-18 module with a scripted board. The emulator records
// what the window sends, and the twin link makes the same library calls so that the bytes to
// expect need not be written out by hand.
class Maintenance : public OutputModeWire {
  protected:
    // A type-18 module whose board answers the probes with its sub-type after `probesBefore` misses.
    W_ControlWnd& MakeType18(DWORD bios, int probesBefore, uint8_t subType = 5) {
        tmodule& m = Module(0, 18, 2);
        m.B_SubType = subType;
        // Both links get the same firmware date, so that library calls which depend on it produce
        // the same frames on the twin.
        G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = bios;
        W_ControlWnd& w = MakeQuiet();
        zolemu::ModuleSetup s;
        s.style = 18;
        s.boardState = subType;
        s.probesBeforeState = probesBefore;
        // Until the misses are used up the board reports a different sub-type, 6 for the default
        // of 5, so a probe is answered but does not match what the module expects.
        s.earlyBoardState = static_cast<uint8_t>(subType + 1);
        model.SetModule(0, s);
        return w;
    }
};

// From the firmware date 0x20081022 on, the two commands work through bit 6 of the output timing
// byte and wait for the board, where the day before still uses the frame memory command.
TEST_F(Maintenance, FrameStoreAndBypassInOfANewType18WaitAndSetBit6) {
    W_ControlWnd& w = MakeType18(0x20081022, 2);
    tmodule& m = G_Module[kLink][0];
    // 0x41 is bit 6 (0x40) together with 0x01. Frame store must clear bit 6 and leave 0x01, and
    // bypass in must set it again, so the other bits have to survive both commands.
    m.B_OutputTiming[0] = 0x41;
    // Takes the place of the real clock: the waits are recorded, and the test can check their
    // lengths without spending the time.
    FakeClock fake;
    Command(w, kFrameStore);
    EXPECT_EQ(m.B_OutputTiming[0], 0x01);
    BYTE cleared = 0x01;
    // The twin sends the byte the module should now hold, and the count says that the same frame
    // reached the board exactly once.
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_ANY(0, 1, &cleared, 0); }), 1);
    // Two misses before the first wait ends, two answers for the second.
    EXPECT_EQ(model.BoardStateQueries(0), 5);
    EXPECT_EQ(fake.Sleeps(), (std::vector<DWORD>{500, 500}));
    EXPECT_TRUE(PanelRefreshed());

    Command(w, kBypassIn);
    EXPECT_EQ(m.B_OutputTiming[0], 0x41);
}

TEST_F(Maintenance, RefusedBypassReportsAndPutsTheOldByteBack) {
    W_ControlWnd& w = MakeType18(0x20081022, 0);
    tmodule& m = G_Module[kLink][0];
    m.B_OutputTiming[0] = 0x01;
    // Answers the 0x82 command with an acknowledge of 0, which the program must take as a refusal,
    // and passes all other frames to the model so that the rest of the traffic behaves normally.
    emu.SetHandler([&](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        if (f.group == 0x0F && !f.data.empty() && f.data[0] == 0x82)
            return zolemu::ReplyOf(zolemu::AckBytes(0));
        return model.Answer(f);
    });
    guikit::DialogAnswers answers;
    FakeClock fake;
    Command(w, kBypassIn);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Set Bypass Failure!!");
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    // Only the icon bits are tested, so other flags of the message box may change without breaking
    // this.
    EXPECT_EQ(answers.Asked()[0].flags & MB_ICONHAND, UINT(MB_ICONHAND));
    // Success would have left 0x41 here. The old value shows that the module data agrees with what
    // the board really uses after a refusal.
    EXPECT_EQ(m.B_OutputTiming[0], 0x01);
}

TEST_F(Maintenance, AtTheFirmwareDateItselfFrameMemoryTakesTheOlderWay) {
    // Firmware of 0x20081021 is the last date that takes the older way: one command with 1 for
    // bypass in, 2 for bypass out and 0 for frame store. No board state is asked for.
    W_ControlWnd& w = MakeType18(0x20081021, 0);
    tmodule& m = G_Module[kLink][0];
    Command(w, kBypassIn);
    Command(w, kBypassOut);
    Command(w, kFrameStore);
    // The value left behind belongs to the last of the three commands, frame store, which is 0.
    EXPECT_EQ(m.B_FrameStore, 0);
    EXPECT_EQ(model.BoardStateQueries(0), 0);
    EXPECT_TRUE(ReceivedInOrder(FramesOf([](CZOL_Net& t) {
        t.RUV_FrameMemByPass(0, 1);
        t.RUV_FrameMemByPass(0, 2);
        t.RUV_FrameMemByPass(0, 0);
    })));
}

TEST_F(Maintenance, CascadeInAutoScanOnAndOff) {
    tmodule& m = Module(0, 18, 1);
    W_ControlWnd& w = MakeQuiet();
    Command(w, kAutoScanOn);
    EXPECT_EQ(m.B_CascadeAutoScan, 1);
    Command(w, kAutoScanOff);
    EXPECT_EQ(m.B_CascadeAutoScan, 0);
    // The whole traffic is compared, so any extra frame next to the on and off commands would fail
    // the test.
    EXPECT_EQ(Settled(emu), FramesOf([](CZOL_Net& t) {
                  t.RUV_Monitor_AutoScan(0, 1);
                  t.RUV_Monitor_AutoScan(0, 0);
              }));
}

// Bytes without a name give "Null", including 3, which lies between named ones; 0 has a name of
// its own, so "no signal" and "unknown" stay apart.
TEST(SignalTypeNames, ByTheirBytes) {
    EXPECT_STREQ(SignalTypeName(0), "No_Signal");
    EXPECT_STREQ(SignalTypeName(28), "720P_60Hz/59.94Hz");
    EXPECT_STREQ(SignalTypeName(129), "1035i_60Hz");
    EXPECT_STREQ(SignalTypeName(3), "Null");
    EXPECT_STREQ(SignalTypeName(255), "Null");
}

TEST_F(Maintenance, Type20WithTwoImagesShowsNullForImages3And4) {
    Module(0, 20, 2);
    W_ControlWnd& w = MakeQuiet();
    zolemu::StatusAnswers status;
    zolemu::StatusModule sm;
    sm.style = 20;
    // The board reports a type for all four places. Images 3 and 4 must still read "Null", because
    // the module has two images and the bytes behind them do not count.
    sm.signal = {8, 28, 4, 4};
    status.SetModule(0, sm);
    // The status answers are tried first and the model takes what they leave, so the signal query
    // is answered here while ordinary commands still work.
    emu.SetHandler([&](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        if (auto r = status.Answer(f)) return r;
        return model.Answer(f);
    });
    guikit::DialogAnswers answers;
    Command(w, kSignalType);
    // The first handler refers to the local status object, which is gone once the test body ends.
    // It is replaced here so that traffic during the teardown cannot reach it.
    emu.SetHandler([&](const zolemu::ReceivedFrame& f) { return model.Answer(f); });
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text,
              "Image 1: 1080i_50Hz\nImage 2: 720P_60Hz/59.94Hz\nImage 3: Null\nImage 4: Null");
    EXPECT_EQ(answers.Asked()[0].caption, "Signal Type / Format");
    EXPECT_EQ(answers.Asked()[0].flags, UINT(MB_OK));
}

// A four-window module neither shows a message nor puts a single frame on the wire for this
// command.
TEST_F(Maintenance, SignalTypeOfTheFourWindowFamiliesDoesNothing) {
    Module(0, 8, 4);
    W_ControlWnd& w = MakeQuiet();
    guikit::DialogAnswers answers;
    Command(w, kSignalType);
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_TRUE(Settled(emu).empty());
}

TEST_F(Maintenance, Type17LinesBeforeAndFromTheFirmwareDate) {
    tmodule& m = Module(0, 17, 2);
    W_ControlWnd& w = MakeQuiet();
    // Eight entries of 46 bytes make the 368; entry j starts at 46 * j, so the second text begins
    // at byte 46.
    std::vector<uint8_t> block(368, 0);
    const char* texts[2] = {"1080i_50Hz", "NO SIGNAL"};
    for (int j = 0; j < 2; ++j)
        std::copy(texts[j], texts[j] + std::strlen(texts[j]), block.begin() + 46 * j);
    std::fill(block.begin() + 46 * 2, block.begin() + 46 * 3, 'x'); // no terminator in its entry
    // The texts are set twice, as the whole table under 255 and as single entries under 0 and 1,
    // so the lines for the two dates must be equal whichever source is read. The third entry
    // exists only in the whole table.
    model.SetMemory(0, 128, 255, 0, block);
    model.SetMemory(0, 128, 0, 0, std::vector<uint8_t>(block.begin(), block.begin() + 46));
    model.SetMemory(0, 128, 1, 0, std::vector<uint8_t>(block.begin() + 46, block.begin() + 92));
    guikit::DialogAnswers answers;
    // The command runs three times: at the limit date, one day before it, and at the limit again
    // with three images. The three messages are checked together at the end.
    G_ZOLNet[kLink].m_BIOSver[0] = 0x20100505;
    Command(w, kSignalType);
    G_ZOLNet[kLink].m_BIOSver[0] = 0x20100504;
    Command(w, kSignalType);
    m.B_ImageCount[0] = 3;
    G_ZOLNet[kLink].m_BIOSver[0] = 0x20100505;
    Command(w, kSignalType);
    ASSERT_EQ(answers.Asked().size(), 3u);
    EXPECT_EQ(answers.Asked()[0].text, "Window 1 1080i_50Hz\r\nWindow 2 NO SIGNAL\r\n");
    EXPECT_EQ(answers.Asked()[0].caption, "Signal Type / Format");
    EXPECT_EQ(answers.Asked()[1].text, answers.Asked()[0].text);
    // The third entry is full to its last byte, so its text must stop after 46 characters instead
    // of running on into the next entry.
    EXPECT_EQ(answers.Asked()[2].text, answers.Asked()[0].text + "Window 3 " + std::string(46, 'x') + "\r\n");
}

TEST_F(Maintenance, SubType64NamesAndReadsBackTheWindowClampedToTheOutput) {
    tmodule& m = Module(0, 17, 2);
    m.B_SubType = 64;
    // Six bytes are copied so that the terminating zero comes along with the five letters.
    std::memcpy(m.B_Image[0][0].I_LabelText, "CAM 1", 6);
    m.B_Image[0][1].I_AspectMode = 0x20;
    m.B_Image[0][1].I_IsOpen = 0; // its window is not placed: the rates stay as read
    W_ControlWnd& w = MakeQuiet();
    std::vector<uint8_t> block(368, 0);
    block[0] = 'A';
    block[46] = 'B';
    model.SetMemory(0, 128, 255, 0, block);
    // x 960, y 540, w 2000 (beyond the output), h 270; aspect bytes 16 and 9.
    model.SetMemory(0, 130, 1, 0, {0x03, 0xC0, 0x02, 0x1C, 0x07, 0xD0, 0x01, 0x0E, 16, 9});
    guikit::DialogAnswers answers;
    Command(w, kSignalType);
    ASSERT_EQ(answers.Asked().size(), 1u);
    // With sub-type 64 a line starts with the image's own label instead of "Window n". Image 1 has
    // no label, which leaves only the space before its text.
    EXPECT_EQ(answers.Asked()[0].text, "CAM 1 A\r\n B\r\n");
    const timage& im = m.B_Image[0][1];
    // On a 1920 by 1080 output, 960 / 1920 and 540 / 1080 give 0.5 for left and top. The right
    // edge 960 + 2000 = 2960 is limited to 1920 and gives 1.0, and the bottom is (540 + 270) /
    // 1080 = 0.75.
    EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, 0.5);
    EXPECT_DOUBLE_EQ(im.I_CropGoalTopRate, 0.5);
    EXPECT_DOUBLE_EQ(im.I_CropGoalRightRate, 1.0);
    EXPECT_DOUBLE_EQ(im.I_CropGoalBottomRate, 0.75);
    // The last two of the ten bytes go to the image window instead of the module's image data.
    EXPECT_EQ(G_pImageWnd[kLink][0][0][1]->m_DetectedAspectX, 16);
    EXPECT_EQ(G_pImageWnd[kLink][0][0][1]->m_DetectedAspectY, 9);
}

// The option code of a module's "Latest" copy on the PC.
struct ExtensionCase {
    // Type and option bytes that go in, and the file extension that must come out; an empty
    // extension means that the copy is called plain "Latest".
    const char* name;
    int type;
    BYTE meters, flag1, flag3, flag4, hd, hdBoard;
    const char* extension;
};

class LatestExtension : public ControlWndTest, public ::testing::WithParamInterface<ExtensionCase> {};

// Sets up a module with the options of the row and asks only for the name; no control window is
// made for this.
TEST_P(LatestExtension, ByFamilyAndMeterOptions) {
    const ExtensionCase& c = GetParam();
    tmodule& m = Add(0, c.type);
    I_MetersEnabled(m) = c.meters;
    I_MeterFlag1(m) = c.flag1;
    I_MeterFlag3(m) = c.flag3;
    I_MeterFlag4(m) = c.flag4;
    B_HDOption(m, 0) = c.hd;
    m.B_HDBoard() = c.hdBoard;
    EXPECT_EQ(LatestCopyExtension(kLink, 0), c.extension);
}

// The last two characters carry the choice: the final one follows the family and the one before it
// the options. MetersOff has all its flags set and still gives 0, so the meter switch is decided
// first. Flag 1 alone gives 1, with flag 4 it gives 2, and with flag 3 it gives 3. An HD option of
// 2 has no extension, and the HD board turns the 7 of HDOptionFlag3 into H. Family 18 shares the
// letter D with 13.
INSTANTIATE_TEST_SUITE_P(Options, LatestExtension,
                         ::testing::Values(ExtensionCase{"Family8", 8, 0, 0, 0, 0, 0, 0, ".N08"},
                                           ExtensionCase{"Family9", 9, 0, 0, 0, 0, 0, 0, ".N09"},
                                           ExtensionCase{"Family11", 11, 0, 0, 0, 0, 0, 0, ".N0B"},
                                           ExtensionCase{"Family15", 15, 0, 0, 0, 0, 0, 0, ".N04"},
                                           ExtensionCase{"MetersOff", 13, 0, 1, 1, 1, 1, 0, ".N0D"},
                                           ExtensionCase{"Flag1Flag4", 13, 1, 1, 0, 1, 0, 0, ".N2D"},
                                           ExtensionCase{"Flag1Flag3", 13, 1, 1, 1, 0, 0, 0, ".N3D"},
                                           ExtensionCase{"Flag1Only", 13, 1, 1, 0, 0, 0, 0, ".N1D"},
                                           ExtensionCase{"Flag4NoHD", 13, 1, 0, 0, 1, 0, 0, ".N4D"},
                                           ExtensionCase{"Flag3NoHD", 13, 1, 0, 1, 0, 0, 0, ".N5D"},
                                           ExtensionCase{"HDOption", 13, 1, 0, 0, 0, 1, 0, ".N6D"},
                                           ExtensionCase{"HDOptionFlag3", 13, 1, 0, 1, 0, 1, 0, ".N7D"},
                                           ExtensionCase{"HDOption2None", 13, 1, 0, 0, 0, 2, 0, ""},
                                           ExtensionCase{"HDBoardLetters", 13, 1, 0, 1, 0, 1, 1, ".NHD"},
                                           ExtensionCase{"Family18", 18, 1, 0, 0, 1, 0, 1, ".N4D"}),
                         [](const ::testing::TestParamInfo<ExtensionCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(Maintenance, ResetLatestFileStatesResetsThenReloadsThePCCopy) {
    TempDir dir;
    const std::string savedRoot = G_DataRoot;
    // The data root is a global shared by all tests, so it points to a temporary folder here and
    // is put back at the end.
    G_DataRoot = dir.path();
    tmodule& m = Module(0, 13, 2);
    I_MetersEnabled(m) = 1;
    B_HDOption(m, 0) = 2; // no extension: "Latest"
    W_ControlWnd& w = MakeQuiet();
    const std::string path = LatestCopyPath(kLink, 0);
    EXPECT_EQ(path, dir.path() + G_TempFolder + "/ZOLD1_1/Latest");
    // The folder does not exist in the new data root yet, and opening the file for writing would
    // not create it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::vector<char> big(4000, 0x11); // longer than the image: 2047 bytes are read
        std::fwrite(big.data(), 1, big.size(), f);
        std::fclose(f);
    }
    guikit::DialogAnswers answers;
    answers.Push(IDOK);
    Command(w, kResetLatest);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Do you want to reset module (Latest file states)!!");
    EXPECT_EQ(answers.Asked()[0].caption, "WARNING");
    // The board has to be told to reset once; the check after it concerns the copy on the PC,
    // which is loaded next.
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_ResetZol(0); }), 1);
    // With 2047 bytes read, index 2046 is the last one filled and index 2047 must stay zero,
    // although the file has 4000 bytes.
    EXPECT_EQ(G_PresetFileImage[2046], 0x11);
    EXPECT_EQ(G_PresetFileImage[2047], 0);

    answers.Push(IDCANCEL);
    // Drops the traffic of the confirmed reset, so that the empty list below speaks for the
    // cancelled command alone.
    emu.ClearRecords();
    Command(w, kResetLatest);
    EXPECT_TRUE(Settled(emu).empty());
    G_DataRoot = savedRoot;
}

// The data root is an empty temporary folder, so no copy is found; the layout work that comes with
// the reload must be done regardless.
TEST_F(Maintenance, ReloadWithoutAPCCopyStillHandlesTheFullScreenLayout) {
    TempDir dir;
    const std::string savedRoot = G_DataRoot;
    G_DataRoot = dir.path();
    tmodule& m = Module(0, 8, 4);
    W_ControlWnd& w = MakeQuiet();
    m.B_LayoutNumber = 3;
    m.I_LayoutSeries = 0x31; // {1, 0} and {2, 3}
    m.I_PresetFullScreenImage = 3;
    w.ReloadLatestFromPC(kLink, 0);
    // Each pair of the series goes to one slave, and the second entries are checked: 0 from {1, 0}
    // and 3 from {2, 3}.
    EXPECT_EQ(m.B_WndSeries_Slave1[1], 0);
    EXPECT_EQ(m.B_WndSeries_Slave2[1], 3);
    EXPECT_EQ(m.B_SlaveSeries[0], 0);
    EXPECT_EQ(m.B_SlaveSeries[1], 1);
    EXPECT_EQ(m.I_FullScreenLayoutImage, 3);
    // The full-screen layout taken the first time: every image saved, then sent over the whole output.
    EXPECT_EQ(G_ModulePanelFields[kLink][0].I_LayoutStateSaved, 1);
    RECT source{}, window{};
    // Both rectangles cover the rates 0 to 1, that is the whole picture. The source and the window
    // are computed by different functions, so they are kept apart.
    ModuleRateToRect1366(kLink, 0, 0, 0, 1, 1, 1920, 1080, &source);
    ModuleRateToRect(kLink, 0, 0, 0, 1, 1, 1920, 1080, &window);
    const int* off = m.B_InputOffset[0];
    for (int i = 0; i < 4; ++i) {
        const timage& im = m.B_Image[0][i];
        // The rates from before the change must be saved, so that the old layout can be found
        // again: image 2, for example, has 0.05 + 0.4 = 0.45 on the left and 0.2 + 0.4 = 0.6 on
        // the right.
        EXPECT_NEAR(im.I_SavedRate[0], 0.05 + 0.2 * i, 0.01) << i;
        EXPECT_NEAR(im.I_SavedRate[2], 0.2 + 0.2 * i, 0.01) << i;
        EXPECT_EQ(im.I_CropGoalLeftRate, 0) << i;
        EXPECT_EQ(im.I_CropGoalBottomRate, 1) << i;
        // The twin composes the position command with the module's own offsets and input area, and
        // each image's frame must have arrived exactly once.
        EXPECT_EQ(Count([&](CZOL_Net& t) {
                      t.PLOX_Set_PosCrop(
                          0, i, m.B_VideoStandard[0], POINT{1920, 1080}, source, window,
                          RECT{off[0], off[1], off[2], off[3]},
                          RECT{im.I_InputArea[0], im.I_InputArea[1], im.I_InputArea[2], im.I_InputArea[3]},
                          0);
                  }),
                  1)
            << i;
    }
    // Places without an image window are null and are skipped; the windows that exist must be
    // hidden.
    for (W_ImageWnd* iw : G_pImageWnd[kLink][0][0])
        if (iw) {
            EXPECT_FALSE(iw->IsWindowVisible());
        }
    G_DataRoot = savedRoot;
}

// Help > Update BIOS runs the dialog attached to the current module, owned by the main window, inside
// the panel bracket: with nothing sent, neither Enter nor Cancel brings a report.
TEST_F(Maintenance, UpdateBIOSRunsTheAttachedDialogAndReportsItsEnd) {
    Module(0, 17, 1);
    W_ControlWnd& w = MakeQuiet();
    guikit::DialogAnswers answers;
    int refreshed = 0; // commands that left the panel refreshed
    int opened = 0;
    // The command does not return until its dialog closes, so the checks and the closing key have
    // to run from this observer while the dialog is open.
    CDialog::SetModalObserver([&](CDialog& d) {
        auto* dialog = dynamic_cast<D_UpdataBIOS*>(&d);
        ASSERT_NE(dialog, nullptr);
        ++opened;
        EXPECT_EQ(dialog->m_IsStandalone, 0);
        EXPECT_EQ(dialog->m_FirmwareType, 1); // the ZOL-8000's style
        EXPECT_EQ(w.m_pOption->m_PanelBusy, 1);
        // The first opening is closed with Enter and the second with Cancel, both without an
        // update having been started.
        if (opened == 1) {
            guikit::SaveScreenshot(&d, "update_bios_from_control_window");
            guikit::PressKey(d.GetWidget(), Qt::Key_Return);
        } else {
            guikit::Click(&d, IDCANCEL);
        }
    });
    // A success left over from an earlier update would otherwise be reported when this dialog
    // closes.
    G_UpdateSucceeded = 1; // cleared before the dialog opens
    Command(w, kUpdateBIOS);
    refreshed += PanelRefreshed();
    Command(w, kUpdateBIOS);
    refreshed += PanelRefreshed();
    // The observer refers to locals of this test, so it must be taken off before they go out of
    // scope.
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_EQ(refreshed, 2);
}

// Help > Update BIOS, a boot logo ticked, Update, then the dialog closed by Enter or Cancel: the file
// reaches the current module as "KV-RUV-FLASH-47", "Reboot module..." follows, and the main window
// reports the success; a module that refuses the upload gets "Update failure!!" however the dialog
// closed.
struct UpdateEnd {
    // One way to end the dialog: whether the board refuses the data, which button closes it, and
    // whether a second step fails next to one that works.
    const char* label;
    bool refused;
    int close;
    bool screenLogoToo = false; // the screen logo ticked as well, without a file: that step fails
};

// Lets the test framework print the label of a failing case instead of the raw bytes of the
// structure.
void PrintTo(const UpdateEnd& e, std::ostream* os) {
    *os << e.label;
}

class MaintenanceUpdateEnd : public Maintenance, public ::testing::WithParamInterface<UpdateEnd> {};

TEST_P(MaintenanceUpdateEnd, UpdateBIOSSendsATickedBootLogoAndReportsWhatRan) {
    const UpdateEnd& c = GetParam();
    Module(0, 15, 1);
    zolemu::FlashStore store(emu, model);
    TempDir dir;
    // The settings file is replaced by one in the temporary folder, so the test neither reads nor
    // changes real firmware paths.
    const std::string savedIni = G_InitialDataIni;
    G_InitialDataIni = dir.file("JRPInitialdata.ini");
    const std::string logo = dir.file("KV-RUVLOGO-1.osd");
    // The values repeat only after 256 bytes (7 times 37 is 259, stored as 3), so within these 200
    // a shifted or swapped piece would show in the comparison.
    std::vector<uint8_t> bytes(200);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    if (FILE* f = std::fopen(logo.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Path, name and extension are all written before the window opens its dialog, which finds the
    // logo file through them.
    const FirmwareKindKeys& keys = KindKeys(kLOGO);
    WritePrivateProfileString("Firmware", keys.pathKey, logo.c_str(), G_InitialDataIni.c_str());
    WritePrivateProfileString("Firmware", keys.nameKey, "KV-RUVLOGO-1.osd", G_InitialDataIni.c_str());
    WritePrivateProfileString("Firmware", keys.extKey, "osd", G_InitialDataIni.c_str());
    // 204 is the 200 bytes of the file and the four bytes of its length, which are sent in front
    // of it.
    store.ExpectPackets(204, 65536);
    if (c.refused) store.RefuseWriteData(100);
    W_ControlWnd& w = MakeQuiet();
    guikit::DialogAnswers answers;
    // Ticks the logo, starts the update and then closes the dialog in the way the case asks for.
    // Dialogs of other kinds are left alone.
    CDialog::SetModalObserver([&](CDialog& d) {
        if (!dynamic_cast<D_UpdataBIOS*>(&d)) return;
        d.CheckDlgButton(1648, BST_CHECKED);
        // No path was written for this second logo, so its step fails while the boot logo goes
        // through.
        if (c.screenLogoToo) d.CheckDlgButton(1650, BST_CHECKED);
        guikit::Click(&d, D_UpdataBIOS::IDC_UPDATE);
        if (c.close == IDOK)
            guikit::PressKey(d.GetWidget(), Qt::Key_Return);
        else
            guikit::Click(&d, IDCANCEL);
    });
    Command(w, kUpdateBIOS);
    CDialog::SetModalObserver(nullptr);
    store.RefuseWriteData(0);
    G_InitialDataIni = savedIni;
    // Caption and text are joined, so that the complete sequence of messages can be compared in
    // one step.
    std::vector<std::string> asked;
    for (const auto& a : answers.Asked())
        asked.push_back(a.caption + ": " + a.text);
    ASSERT_FALSE(asked.empty());
    if (c.refused || c.screenLogoToo) {
        // One failed step is enough for the failure message, but the success flag stays at 1 when
        // another step went through; it drops to 0 only in the refused cases.
        EXPECT_EQ(asked.back(), "Error: Update failure!!");
        EXPECT_EQ(G_UpdateSucceeded, c.screenLogoToo ? 1 : 0);
    } else {
        // The length stands in front with its lowest byte first, so 200 becomes 200, 0, 0, 0.
        std::vector<uint8_t> sent{200, 0, 0, 0};
        sent.insert(sent.end(), bytes.begin(), bytes.end());
        EXPECT_EQ(store.File(0, "KV-RUV-FLASH-47"), sent);
        // The full list is compared: the reboot warning comes before the report of the main
        // window, and nothing else may be shown.
        EXPECT_EQ(asked, (std::vector<std::string>{"Warning: Reboot module...",
                                                   "WARNING: Update Success!! Please Close " + G_ProgramName +
                                                       " and Restart Module!!"}));
        EXPECT_EQ(G_UpdateSucceeded, 1);
    }
    EXPECT_FALSE(w.IsIconic()) << "the main window is back";
}

// The refused upload is closed both ways, because the failure must be reported no matter which
// button ends the dialog.
INSTANTIATE_TEST_SUITE_P(Closed, MaintenanceUpdateEnd,
                         ::testing::Values(UpdateEnd{"SentThenEnter", false, IDOK},
                                           UpdateEnd{"SentThenCancel", false, IDCANCEL},
                                           UpdateEnd{"RefusedThenCancel", true, IDCANCEL},
                                           UpdateEnd{"RefusedThenEnter", true, IDOK},
                                           UpdateEnd{"OneSentOneFailedThenCancel", false, IDCANCEL, true}),
                         [](const ::testing::TestParamInfo<UpdateEnd>& p) {
                             return std::string(p.param.label);
                         });

// IP Address opens the module's address dialog without a parent inside the panel bracket; an older
// board is read and written through the device command.
TEST_F(Maintenance, IPAddressOpensTheAddressDialogAndWritesTheTypedAddress) {
    Module(0, 13, 2);
    zolemu::ModuleSetup s;
    s.style = 13;
    s.address = {10, 0, 0, 2};
    s.mask = {255, 255, 0, 0};
    model.SetModule(0, s);
    // The twin's board has the same address and mask, so the read command is answered alike on
    // both links.
    twinModel.SetModule(0, s);
    W_ControlWnd& w = MakeQuiet();
    // Set after the window was made, right before the command, because this value decides how the
    // address is read and written.
    G_ZOLNet[kLink].m_BoardClass[0] = 0; // an older board: the device command
    guikit::DialogAnswers answers;
    bool opened = false;
    std::string shownAddress, shownMask;
    CDialog::SetModalObserver([&](CDialog& d) {
        auto* dialog = dynamic_cast<D_SetIPAddress*>(&d);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        EXPECT_EQ(dialog->m_nMode, 0);
        EXPECT_EQ(d.GetParent(), nullptr);
        EXPECT_EQ(w.m_pOption->m_PanelBusy, 1); // the panel is off while the dialog runs
        // Taken before anything is typed; afterwards the field would hold the new address instead
        // of the one read from the board.
        shownAddress = d.GetDlgItemText(1471);
        shownMask = d.GetDlgItemText(1472);
        guikit::TypeText(&d, 1471, "10.0.0.5");
        guikit::SaveScreenshot(&d, "ip_address_from_control_window");
        guikit::Click(&d, IDOK);
    });
    Command(w, kIPAddress);
    CDialog::SetModalObserver(nullptr);
    EXPECT_TRUE(opened);
    EXPECT_EQ(shownAddress, "10.0.0.2");
    EXPECT_EQ(shownMask, "255.255.0.0");
    // The address and mask are read first and then written, and the write carries the typed
    // address with the mask unchanged.
    EXPECT_TRUE(ReceivedInOrder(FramesOf([](CZOL_Net& t) {
        char address[4] = {}, mask[4] = {};
        t.PLOX_RWC2IP(0, 1, address, mask);
        char typed[4] = {10, 0, 0, 5}, kept[4] = {char(255), char(255), 0, 0};
        t.PLOX_RWC2IP(0, 0, typed, kept);
    })));
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_EQ(answers.Asked().back().text,
              "Success!! Please Close " + G_ProgramName + " and Restart Module!!");
    EXPECT_TRUE(PanelRefreshed());
}

TEST_F(Maintenance, BackupAllInformationAsksFirst) {
    Module(0, 17, 1);
    TempDir dir;
    const std::string savedRoot = G_DataRoot;
    G_DataRoot = dir.path();
    G_DefaultBackupPath = dir.path() + "/Backup/";
    std::filesystem::create_directories(G_DefaultBackupPath);
    // The backup needs a module that belongs to a group and has a Module.sys, so both are set up
    // before the window is made.
    SetGroupMember(0, 0, 0, kLink);
    UploadModuleSys(kLink, 0, 0, kModuleSysFromNothing);
    W_ControlWnd& w = MakeQuiet();
    guikit::DialogAnswers answers;
    answers.Push(IDCANCEL);
    // Works as a marker: it must still be 1 after Cancel and turns to 0 once the backup is
    // confirmed.
    G_NewConfiguration = 1;
    Command(w, kBackup);
    EXPECT_EQ(G_NewConfiguration, 1);
    EXPECT_TRUE(w.m_WorkFolder.empty()) << "no backup after Cancel";
    // Two answers are queued, one for the question and one for the success message at the end.
    answers.Push(IDOK);
    answers.Push(IDOK);
    Command(w, kBackup);
    EXPECT_EQ(G_NewConfiguration, 0);
    // The messages of both commands are collected in one list, so the first entry is still the
    // question that was cancelled.
    EXPECT_EQ(answers.Asked()[0].text, "Old information will be deleted!!");
    // The backup of mode 0: the link's folder, the module's files, the success message.
    EXPECT_EQ(w.m_WorkFolder, G_DefaultBackupPath + BackupLinkFolderName() + "/");
    EXPECT_TRUE(std::filesystem::exists(w.m_WorkFolder + "ZOLH1_1/Software.inf"));
    EXPECT_TRUE(std::filesystem::exists(w.m_WorkFolder + "ZOLH1_1/Module.sys"));
    EXPECT_EQ(answers.Asked().back().text, "Backup successfully!!");
    G_DataRoot = savedRoot;
    G_DefaultBackupPath.clear();
}

// The Check Module Information dialog of Restore Module Information (mode 0, no parent, the panel off)
// ended as `result` with `restored` as its restore flag.
void EndCheckDialog(W_ControlWnd& w, int result, BYTE restored, bool* opened) {
    // Sets up what happens when the dialog opens next, so it has to be called before the command
    // is sent.
    CDialog::SetModalObserver([&w, result, restored, opened](CDialog& d) {
        CDialog::SetModalObserver(nullptr);
        auto* check = dynamic_cast<D_CheckModuleInfo*>(&d);
        ASSERT_NE(check, nullptr);
        *opened = true;
        EXPECT_EQ(check->m_nMode, 0);
        EXPECT_EQ(d.GetParent(), nullptr);
        EXPECT_EQ(d.GetWindowText(), "Check Module Information");
        EXPECT_EQ(w.m_pOption->m_PanelBusy, 1);
        // The flag is set directly, which makes the dialog look as if a restore had been done
        // without doing one; the window then sees only the flag and the result.
        check->m_bRestored = restored;
        d.EndDialog(result);
    });
}

TEST_F(Maintenance, RestoreClosedWithOKOrBeforeARestoreNeverEndsTheProgram) {
    Module(0, 17, 1);
    W_ControlWnd& w = MakeQuiet();
    guikit::DialogAnswers answers; // the dialog's scan finds no backup and says so
    // Each pair holds one half of what ends the program: a restore that was done but closed with
    // OK, and a Cancel without a restore. Either half alone must leave it running.
    for (const auto& [result, restored] : {std::pair{IDOK, BYTE(1)}, std::pair{IDCANCEL, BYTE(0)}}) {
        bool opened = false;
        EndCheckDialog(w, result, restored, &opened);
        Command(w, kRestore);
        // Taken off again in case the dialog never opened, since the observer refers to a variable
        // of this loop.
        CDialog::SetModalObserver(nullptr);
        EXPECT_TRUE(opened) << result;
        EXPECT_TRUE(PanelRefreshed()) << result;
    }
    EXPECT_EQ(w.m_ExitAfterRestore, 0);
}

using RestoreDeathTest = Maintenance;

// A forked child cannot paint (the panel refresh repaints at once): the child runs the test anew.
TEST_F(RestoreDeathTest, CancelAfterARestoreEndsTheProgramWith139810) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Module(0, 17, 1);
    W_ControlWnd& w = MakeQuiet();
    // A process hands on only the low eight bits of its exit code, so the expected value is masked
    // in the same way: 139810 is 0x22222 and arrives as 0x22, which is 34.
    EXPECT_EXIT(
        {
            guikit::DialogAnswers answers;
            bool opened = false;
            EndCheckDialog(w, IDCANCEL, 1, &opened);
            Command(w, kRestore);
        },
        ::testing::ExitedWithCode(kProgramExitCode & 0xFF), "");
}

TEST_F(Maintenance, ReconnectNetworkReleasesTheBoardAndReadsEveryModuleAgain) {
    tmodule& m = Module(0, 17, 1, 2);
    Module(3, 13, 1);
    zolemu::FlashStore store(emu, model);
    // The stored file begins with the length of the name, 6, then the name itself, then a single
    // byte of content.
    store.SetFile(0, "Latest", {6, 'L', 'a', 't', 'e', 's', 't', 0x11});
    TempDir dir;
    const std::string savedRoot = G_DataRoot;
    G_DataRoot = dir.path();
    W_ControlWnd& w = MakeQuiet();
    RecordedLoads loads;
    G_pPresetFileHost = &loads;
    // Bits 0 and 1 mark both sub-IDs as present, which is why module 0 appears twice in the
    // listings below.
    m.B_SubIdMask = 3;
    G_LinkScanCount = 1;
    model.SetBoard(0, 17);
    // The socket must be listening before the command is sent, or the release datagram would be
    // lost.
    ASSERT_TRUE(model.ListenForRelease());
    const std::string savedText = G_LinkAddressText[kLink];
    const DWORD savedIP = G_LinkIP[kLink];
    G_LinkAddressText[kLink] = emu.Address();
    unsigned a[4] = {};
    std::sscanf(emu.Address().c_str(), "%u.%u.%u.%u", &a[0], &a[1], &a[2], &a[3]);
    G_LinkIP[kLink] = (a[0] << 24) | (a[1] << 16) | (a[2] << 8) | a[3];
    Command(w, kReconnectNetwork);
    ASSERT_TRUE(model.WaitReleaseDatagrams(1, 3000));
    // The datagram is the three letters followed by the four address bytes in the order in which
    // they are written.
    const std::vector<uint8_t> rip{'R', 'I', 'P', uint8_t(a[0]), uint8_t(a[1]), uint8_t(a[2]), uint8_t(a[3])};
    EXPECT_EQ(model.ReleaseDatagrams().front(), rip);
    // Every present sub-ID of every found module listed again (a type-17 listing carries no sub-ID
    // byte), and the module's "Latest" read back.
    EXPECT_EQ(ListingsStarted(emu), (std::vector<std::string>{"0 0", "0 0", "3 0"}));
    std::string folder;
    GetModuleTempFolder(17, 0, 0, &folder);
    EXPECT_TRUE(std::filesystem::exists(folder + "Latest")) << folder;
    EXPECT_EQ(G_V.G_nCom, kLink);
    // The group reset: without System.agi groups, Module Reset of the current module once per found
    // module (its output setting each time), and the panel refreshed.
    BYTE timing = m.B_OutputTiming[0];
    // Two modules were found, and both resets go to the current module 0, so its setting must
    // arrive twice.
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_ANY(0, 1, &timing, 0); }), 2);
    EXPECT_TRUE(PanelRefreshed());
    // Both marks of a running reconnect must be taken back, or the panel would stay locked.
    EXPECT_EQ(w.m_bPanelLocked, 0);
    EXPECT_EQ(w.m_bReconnecting, 0);
    G_ZOLNet[kLink].CloseNet();
    G_LinkScanCount = 0;
    G_DataRoot = savedRoot;
    G_LinkAddressText[kLink] = savedText;
    G_LinkIP[kLink] = savedIP;
}

TEST_F(Maintenance, FailedReconnectNetworkReportsAndReadsNothing) {
    Module(0, 17, 1);
    W_ControlWnd& w = MakeQuiet();
    G_LinkScanCount = 1;
    const std::string savedText = G_LinkAddressText[kLink];
    const DWORD savedIP = G_LinkIP[kLink];
    // A loopback address at which no emulator listens; 250 is 0xFA, so the number below is the
    // same address.
    G_LinkAddressText[kLink] = "127.250.250.250";
    G_LinkIP[kLink] = 0x7FFAFAFA;
    guikit::DialogAnswers answers;
    emu.ClearRecords();
    ASSERT_TRUE(w.m_pOption);
    // The caption is set to online by hand, so that the change to offline can be traced to the
    // failed reconnect.
    w.m_pOption->SetWindowText(" Option - Online");
    Command(w, kReconnectNetwork);
    // The failure is not announced in a message box; it shows in the caption of the option window.
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_TRUE(ListingsStarted(emu).empty());
    EXPECT_FALSE(PanelRefreshed()) << "no group reset";
    EXPECT_EQ(w.m_pOption->GetWindowText(), " Option - Offline") << "the caption follows the closed link";
    G_LinkScanCount = 0;
    // A changed master address would make later start-up checks report it.
    G_LinkAddressText[kLink] = savedText;
    G_LinkIP[kLink] = savedIP;
}

// The serial counterpart: its tests change the communication mode, the environment and the data
// root, and the teardown puts all of it back even when a test stops early.
class ReconnectCOM : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        savedRoot = G_DataRoot;
        G_DataRoot = root.path();
    }
    void TearDown() override {
        // Cleared first, because it points to a member of this fixture that is destroyed after the
        // teardown.
        G_pPresetFileHost = nullptr;
        G_ZOLNet[kLink].CloseCOM();
        unsetenv("QUILLON_COM1");
        G_LinkScanCount = 0;
        G_CommMode = 1;
        G_DataRoot = savedRoot;
        ControlWndTest::TearDown();
    }
    TempDir root;
    std::string savedRoot;
    RecordedLoads loads;
};

// The device is a module emulator on a pseudo terminal, so the real serial code runs, including
// opening the line and its rate.
TEST_F(ReconnectCOM, OnAPseudoTerminalReadsEveryModuleAgain) {
    zolemu::SerialModule dev;
    ASSERT_TRUE(PlugSerialLine(dev, 1));
    // Must agree with the baud index set for the link further down, or the two ends would not
    // understand each other.
    dev.SetBaud(38400);
    zolemu::ChainModule master;
    master.id = 3;
    master.style = 18;
    dev.AddModule(master);
    dev.SetMaster(3);
    // An empty flash: every file operation answered 0.
    dev.SetHandler([](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        // Only file operations are answered here, recognised by group 0x0F and a first byte of
        // 0x10; for any other frame the handler returns nothing.
        if (f.group != 0x0F || f.data.size() < 5 || f.data[0] != 0x10) return std::nullopt;
        zolemu::Reply r;
        r.bytes = {0x00, 0xFF, 0x5A, 0xA5, 0};
        return r;
    });
    Add(3, 18, 1, 1);
    W_ControlWnd& w = Make();
    G_V = {kLink, 3, 0}; // the found module is the current one
    G_CommMode = 0;
    G_LinkScanCount = 1;
    G_LinkBaudIndex[kLink] = 8; // 38400
    G_ZOLNet[kLink].m_IsOnline = 1;
    guikit::DialogAnswers answers;
    G_pPresetFileHost = &loads;
    // Makes the panel out of date first, so that a refresh seen afterwards must come from the
    // command.
    StalePanel();
    w.SendMessage(WM_COMMAND, kReconnectCOM, 0);
    // Any message means that something went wrong; its caption and text go into the failure so
    // that the cause can be read there.
    for (const auto& q : answers.Asked())
        ADD_FAILURE() << "asked: " << q.caption << ": " << q.text;
    EXPECT_FALSE(dev.Frames().empty());
    EXPECT_EQ(ListingsStarted(dev), std::vector<std::string>{"3 0"});
    // The group reset ran Module Reset, which ends with the panel refreshed.
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_EQ(w.m_bPanelLocked, 0);
}

TEST_F(ReconnectCOM, FailureIsReportedAndTheOnlineLinksAreReadAllTheSame) {
    // The port is directed to a path that does not exist, so opening it fails on every machine,
    // whether or not it has a serial port.
    setenv("QUILLON_COM1", "/nonexistent/quillon-com1", 1);
    Add(3, 18, 1, 1);
    W_ControlWnd& w = Make();
    G_V = {kLink, 3, 0}; // the found module is the current one
    // A second link that stays online.
    tmodule& other = G_Module[2][4];
    // This module is entered by hand, with its sub-ID and its place in the list of found modules,
    // because the helper used above puts modules on the first link.
    other.I_Style = 17;
    other.B_SubIdCount = 1;
    other.B_SubIdMask = 1;
    G_FoundCount[2] = 1;
    G_FoundID[2][0] = 4;
    zolemu::Emulator second;
    ASSERT_TRUE(second.Start());
    zolemu::ModuleModel secondModel(second);
    zolemu::FlashStore secondStore(second, secondModel);
    ASSERT_TRUE(ConnectDataLink(G_ZOLNet[2], second, 3000));
    // The scan covers two links, so the failure on the first must not keep the second from being
    // read.
    G_LinkScanCount = 2;
    guikit::DialogAnswers answers;
    G_pPresetFileHost = &loads;
    StalePanel();
    w.SendMessage(WM_COMMAND, kReconnectCOM, 0);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "ReConnect Error");
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    EXPECT_EQ(ListingsStarted(second), std::vector<std::string>{"4 0"}) << "read on its own link";
    // Reading the other link must not change the current one for good.
    EXPECT_EQ(G_V.G_nCom, kLink);
    EXPECT_TRUE(PanelRefreshed()) << "the group reset ran";
    EXPECT_EQ(w.m_bPanelLocked, 0);
    // The link is closed before its emulator stops, so that the global entry does not remain
    // connected to a board that is gone.
    DisconnectDataLink(G_ZOLNet[2]);
    second.Stop();
}

} // namespace
} // namespace controlwnd_test::maintenance_wire_tests
