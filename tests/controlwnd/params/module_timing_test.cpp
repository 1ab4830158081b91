// Output Timing, Aspect Detect, Module Signal State and Y Delay against an emulated board: the frames,
// the probe waits on the test clock, the messages and the dialogs.
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/temp_dir.h"
#include "module_params_fixture.h"
#include "moduledb/preset/preset_build.h"
#include "output/y_delay.h"

namespace controlwnd_test::module_timing_tests {
namespace {

// Sends the one-byte timing frame a command should produce. The last argument carries the sub-ID
// unless extra is zero or more; extra then replaces it, so sid has no effect when both are given.
void Timing(CZOL_Net& t, int v, int sid = 0, int extra = -1) {
    unsigned char b = static_cast<unsigned char>(v);
    t.RUV_ANY(0, 1, &b, static_cast<unsigned char>(extra >= 0 ? extra : sid));
}

// Repeats the board probe n times to produce the expected frames. The answer is thrown away,
// because the caller states how many probes there should be.
void Probes(CZOL_Net& t, int n, int timeout) {
    for (int k = 0; k < n; ++k) {
        unsigned char answer = 0;
        t.NewCheckZOL8000Module(0, &answer, 0, timeout);
    }
}

// Expected sleep list for n probes that did not match: 500 after each miss and none after the
// matching probe, so three probes go with Misses(2).
std::vector<DWORD> Misses(int n) {
    return std::vector<DWORD>(static_cast<size_t>(n), 500);
}

// The first two probes return 0x11 and the third 0xA3, which without bit 7 is 0x23, the stored
// sub-type. That gives three probes and two sleeps. The timing byte keeps its top three bits: 0xF5
// leaves 0xE0, and Normal adds 0x08 to make 0xE8.
TEST_F(ModuleParams, NormalOnType17WaitsUntilTheSubTypeAnswers) {
    tmodule& m = Module(17, 0x20120101);
    m.B_SubType = 0x23;
    Board([](zolemu::ModuleSetup& s) {
        s.boardState = 0xA3; // bit 7 is not compared
        s.probesBeforeState = 2;
        s.earlyBoardState = 0x11;
    });
    Window();
    m.B_OutputTiming[0] = 0xF5;
    Command(33086);
    EXPECT_EQ(m.B_OutputTiming[0], 0xE8);
    ExpectSameFrames([](CZOL_Net& t) {
        Timing(t, 0xE8);
        Probes(t, 3, 1500);
    });
    EXPECT_EQ(clock->Sleeps(), Misses(2));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(PanelRefreshed());
}

// With status 0 the board refuses the write. The frame still carries the attempted 0x2C (0x20
// kept, 0x0C for VESA), while the stored byte must return to 0x28. The board already reports
// sub-type 3, so one probe is enough.
TEST_F(ModuleParams, RefusedVESARestoresTheByteAndStillWaitsOnType17) {
    tmodule& m = Module(17, 0x20120101);
    m.B_SubType = 3;
    Board([](zolemu::ModuleSetup& s) {
        s.status = 0;
        s.boardState = 3;
    });
    Window();
    m.B_OutputTiming[0] = 0x28;
    Command(33152);
    EXPECT_EQ(m.B_OutputTiming[0], 0x28);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: Set Timing Failure!!"});
    // The mask 0xF0 isolates the icon bits of the message box flags, so the button style does not
    // affect the check.
    EXPECT_EQ(boxes[0].flags & 0xF0, MB_ICONSTOP);
    ExpectSameFrames([](CZOL_Net& t) {
        Timing(t, 0x2C);
        Probes(t, 1, 1500);
    });
}

// Type 18 reverses the order seen on type 17: the probes come before the timing byte and use a
// timeout of 1200 instead of 1500. The early state 6 differs from sub-type 5, which costs one
// miss.
TEST_F(ModuleParams, NormalOnType18PreWaitsBeforeTheTiming) {
    tmodule& m = Module(18, 0x20120101);
    m.B_SubType = 5;
    Board([](zolemu::ModuleSetup& s) {
        s.boardState = 5;
        s.probesBeforeState = 1;
        s.earlyBoardState = 6;
    });
    Window();
    Command(33086);
    ExpectSameFrames([](CZOL_Net& t) {
        Probes(t, 2, 1200);
        Timing(t, 0x08);
        OstrellRefreshRead(t); // the panel refresh after the command
    });
    EXPECT_EQ(clock->Sleeps(), Misses(1));
}

// In this mode the old bits are not kept: 0xE8 becomes plain 1 for VESA and 0 for Normal. The
// sub-ID comes from G_nSID, so element 1 changes and the frame carries 1. No probe follows,
// although the type is 17.
TEST_F(ModuleParams, ProductMode3WritesTheWholeTimingByte) {
    tmodule& m = Module(17, 0x20120101, 4, 2);
    Window();
    G_ProductMode = 3;
    G_V.G_nSID = 1;
    m.B_OutputTiming[1] = 0xE8;
    Command(33152);
    EXPECT_EQ(m.B_OutputTiming[1], 1);
    ExpectSameFrames([](CZOL_Net& t) { Timing(t, 1, 1); });
    Command(33086);
    EXPECT_EQ(m.B_OutputTiming[1], 0);
}

// The TEQ timing walk of old TEQ firmware: the sub-IDs of the current group change, the TEQ board of
// the last one is sent with byte 141 of its meter header.
TEST_F(ModuleParams, OldTEQFirmwareWalksTheSubIDsOfTheGroup) {
    tmodule& m = Module(19, 0x20071231, 0, 3);
    Window();
    G_CurGroup.current = 2;
    m.B_GroupIndex[0] = 2;
    m.B_GroupIndex[1] = 2;
    m.B_GroupIndex[2] = 5;
    // Sub-ID 1 is the last member of group 2, so its entry selects the board. Two stored bytes
    // change from 0x21 to 0x28, yet one frame goes out, with 0x5A in place of the sub-ID.
    m.B_TEQInNSid[1] = 0;
    m.B_OutputTiming[0] = 0x21;
    m.B_OutputTiming[1] = 0x21;
    m.B_OutputTiming[2] = 0x21;
    Meter(0, 0, {1}, 0x5A);
    Command(33086);
    EXPECT_EQ(m.B_OutputTiming[0], 0x28);
    EXPECT_EQ(m.B_OutputTiming[1], 0x28);
    EXPECT_EQ(m.B_OutputTiming[2], 0x21);
    ExpectSameFrames([](CZOL_Net& t) { Timing(t, 0x28, 0, 0x5A); });
}

// No sub-ID is placed in group 1 here, so the walk finds nothing to send even though both TEQ
// entries and the meter header are set.
TEST_F(ModuleParams, OldTEQFirmwareOutsideTheGroupSendsNothing) {
    tmodule& m = Module(19, 0x20071231, 0, 2);
    Window();
    G_CurGroup.current = 1;
    m.B_TEQInNSid[0] = m.B_TEQInNSid[1] = 0;
    Meter(0, 0, {1}, 0x5A);
    Command(33086);
    EXPECT_TRUE(emu.Frames().empty());
}

// Clearing the low five bits turns 0xEC into 0xE0. Unlike Normal and VESA on type 17, no probe is
// expected after the frame.
TEST_F(ModuleParams, ColorGraphicCardClearsTheTimingBits) {
    tmodule& m = Module(17, 0x20120101);
    Window();
    m.B_OutputTiming[0] = 0xEC;
    Command(33076);
    EXPECT_EQ(m.B_OutputTiming[0], 0xE0);
    ExpectSameFrames([](CZOL_Net& t) { Timing(t, 0xE0); });
}

// The 2012 firmware date is well past the 2007 one used in the Normal tests, yet the frame still
// carries the meter header byte, here 0x07.
TEST_F(ModuleParams, ColorGraphicCardOnTEQWalksWhateverTheDate) {
    tmodule& m = Module(19, 0x20120101, 0, 1);
    Window();
    m.B_TEQInNSid[0] = 0;
    m.B_OutputTiming[0] = 0x4C;
    Meter(0, 0, {1}, 0x07);
    Command(33076);
    EXPECT_EQ(m.B_OutputTiming[0], 0x40);
    ExpectSameFrames([](CZOL_Net& t) { Timing(t, 0x40, 0, 0x07); });
}

// The bios field spells the date in hex digits, year first, so comparing two values as plain
// integers also orders the dates.
struct AspectCase {
    const char* name;
    int type;
    BYTE subType;
    DWORD bios;
    BYTE expected;
};

class AspectDetect : public ModuleParams, public ::testing::WithParamInterface<AspectCase> {};

TEST_P(AspectDetect, OnGivesTheMaskOfTheFirmware) {
    const AspectCase& c = GetParam();
    tmodule& m = Module(c.type, c.bios);
    m.B_SubType = c.subType;
    Window();
    Command(33057);
    EXPECT_EQ(m.B_ParamBlock[0], c.expected);
    const int type = c.type;
    // The expected frames are built after the command has run, so the mask is read from the
    // updated parameter block. Type 17 must also save its parameter image to the board as the file
    // "Latest"; the other types stop after the mask.
    ExpectSameFrames([&m, type](CZOL_Net& t) {
        unsigned char mask[5] = {m.B_ParamBlock[0]};
        t.RUV_ANY(0, 0, mask, 0);
        if (type != 17) return;
        std::vector<BYTE> image(10240, 0);
        UpdataSaveIDImageData_ZOL8000(kLink, 0, 0, image.data());
        // The image starts with its own length, high byte first: bytes 0x01 0x40 would mean 320.
        // Just that many bytes of the 10240-byte buffer are sent.
        int length = (image[0] << 8) | image[1];
        char name[] = "Latest";
        t.PLOX_ReadWriteFile(0, 0, name, reinterpret_cast<char*>(image.data()), &length, 0);
    });
    if (c.type == 17) {
        const auto latest = store.File(0, "Latest");
        ASSERT_TRUE(latest.has_value());
        // Both asserts must stop the test before the next line, which dereferences the optional
        // and reads the two length bytes.
        ASSERT_GE(latest->size(), 2u);
        EXPECT_EQ(latest->size(), size_t(((*latest)[0] << 8) | (*latest)[1]));
    }
}

// The first two rows sit one day either side of the type 17 date limit. The last two show that on
// type 18 sub-type bit 6 selects 0x0F.
INSTANTIATE_TEST_SUITE_P(Firmware, AspectDetect,
                         ::testing::Values(AspectCase{"Type17Before20060209", 17, 0, 0x20060208, 1},
                                           AspectCase{"Type17From20060209", 17, 0, 0x20060209, 0x0F},
                                           AspectCase{"Family13", 13, 0, 0x20120101, 1},
                                           AspectCase{"Type18", 18, 0, 0x20120101, 1},
                                           AspectCase{"Type18SubTypeBit6", 18, 0x40, 0x20120101, 0x0F}),
                         [](const ::testing::TestParamInfo<AspectCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(ModuleParams, AspectDetectOffClearsTheMask) {
    tmodule& m = Module(15, 0x20120101);
    Window();
    m.B_ParamBlock[0] = 0x0F;
    Command(33058);
    EXPECT_EQ(m.B_ParamBlock[0], 0);
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char mask[5] = {};
        t.RUV_ANY(0, 0, mask, 0);
    });
}

// The four lines of Module Signal State, formatted by Python's % operator for comparison.
std::string PythonLines(const std::vector<uint8_t>& state) {
    // Four leading zeros shift the twelve codes so that p from 1 to 4 reads states 0-3 as video,
    // 4-7 as Meter12 and 8-11 as Meter34. A code missing from its table prints Normal, so 2 is
    // Normal as video but No Audio as audio.
    std::string script = "import sys\nv={0:'No Video',1:'No Motion',7:'Video Black'}\n"
                         "a={2:'No Audio',3:'Audio High',4:'Audio Low',5:'Phase High',6:'Phase Low'}\n"
                         "b=[0,0,0,0]+[";
    for (uint8_t s : state)
        script += std::to_string(s) + ",";
    // A single backslash breaks the script into lines here, while a doubled one leaves the escape
    // for Python to interpret.
    script +=
        "]\nfor p in range(1,5):\n sys.stdout.write('Process %d   Video: %15s\\tMeter12: %15s\\tMeter34: "
        "%15s\\n' % (p, v.get(b[3+p],'Normal'), a.get(b[7+p],'Normal'), a.get(b[11+p],'Normal')))\n";
    const TempDir dir;
    const std::string path = dir.file("signal_state.py");
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(script.c_str(), f);
    // Closing flushes the script to disk, which has to happen before the interpreter is started on
    // it.
    std::fclose(f);
    std::string out;
    FILE* p = popen((std::string(DEBIAN_PYTHON) + " " + path).c_str(), "r");
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p))
        out += buf;
    if (p) pclose(p);
    return out;
}

TEST_F(ModuleParams, ModuleSignalStateShowsEveryCode) {
    // Process 1 of the first set reads codes 0, 2 and 6: No Video, No Audio, Phase Low. Codes such
    // as 9 for video and 0, 1, 7 or 8 for audio exercise the Normal fallback.
    const std::vector<std::vector<uint8_t>> states = {{0, 1, 7, 9, 2, 3, 4, 5, 6, 0, 1, 7},
                                                      {9, 9, 0, 1, 6, 5, 2, 3, 4, 2, 8, 3}};
    Module(15, 0x20060101); // the older state query
    Window();
    for (const auto& state : states) {
        Board([&state](zolemu::ModuleSetup& s) {
            std::copy(state.begin(), state.end(), s.videoAudioState.begin());
        });
        boxes.clear();
        Command(33074);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "WARNING");
        EXPECT_EQ(boxes[0].flags & 0xF0, MB_ICONEXCLAMATION);
        EXPECT_EQ(boxes[0].text, PythonLines(state));
    }
}

// The query does go out, as the frames show, but a refused read must not bring up a box with
// made-up states.
TEST_F(ModuleParams, ModuleSignalStateUnreadShowsNothing) {
    Module(15, 0x20060101);
    Board([](zolemu::ModuleSetup& s) { s.status = 0; });
    Window();
    Command(33074);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(emu.Frames().empty());
}

struct YDelayCase {
    const char* name;
    int type;
    BYTE kind;
    const char* text;   // the version text's 20-character entries
    const char* result; // "dialog", "old", "" (neither)
};

class YDelay : public ModuleParams, public ::testing::WithParamInterface<YDelayCase> {};

TEST_P(YDelay, ChecksTheFirmwareDate) {
    const YDelayCase& c = GetParam();
    tmodule& m = Module(c.type, 0x20120101);
    m.B_BoardClass = c.kind;
    Board([&c](zolemu::ModuleSetup& s) { s.versionText = c.text; });
    Window();
    // The Y Delay dialog opens and is cancelled.
    std::vector<UINT> opened;
    // Any modal dialog is cancelled so the command can return, but just the Y Delay one is
    // recorded. The observer holds a reference to the local vector, so it must be removed before
    // the test ends.
    CDialog::SetModalObserver([&](CDialog& d) {
        if (dynamic_cast<D_YDelay*>(&d)) opened.push_back(d.GetTemplateId());
        d.EndDialog(IDCANCEL);
    });
    Command(33043);
    CDialog::SetModalObserver(nullptr);
    const std::string r = c.result;
    EXPECT_EQ(opened, r == "dialog" ? std::vector<UINT>{342} : std::vector<UINT>{});
    if (r == "old") {
        EXPECT_EQ(Boxes(), std::vector<std::string>{"WARNING: BIOS Version is too old!!"});
    } else {
        EXPECT_TRUE(boxes.empty());
    }
    // Types 13 and 15 talk to the board even when the outcome is neither dialog nor warning; other
    // types must send nothing.
    EXPECT_EQ(emu.Frames().empty(), c.type != 13 && c.type != 15);
}

// Entries of 20 characters: the date at 9-18.
#define ENTRY(d) "BIOS Ver " d " "
// The limit lies between 04/30/2005 and 05/01/2005. For kind 0 the second entry decides: a 2001
// first entry does not block the dialog, and a 2009 one does not rescue an old second entry. An
// unreadable date counts as too old.
INSTANTIATE_TEST_SUITE_P(
    Firmware, YDelay,
    ::testing::Values(
        YDelayCase{"Kind2May2005", 15, 2, ENTRY("05/01/2005"), "dialog"},
        YDelayCase{"Kind2April2005", 15, 2, ENTRY("04/30/2005"), "old"},
        YDelayCase{"Kind2Year2004", 13, 2, ENTRY("12/31/2004"), "old"},
        YDelayCase{"Kind0SecondEntry", 15, 0, ENTRY("01/01/2001") ENTRY("06/01/2005"), "dialog"},
        YDelayCase{"Kind0SecondEntryOld", 15, 0, ENTRY("09/09/2009") ENTRY("03/01/2005"), "old"},
        YDelayCase{"Kind3Unreadable", 15, 3, "BIOS Ver xx/yy/zzzz ", "old"},
        YDelayCase{"Kind1ReadsOnly", 15, 1, ENTRY("05/01/2005"), ""},
        YDelayCase{"OtherFamily", 17, 2, ENTRY("05/01/2005"), ""}),
    [](const ::testing::TestParamInfo<YDelayCase>& p) { return std::string(p.param.name); });
#undef ENTRY

} // namespace
} // namespace controlwnd_test::module_timing_tests
