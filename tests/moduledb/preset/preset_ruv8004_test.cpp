// RUV-8004 and RUV-8016 presets: header, window records and the clock window. The default safe area and
// the analog clock size go to and come from the module emulator over a real link.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/emulator_link.h"
#include "common/temp_dir.h"
#include "ctrl_zol/command_frame.h"
#include "moduledb/ansi_text.h"
#include "preset_fixture.h"
#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

namespace preset_test::preset_ruv8004_tests {
namespace {

constexpr BYTE kQuadFlagForTest = 0x40; // quad mode in the model flag byte

// Header bytes of the one global preset. Apply reads them and in places writes back to them, so
// some tests check H() again after the call.
BYTE* H() {
    return G_PresetRUV8004.header;
}
// Raw bytes of window record i in the same global preset. The index is not checked. A test that
// applies the preset twice rewrites only the bytes that differ.
BYTE* R(int i) {
    return G_PresetRUV8004.window[i];
}
// Decodes the global preset into the module table for one sub-ID of the fixed test link and
// module. Nothing is returned: tests read the outcome from the tmodule, timage and tclock entries.
void Apply(int sid = 0) {
    UpdataLoadIDImageData_FileStruct(kLink, kId, sid);
}
// Window record rectangle in pixels: left, top, right, bottom.
void PutWindow(int i, int left, int top, int right, int bottom) {
    PutBE(R(i) + 2, left);
    PutBE(R(i) + 4, top);
    PutBE(R(i) + 6, right);
    PutBE(R(i) + 8, bottom);
}
// Clock rectangle in the same edge order as PutWindow, but stored in the header at bytes 30 to 37,
// two bytes an edge. Apply may enlarge it to a minimum size or add a label height.
void PutClock(int left, int top, int right, int bottom) {
    PutBE(H() + 30, left);
    PutBE(H() + 32, top);
    PutBE(H() + 34, right);
    PutBE(H() + 36, bottom);
}

// Fixture for presets whose effect is checked in the module table alone. Every test starts on the
// 1024 x 768 output mode, so expected rates are pixels divided by 1024 and 768 unless the test
// says otherwise.
class RUV8004Preset : public PresetTest {
  protected:
    void SetUp() override {
        PresetTest::SetUp();
        G_ZOLNet[kLink].m_SendState = 1; // only the emulator suite lets commands out
        G_AnsiCodePage = 1252;
        H()[4] = 2; // 1024 x 768
    }
    void TearDown() override {
        G_ZOLNet[kLink].m_SendState = 0;
        // The code page is a global that one test switches to 1251, so it is put back for whatever
        // runs next.
        G_AnsiCodePage = 1252;
        PresetTest::TearDown();
    }
};

// Most bytes get their own index or another distinct value, so a field filled from the wrong
// offset shows up. The preset is applied to sub-ID 1, which separates per-output fields from those
// of the whole module.
TEST_F(RUV8004Preset, HeaderFields) {
    tmodule& m = Module(16, 2);
    // These fields are seeded with non-zero values because the preset must clear them; starting
    // from zero, the checks below could not tell a reset from no action.
    m.B_LayoutNumber = 8;
    m.B_LayoutValues[4] = 3;
    m.B_InputOffset[1][2] = 5;
    m.B_AudioSource[4] = 2;
    m.B_DVISwitch = 0x55;
    // Dates are written as hex digits in year, month, day order, so they compare as plain
    // integers. This one is the last day before the DVI switch is taken from the header.
    SetDates(0x20061113, 0);
    H()[3] = 7;
    H()[4] = G_OutputModeCode[3];
    H()[5] = 1;
    H()[6] = 0;
    // Image 1 is named as the full-screen image while byte 6 turns full screen off. Apply must
    // ignore the name and also overwrite byte 7 in the preset itself.
    H()[7] = 1;
    H()[9] = 0x21;
    // One byte carries two settings: 0x06 comes out as window top 2 and clock layer 1.
    H()[10] = 0x06;
    for (int j = 0; j < 4; ++j) {
        // The upper six bits are set on purpose and must be dropped: 0xFC | 3 is 0xFF and has to
        // come out as source 3.
        H()[11 + j] = static_cast<BYTE>(0xFC | j);
        H()[17 + j] = static_cast<BYTE>(3 - j);
    }
    for (int b = 22; b <= 29; ++b)
        H()[b] = static_cast<BYTE>(b);
    H()[106] = 0x66;
    H()[107] = 1;
    H()[108] = 2;
    // Two fields share this byte: the low nibble 3 goes to the audio setting and the high nibble 5
    // to the audio channel.
    H()[109] = 0x53;
    H()[110] = 0x0A;
    for (int b = 111; b <= 125; ++b)
        H()[b] = static_cast<BYTE>(b);
    H()[134] = 0xF0;
    Apply(1);

    EXPECT_EQ(m.B_BaudRateIndex, 7);
    EXPECT_EQ(m.B_OutputMode[1], 3);
    EXPECT_EQ(m.B_OutputSize[1].width, G_OutputModeSize[3].width);
    EXPECT_EQ(m.B_VideoStandard[1], 1);
    EXPECT_EQ(m.B_LayoutNumber, 0);
    EXPECT_EQ(m.B_LayoutValues[4], 0);
    EXPECT_EQ(m.B_InputOffset[1][2], 0);
    EXPECT_EQ(m.B_WndSeries_Slave2[1], 3);
    EXPECT_EQ(m.B_SlaveSeries[0], 1);
    EXPECT_EQ(m.B_FullScreen[1], 0);
    EXPECT_EQ(m.B_FullScreenImage[1], kNoFullScreenImage);
    EXPECT_EQ(H()[7], kNoFullScreenImage) << "module full screen off: no full-screen image";
    EXPECT_EQ(Image(1, 1).I_IsFullScreen, 0);
    EXPECT_EQ(m.B_FadeTime, 0x21);
    EXPECT_EQ(m.B_WndTop_ZOL4x[1], 2);
    EXPECT_EQ(m.B_ClockLayer[1], 1);
    // Slots 0 to 3 come from bytes 11 to 14 and slots 6 to 9 from bytes 17 to 20. Slot 4 was
    // seeded with 2 and has to end at 0.
    const BYTE sources[10] = {0, 1, 2, 3, 0, 0, 3, 2, 1, 0};
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(m.B_AudioSource[j], sources[j]) << j;
    EXPECT_EQ(m.B_OutputState[1], 22);
    EXPECT_EQ(m.B_BorderSwitch[1], 23);
    EXPECT_EQ(m.B_LabelValues[1][0], 24);
    EXPECT_EQ(m.B_MeterTransparency[1], 25);
    EXPECT_EQ(m.B_MeterSetting[1], 26);
    EXPECT_EQ(m.B_Tally_Table[1][2], 29);
    EXPECT_EQ(m.B_LabelValues[1][1], 0x66) << "byte 106 belongs to the output applied";
    EXPECT_EQ(m.B_LabelValues[0][1], 0) << "output 0 keeps its own";
    EXPECT_EQ(m.B_AudioSetting[1].H, 1);
    EXPECT_EQ(m.B_AudioSetting[1].A, 2);
    EXPECT_EQ(m.B_AudioSetting[1].I, 3);
    EXPECT_EQ(m.B_AudioChannel[1][2], 5) << "the monitored process's channel";
    EXPECT_EQ(m.B_ClockSetting, 0x0A);
    EXPECT_EQ(m.B_PresetOutputByte[1], 111);
    EXPECT_EQ(m.B_CloseCaption[1], 112);
    EXPECT_EQ(m.B_Alarm_SignalType[1], 113) << "Signal Format Switch";
    EXPECT_EQ(m.B_Alarm_SignalTypeColor[1][0], 114) << "Signal Format Font Color Index";
    EXPECT_EQ(m.B_Alarm_SignalTypeColor[1][1], 115) << "Signal Format Background Color Index";
    EXPECT_EQ(m.B_YClamp, 116);
    EXPECT_EQ(m.B_DVISwitch, 0x55) << "firmware before 2006-11-14 keeps the DVI switch";
    EXPECT_EQ(m.B_AudioSetting[1].D, 118);
    EXPECT_EQ(m.B_AudioSetting[1].G, 121);
    EXPECT_EQ(m.B_AudioSettingMore[1][3], 125);
    EXPECT_EQ(m.B_ImageFlags, 0xF0);

    // With the firmware one day newer, the same header now delivers byte 117 and replaces the 0x55
    // that survived the first call.
    SetDates(0x20061114, 0);
    Apply(1);
    EXPECT_EQ(m.B_DVISwitch, 117);
}

// Each date pair straddles a gate by one day: byte 111 counts from 2006-02-09 and byte 116 from
// 2006-11-11. Below the second gate the clamp is 0x40, not the 0x22 stored in the header.
TEST_F(RUV8004Preset, Family15FirmwareGates) {
    tmodule& m = Module(15, 1);
    m.B_BaudRateIndex = 4;
    H()[3] = 9;
    H()[111] = 0x0F;
    H()[116] = 0x22;
    struct Row {
        DWORD date;
        int outputByte, yClamp;
    } rows[] = {
        {0x20060208, 0, 0x40}, {0x20060209, 0x0F, 0x40}, {0x20061110, 0x0F, 0x40}, {0x20061111, 0x0F, 0x22}};
    for (const Row& r : rows) {
        // Cleared for each row, so a value left by the row before cannot pass for one read from
        // the header.
        m.B_PresetOutputByte[0] = 0;
        SetDates(r.date, 0);
        Apply();
        EXPECT_EQ(m.B_BaudRateIndex, 4) << "family 15 keeps its baud rate";
        EXPECT_EQ(m.B_PresetOutputByte[0], r.outputByte) << std::hex << r.date;
        EXPECT_EQ(m.B_YClamp, r.yClamp) << std::hex << r.date;
    }
}

// Follows four records through scaling, the open test and the crop test. Positions become
// fractions of the output: 192 / 768 is 0.25 and 512 / 1024 is 0.5.
TEST_F(RUV8004Preset, WindowGeometryAndOpenState) {
    Module(16, 4);
    // Full screen is on and names image 3, so that image alone gets the full-screen flag.
    H()[6] = 1;
    H()[7] = 3;
    // The left edge is stored as 0x8064. With the top bit removed it is 0x64, or 100 pixels, which
    // gives the rate 100 / 1024.
    R(0)[2] = 0x80; // bit 7 of the first byte is not part of the value
    R(0)[3] = 0x64;
    PutBE(R(0) + 4, 192);
    PutBE(R(0) + 6, 512);
    PutBE(R(0) + 8, 384);
    // Windows 1 and 2 are equally wide and differ only in height. The one 9 lines high stays
    // closed and the one 11 lines high opens, so the limit lies between the two.
    PutWindow(1, 0, 0, 8, 9);
    PutWindow(2, 0, 0, 8, 11);
    PutWindow(3, 0, 0, 1024, 768);
    // Bytes 10 to 17 hold the crop rectangle, scaled like the window: 256 / 1024 is 0.25 and 384 /
    // 768 is 0.5. Record 3 covers the full 1024 x 768 and so does not count as cropped.
    PutBE(R(0) + 10, 256);
    PutBE(R(0) + 12, 0);
    PutBE(R(0) + 14, 768);
    PutBE(R(0) + 16, 384);
    PutBE(R(3) + 14, 1024);
    PutBE(R(3) + 16, 768);
    Apply();
    EXPECT_EQ(Window(Image(0, 0)), (std::vector<double>{100 / 1024.0, 0.25, 0.5, 0.5}));
    EXPECT_EQ(Crop(Image(0, 0)), (std::vector<double>{0.25, 0.0, 0.75, 0.5}));
    EXPECT_EQ(Image(0, 0).I_IsOpen, 1);
    EXPECT_EQ(Image(0, 0).I_IsCrop, 1);
    EXPECT_EQ(Image(0, 1).I_IsOpen, 0);
    EXPECT_EQ(Image(0, 2).I_IsOpen, 1);
    EXPECT_EQ(Image(0, 3).I_IsCrop, 0) << "the whole source";
    EXPECT_EQ(Image(0, 3).I_IsFullScreen, 1);
    EXPECT_EQ(Image(0, 2).I_IsFullScreen, 0);
    EXPECT_EQ(M().B_FullScreenImage[0], 3);
    // The saved rectangle returns to the whole unit square for every image, whatever window or
    // crop the record gives.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::vector<double>(std::begin(Image(0, i).I_SavedRate), std::end(Image(0, i).I_SavedRate)),
                  (std::vector<double>{0, 0, 1, 1}));
}

// The factor is the line count of the video standard, 480 or 576, divided by twice the window
// height. Half is added before truncating toward zero: -10 x 2.88 + 0.5 is -28.3, which becomes
// -28 and is stored as the byte 228.
TEST_F(RUV8004Preset, ContrastAndSaturationScaledForSmallWindows) {
    struct Row {
        int family, height, standard;
        int contrast, saturation;
    } rows[] = {
        {16, 100, 0, 120, 233}, // 2 x 240 / 200 = 2.4: 50 -> 120, -10 -> -23.5 -> -23
        {16, 100, 1, 144, 228}, // 2 x 288 / 200
        {15, 100, 0, 50, 246},  // family 15 keeps the stored bytes
        {16, 300, 0, 50, 246},  // doubled to 600: above 480, kept
        {16, 8, 0, 238, 107},   // below 16 pixels counts as 32: 15 x, low 8 bits
    };
    for (const Row& r : rows) {
        Module(r.family, 1);
        H()[5] = static_cast<BYTE>(r.standard);
        PutWindow(0, 0, 0, 512, r.height);
        R(0)[18] = 7;
        R(0)[19] = 50;
        R(0)[20] = static_cast<BYTE>(-10);
        R(0)[21] = static_cast<BYTE>(-3);
        R(0)[22] = 9;
        Apply();
        const timage& im = Image(0, 0);
        EXPECT_EQ(im.I_Adjust[0], 7);
        EXPECT_EQ(im.I_Adjust[2], r.contrast) << r.family << " " << r.height;
        EXPECT_EQ(im.I_Adjust[1], r.saturation) << r.family << " " << r.height;
        // Byte 21 is read as a signed value, while the scaled contrast and saturation are kept as
        // 0 to 255.
        EXPECT_EQ(im.I_Adjust[6], -3);
        EXPECT_EQ(im.I_Adjust[7], 9);
    }
}

// The preset kind in header byte 2 picks where the picture values come from. Kind 1 takes contrast
// and saturation from bytes 124 and 125; a negative kind takes all six values from bytes 163 to
// 168, but only with board option 7 set.
TEST_F(RUV8004Preset, AlternativePictureValues) {
    tmodule& m = Module(15, 1);
    for (int b = 163; b <= 168; ++b)
        R(0)[b] = static_cast<BYTE>(b);
    R(0)[124] = 60;
    R(0)[125] = 61;
    H()[2] = 1;
    Apply();
    EXPECT_EQ(Image(0, 0).I_Adjust[2], 60);
    EXPECT_EQ(Image(0, 0).I_Adjust[1], 61);
    H()[2] = 0x81; // negative kind
    Apply();
    EXPECT_EQ(Image(0, 0).I_Adjust[2], 0);
    m.B_BoardOption[7] = 1;
    Apply();
    // The record order differs from the order in I_Adjust: the second and third bytes go to
    // entries 2 and 1, the fifth and sixth to entries 5 and 4.
    const int* a = Image(0, 0).I_Adjust;
    EXPECT_EQ((std::vector<int>{a[0], a[2], a[1], a[3], a[5], a[4]}),
              (std::vector<int>{163, 164, 165, 166, 167, 168}));
}

// The defaults replace the nine bytes only when all of them are zero. One non-zero byte, as in
// record 1, keeps the whole group as stored, zeros included.
TEST_F(RUV8004Preset, NineAdjustmentBytes) {
    Module(15, 2);
    // The group starts at byte 114, so byte 118 is its fifth entry and shows up at k = 4.
    R(1)[118] = 5;
    Apply();
    const BYTE defaults[9] = {128, 8, 160, 2, 64, 6, 16, 4, 4};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(Image(0, 0).I_AdjustBytes[2 + k], defaults[k]) << k;
        EXPECT_EQ(Image(0, 1).I_AdjustBytes[2 + k], k == 4 ? 5 : 0) << k;
    }
}

// In quad mode the windows form a 2 x 2 grid and the rectangles in the records are not used, so
// none are written here. On some output modes the column boundary sits slightly left of centre,
// for example 42 / 85, about 0.494, while the row boundary stays at 0.5.
TEST_F(RUV8004Preset, QuadLayoutMovesTheColumnBoundary) {
    struct Row {
        int code;
        double middle;
    } rows[] = {{2, 0.5}, {38, 42.0 / 85}, {21, 42.0 / 85}, {33, 43.0 / 87}, {41, 43.0 / 87}};
    for (const Row& r : rows) {
        tmodule& m = Module(15, 4);
        m.B_ModelBytes[2] = kQuadFlagForTest;
        SetDates(0x20070628, 0);
        H()[4] = static_cast<BYTE>(r.code);
        // The clock is switched on in the header, so the cleared flag checked below is the work of
        // quad mode.
        H()[38] = 0x01;
        Apply();
        EXPECT_EQ(Window(Image(0, 0)), (std::vector<double>{0, 0, r.middle, 0.5})) << r.code;
        EXPECT_EQ(Window(Image(0, 1)), (std::vector<double>{r.middle, 0, 1, 0.5})) << r.code;
        EXPECT_EQ(Window(Image(0, 3)), (std::vector<double>{r.middle, 0.5, 1, 1})) << r.code;
        EXPECT_EQ(Image(0, 2).I_IsOpen, 1);
        EXPECT_EQ(M().B_Clock[0].ClockFlags & 1, 0u) << "quad mode hides the clock";
    }
    // One day below the firmware gate the flag has no effect. The 8 x 8 record then counts as a
    // normal window and is too small to open, whereas quad mode would have opened it.
    tmodule& m = Module(15, 1);
    m.B_ModelBytes[2] = kQuadFlagForTest;
    SetDates(0x20070627, 0);
    PutWindow(0, 0, 0, 8, 8);
    Apply();
    EXPECT_EQ(Image(0, 0).I_IsOpen, 0) << "older firmware has no quad mode";
}

// Family 15 changes its reading of bytes 35 and 36 with the firmware. Before 2006-01-02 it agrees
// with family 16: 0x93 gives size 3 and 0x25 gives options 5. From that date the size is a signed
// byte, 0x84 being -124, and the options come out as 1.
TEST_F(RUV8004Preset, LabelSizeOffsetAndOptions) {
    struct Row {
        int family;
        DWORD date, osd;
        int kind;
        BYTE size, options;
        int labelSize, labelOptions;
    } rows[] = {
        {16, 0x20080101, 0x20080101, 0, 0x93, 0x25, 0x03, 0x05},
        {15, 0x20060101, 0, 0, 0x93, 0x25, 0x03, 0x05},
        {15, 0x20060102, 0, 0, 0x84, 0x25, -124, 1},
        {15, 0x20060102, 0x20070723, 5, 0x04, 0, 3, 1},
        {15, 0x20070723, 0, 3, 0x03, 0, 2, 1},
        {15, 0x20070723, 0, 3, 0x0C, 0, 11, 1},
        {15, 0x20070723, 0, 4, 0x03, 0, 3, 1},
    };
    for (const Row& r : rows) {
        Module(r.family, 1);
        SetDates(r.date, r.osd);
        H()[2] = static_cast<BYTE>(r.kind);
        R(0)[35] = r.size;
        R(0)[36] = r.options;
        Apply();
        EXPECT_EQ(Image(0, 0).I_LabelSize, r.labelSize) << r.family << " " << std::hex << r.date;
        EXPECT_EQ(Image(0, 0).I_LabelOptions, r.labelOptions) << r.family << " " << std::hex << r.date;
    }
    Module(16, 1);
    R(0)[146] = 10;
    // The border width is taken off the label offset: 10 - 3 is 7. With bit 7 set in the border
    // byte nothing is taken off, and 10 - 12 stops at 0. I_Border keeps the full byte in all three
    // cases.
    for (auto [border, offset] : {std::pair{0x03, 7}, {0x83, 10}, {0x0C, 0}}) {
        R(0)[24] = static_cast<BYTE>(border);
        Apply();
        EXPECT_EQ(Image(0, 0).I_LabelValues[1], offset) << border;
        EXPECT_EQ(Image(0, 0).I_Border, border);
    }
}

// The UTF-16 label names as iconv gives them for the bytes 0x80..0xFF: one line "A", byte, "z" each,
// converted in one run that drops what the code page lacks (a line of two characters).
TEST_F(RUV8004Preset, Utf16LabelNamesMatchIconv) {
    TempDir dir;
    {
        std::ofstream in(dir.file("in"), std::ios::binary);
        for (int b = 0x80; b <= 0xFF; ++b)
            in << 'A' << static_cast<char>(b) << "z\n";
    }
    const std::string command =
        "iconv -c -f CP1252 -t UTF-16LE " + dir.file("in") + " > " + dir.file("out") + " 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), -1); // -c: a non-zero status when a byte was dropped
    std::ifstream out(dir.file("out"), std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    // Walks the output one 16-bit unit at a time, so a line ends only where both bytes together
    // form a newline, low byte first.
    for (std::size_t at = 0, begin = 0; at + 1 < all.size(); at += 2)
        if (all[at] == '\n' && all[at + 1] == 0) {
            lines.push_back(all.substr(begin, at - begin));
            begin = at + 2;
        }
    // The loop below finds its line by position, so a missing line would shift every comparison
    // after it.
    ASSERT_EQ(lines.size(), 128u);

    Module(15, 1);
    // Kind 2 in the header and 0x03 in record byte 34 together request UTF-16 on family 15.
    H()[2] = 0x02;
    R(0)[34] = 0x03;
    int failures = 0;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string name = std::string("A") + static_cast<char>(b) + "z";
        const std::string& expected = lines[static_cast<std::size_t>(b - 0x80)];
        // A converted line has three characters of two bytes each. Four bytes mean that iconv
        // dropped the middle one.
        const bool converts = expected.size() == 6;
        failures += converts ? 0 : 1;
        // The name field is cleared before each name so nothing of the previous one follows the
        // three new bytes.
        std::memset(R(0) + 37, 0, 34);
        std::memcpy(R(0) + 37, name.data(), name.size());
        Apply();
        const timage& im = Image(0, 0);
        const std::string got(reinterpret_cast<const char*>(im.I_LabelText), 8);
        if (converts)
            EXPECT_EQ(got, expected + std::string(2, '\0')) << std::hex << b;
        else
            EXPECT_EQ(got, std::string(8, '\0'))
                << "a byte the code page lacks leaves the name cleared " << std::hex << b;
        EXPECT_EQ(im.OSDString[0], name) << "the OSD text stays ANSI";
    }
    EXPECT_EQ(failures, 5) << "0x81, 0x8D, 0x8F, 0x90 and 0x9D are not in the code page";
}

// UTF-16 needs family 15, kind 2 and bit 1 of record byte 34; each row of the second part breaks
// one of these. The first part checks the cut: 31 characters go in and 16 come out, filling bytes
// 0 to 31.
TEST_F(RUV8004Preset, Utf16OnlyWhenAskedAndCutToTheField) {
    Module(15, 1);
    H()[2] = 0x02;
    R(0)[34] = 0x03;
    const std::string name(31, 'L');
    std::memcpy(R(0) + 37, name.data(), name.size());
    // The field is filled with 0x7E first, so the zeros expected behind the text prove that Apply
    // writes the whole field.
    std::memset(Image(0, 0).I_LabelText, 0x7E, sizeof Image(0, 0).I_LabelText);
    Apply();
    const BYTE* text = Image(0, 0).I_LabelText;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(text[2 * i], 'L') << i;
        EXPECT_EQ(text[2 * i + 1], 0) << i;
    }
    for (std::size_t i = 32; i < sizeof Image(0, 0).I_LabelText; ++i)
        ASSERT_EQ(text[i], 0) << "16 characters and the zero fill the name field; byte " << i;

    struct Row {
        int family, kind;
        BYTE use;
    } ansi[] = {{15, 0x03, 0x03}, {15, 0x02, 0x01}, {16, 0x02, 0x03}};
    for (const Row& r : ansi) {
        Module(r.family, 1);
        H()[2] = static_cast<BYTE>(r.kind);
        R(0)[34] = r.use;
        Apply();
        // As ANSI the same name needs one byte a character, so all 31 characters fit without a
        // cut.
        EXPECT_STREQ(reinterpret_cast<const char*>(Image(0, 0).I_LabelText), name.c_str());
    }

    // The code page is a setting.
    Module(15, 1);
    H()[2] = 0x02;
    R(0)[34] = 0x02;
    // Under code page 1251 the byte 0xC0 is U+0410, stored low byte first as 0x10, 0x04. The zero
    // in the next byte ends the name after this one character.
    R(0)[37] = 0xC0;
    R(0)[38] = 0;
    G_AnsiCodePage = 1251;
    Apply();
    EXPECT_EQ(Image(0, 0).I_LabelText[0], 0x10);
    EXPECT_EQ(Image(0, 0).I_LabelText[1], 0x04);
}

// I_MeterBytes[4] is module state, not preset data: it decides whether the pair from record bytes
// 94 and 95 lands in slots 0 and 1 or in slots 2 and 3. It has to be set before Apply runs.
TEST_F(RUV8004Preset, MetersAndTheMeterGroupRule) {
    tmodule& m = Module(16, 2);
    for (int sid : {0, 1}) {
        m.B_Image[sid][1].I_MeterBytes[4] = 1; // image 1 shows its second pair
        for (int i = 0; i < 2; ++i) {
            // Slots 0 and 3 start as 0xEE, so the zeros expected in the pair that is not shown
            // prove it was cleared.
            m.B_Image[sid][i].I_MeterBytes[0] = 0xEE;
            m.B_Image[sid][i].I_MeterBytes[3] = 0xEE;
            R(i)[93] = 0x0F;
            R(i)[94] = 0x41;
            R(i)[95] = 0x42;
            R(i)[97] = 0x43;
            R(i)[147] = 0x80;
            for (int b = 148; b <= 151; ++b)
                R(i)[b] = static_cast<BYTE>(b);
            R(i)[153] = 1;
            R(i)[154] = 2;
            R(i)[155] = 3;
            R(i)[156] = 4;
        }
    }
    // This option triggers the group rule, which on sub-ID 0 computes slot 8 instead of copying
    // record byte 151. Applying to both sub-IDs shows the two outcomes side by side.
    m.B_BoardOption[4] = 1;
    Apply(0);
    Apply(1);
    const timage& a = Image(0, 0);
    const timage& b = Image(0, 1);
    EXPECT_EQ(a.I_MeterWordA, 0x0F);
    // Byte 147 is signed, so 0x80 reads as -128.
    EXPECT_EQ(a.I_MeterWordB, -128);
    EXPECT_EQ((std::vector<int>{a.I_MeterBytes[0], a.I_MeterBytes[1], a.I_MeterBytes[2], a.I_MeterBytes[3]}),
              (std::vector<int>{0x41, 0x42, 0, 0}));
    EXPECT_EQ((std::vector<int>{b.I_MeterBytes[0], b.I_MeterBytes[1], b.I_MeterBytes[2], b.I_MeterBytes[3]}),
              (std::vector<int>{0, 0, 0x41, 0x42}));
    EXPECT_EQ(a.I_Meter.Bytes[0], 0x43);
    EXPECT_EQ(a.I_Meter.Bytes[2], 4);
    EXPECT_EQ(a.I_MeterBytes[5], 148);
    EXPECT_EQ(a.I_MeterBytes[7], 150);
    EXPECT_EQ(a.I_MeterBytes[8], 0x10) << "k1 = 0 and k4 = 1 on sub-ID 0";
    EXPECT_EQ(Image(1, 0).I_MeterBytes[8], 151) << "other sub-IDs take the record's byte";
    EXPECT_EQ(a.I_MeterExtra[1], 2);
    EXPECT_EQ(a.I_AlarmBytes[0], 3);
}

// The same record is read under three firmware dates. Byte 152, the aspect mode, is ignored under
// the first date, as is byte 157 for the input area: 4 is expected although the byte holds 7. The
// TSL address 11 is the value of byte 161, and under the last date it is no longer taken from
// there.
TEST_F(RUV8004Preset, RecordFieldsByFirmware) {
    Module(15, 1);
    R(0)[126] = 1;
    R(0)[127] = 80;
    R(0)[128] = 0;
    R(0)[129] = 90;
    // Bytes 132 to 135 become -1, -2, -3 and -4. The expected underscan order is -1, -3, -2, -4,
    // so the two middle values change places on loading.
    R(0)[130] = 1;
    for (int b = 132; b <= 135; ++b)
        R(0)[b] = static_cast<BYTE>(-(b - 131));
    R(0)[136] = 1;
    R(0)[152] = 0x10; // neither 4:3 nor 16:9 under the 7-bit mask; 4:3 under the 4-bit one
    for (int b = 157; b <= 162; ++b)
        R(0)[b] = static_cast<BYTE>(b - 150);
    R(0)[183] = 0x5C;
    struct Row {
        DWORD date;
        int aspectMode, aspectX, area0, tsl;
    } rows[] = {{0x20060209, 0, 0, 4, 11}, {0x20060725, 0x10, 0, 7, 11}, {0x20061124, 0x10, 0, 7, 0}};
    for (const Row& r : rows) {
        // The table is emptied for each row, so fields that a date leaves alone do not keep the
        // values of the previous row.
        ClearModuleTable();
        Module(15, 1);
        SetDates(r.date, 0);
        Apply();
        const timage& im = Image(0, 0);
        EXPECT_EQ(im.I_AspectMode, r.aspectMode) << std::hex << r.date;
        EXPECT_EQ(im.I_AspectX, r.aspectX) << std::hex << r.date;
        EXPECT_EQ(im.I_InputArea[0], r.area0) << std::hex << r.date;
        EXPECT_EQ(im.I_TSLAddress, r.tsl) << std::hex << r.date;
        EXPECT_EQ(im.I_SafeArea.I_SafeL1On, 1);
        EXPECT_EQ(im.I_SafeArea.I_SafeL1Ratio, 80);
        EXPECT_EQ(im.I_SafeArea.I_SafeL2Ratio, 90);
        EXPECT_EQ(im.I_SafeArea.I_Show43, 1);
        EXPECT_EQ((std::vector<int>(std::begin(im.I_Underscan), std::end(im.I_Underscan))),
                  (std::vector<int>{-1, -3, -2, -4, 1}));
        EXPECT_EQ(im.I_CropKey.Bytes[4], 0x5C);
    }
    // With only four bits counted, 0x10 becomes 0, which stands for 4:3 and sets the aspect width
    // to 4. Under the wider mask it matched neither format and left 0.
    H()[2] = 0x05; // low nibble 5: only the low four bits of the aspect mode count
    SetDates(0x20060725, 0);
    Apply();
    EXPECT_EQ(Image(0, 0).I_AspectX, 4);
    Module(16, 1);
    Apply();
    EXPECT_EQ(Image(0, 0).I_InputArea[3], 9) << "only family 15 reads the input area";
}

// Covers the three states of byte 171: values with the switch bit 0x80, values without it, and the
// default request 0x01. Only the last discards the stored values and puts in the full range 0 to
// 4095.
TEST_F(RUV8004Preset, SafeAreaValuesGivenByTheRecord) {
    Module(15, 1);
    R(0)[171] = 0x80;
    for (int k = 0; k < 4; ++k)
        PutBE(R(0) + 175 + 2 * k, 10 * (k + 1));
    R(0)[172] = 7;
    Apply();
    // A reference to the live table entry, so each later Apply shows through it without fetching
    // the image again.
    const tcropkey& key = Image(0, 0).I_CropKey;
    EXPECT_EQ(key.Bytes[0], 0x80);
    EXPECT_EQ(key.Bytes[1], 7);
    EXPECT_EQ((std::vector<int>{key.Values[0], key.Values[1], key.Values[2], key.Values[3]}),
              (std::vector<int>{10, 20, 30, 40}));
    R(0)[171] = 0x00; // values given without the switch bit: kept, the bit added
    Apply();
    EXPECT_EQ(key.Bytes[0], 0x80);
    EXPECT_EQ(key.Values[3], 40);
    R(0)[171] = 0x01; // the default switch
    Apply();
    EXPECT_EQ(key.Bytes[0], 0x81);
    EXPECT_EQ((std::vector<int>{key.Values[0], key.Values[1], key.Values[2], key.Values[3]}),
              (std::vector<int>{0, 4095, 0, 4095}));
}

// The clock is scaled to a reduced height: 768 - 4 = 764 lines with font 0 and 768 - 2 = 766 with
// font 1. The label adds 49 lines below the clock, so bottom 100 becomes 149.
TEST_F(RUV8004Preset, ClockWindowOfTheOlderFamilies) {
    tmodule& m = Module(16, 0);
    m.B_ClockFont = 0; // two lines less: the clock lives in H - 4
    PutClock(100, 50, 300, 100);
    H()[38] = 0x41;
    H()[46] = 0x01;
    H()[47] = 2;
    Apply();
    const tclock& c = m.B_Clock[0];
    EXPECT_DOUBLE_EQ(c.ClockRate[0], 100 / 1024.0);
    EXPECT_DOUBLE_EQ(c.ClockRate[1], 50 / 764.0);
    EXPECT_DOUBLE_EQ(c.ClockRate[2], 300 / 1024.0);
    EXPECT_DOUBLE_EQ(c.ClockRate[3], (100 + 49) / 764.0) << "the older label heights";
    EXPECT_EQ(c.ClockFlags, 0x41u) << "family 16 keeps the analog bit";

    m.B_ClockFont = 1;
    PutClock(0, 700, 10, 760);
    Apply();
    EXPECT_DOUBLE_EQ(c.ClockRate[1], 700 / 766.0);
    EXPECT_DOUBLE_EQ(c.ClockRate[3], 1.0) << "cut to the output";
}

// The 30 x 10 rectangle is too small in every row and grows from its top left corner at 100, 50.
// With font 0 it becomes 112 x 17, so right is 212 and bottom 67 plus the label. Font 1 takes a
// square size picked by the border byte.
TEST_F(RUV8004Preset, Family15ClockSizes) {
    struct Row {
        BYTE font, flags, border;
        DWORD osd;
        int right, bottom;
        // Header byte 105 holds a flag in bit 0 and the size index above it: 0x05 >> 1 is 2 and
        // 0x13 >> 1 is 9. A bad index is removed from the stored border, which leaves 0x01. The
        // first row also loses the analog bit 0x40.
        BYTE flagsAfter, borderAfter;
    } rows[] = {
        {0, 0x41, 0, 0x20070723, 212, 67 + 24, 0x01, 0},        // digital: at least 112 x 17, label 24
        {0, 0x01, 0, 0x20070722, 212, 67 + 23, 0x01, 0},        // the older label heights
        {1, 0x01, 0x05, 0x20070723, 356, 306 + 24, 0x01, 0x05}, // index 2: 256, label added
        {1, 0x01, 0x13, 0x20070723, 292, 242 + 24, 0x01, 0x01}, // index 9 is out of range: 192
    };
    for (const Row& r : rows) {
        tmodule& m = Module(15, 0);
        m.B_ClockFont = r.font;
        SetDates(0x20070101, r.osd);
        PutClock(100, 50, 130, 60);
        H()[38] = r.flags;
        H()[46] = 0x01;
        H()[47] = 0;
        H()[105] = r.border;
        Apply();
        const tclock& c = m.B_Clock[0];
        const int height = 768 - (r.font == 0 ? 2 : 0) - 2;
        EXPECT_DOUBLE_EQ(c.ClockRate[2], r.right / 1024.0) << int(r.font) << " " << int(r.border);
        EXPECT_DOUBLE_EQ(c.ClockRate[3], r.bottom / static_cast<double>(height)) << int(r.font);
        EXPECT_EQ(c.ClockFlags, r.flagsAfter);
        // The corrected flags are written back to the header too, so preset and module table
        // agree.
        EXPECT_EQ(H()[38], r.flagsAfter);
        EXPECT_EQ(c.ClockBorder, r.borderAfter);
    }
}

// The preset goes to sub-ID 1 and fills clock 1, except for byte 48, which lands in the record of
// output 0. The label name follows the same rule as window names: bit 1 of the label flags asks
// for UTF-16.
TEST_F(RUV8004Preset, ClockBytesAndLabelName) {
    tmodule& m = Module(15, 0, 0);
    SetDates(0x20070723, 0);
    H()[2] = 0x02;
    H()[39] = 0x0B;
    for (int b = 40; b <= 45; ++b)
        H()[b] = static_cast<BYTE>(b);
    H()[46] = 0x03;
    H()[47] = 3;
    H()[48] = 0x48;
    // The letter t is not a hex digit, so the first escape ends before it. In code page 1252 the
    // byte 0xE9 has the same number in Unicode, hence 0xE9, 0 in the expected text.
    const std::string name = "Studio \xE9t\xE9";
    std::memcpy(H() + 49, name.data(), name.size());
    H()[99] = 99;
    H()[104] = 104;
    Apply(1);
    const tclock& c = m.B_Clock[1];
    EXPECT_EQ(c.ClockCount, 0x0B);
    EXPECT_EQ(c.ClockFontColor[0], 40);
    EXPECT_EQ(c.ClockBackColor[2], 45);
    EXPECT_EQ(c.ClockLabelFlags, 0x03);
    EXPECT_EQ(c.ClockLabelSize, 2) << "size 3 of the newer OSD with a preset kind below 4";
    EXPECT_EQ(c.ClockLabelFore[0], 99);
    EXPECT_EQ(c.ClockLabelBack[2], 104);
    EXPECT_EQ(m.B_Clock[0].ClockExtend, 0x48) << "output 0's clock record";
    const BYTE utf16[] = {'S', 0,   't', 0,    'u', 0,   'd', 0,    'i', 0, 'o',
                          0,   ' ', 0,   0xE9, 0,   't', 0,   0xE9, 0,   0, 0};
    EXPECT_EQ(std::memcmp(c.ClockText, utf16, sizeof utf16), 0);

    // With bit 1 cleared, the same name bytes are stored unconverted.
    H()[46] = 0x01;
    Apply(1);
    EXPECT_STREQ(reinterpret_cast<const char*>(c.ClockText), name.c_str());
}

// The module emulator on loopback: the safe-area command and the analog clock size on the wire.
class RUV8004LinkPreset : public RUV8004Preset {
  protected:
    static constexpr int kWaitMs = 3000;
    static void SetUpTestSuite() {
        emu = std::make_unique<zolemu::Emulator>();
        model = std::make_unique<zolemu::ModuleModel>(*emu);
        model->SetIdentification({});
        ASSERT_TRUE(emu->Start());
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink], *emu, kWaitMs));
    }
    // The link is closed while the emulator still runs, and the model goes before the emulator it
    // was built on.
    static void TearDownTestSuite() {
        CZOL_Net& net = G_ZOLNet[kLink];
        DisconnectDataLink(net);
        net.m_Style[kId] = 0;
        net.m_UBBIOSver[kId] = 0;
        model.reset();
        emu.reset();
    }
    void SetUp() override {
        RUV8004Preset::SetUp();
        // Undoes the send block that the base SetUp has just set, so it must come after that call.
        G_ZOLNet[kLink].m_SendState = 0;
        G_ZOLNet[kLink].m_Style[kId] = 15;
        zolemu::ModuleSetup setup;
        setup.style = 15;
        model->SetModule(kId, setup);
        // Frames recorded by earlier tests are dropped, because the tests check frame counts and
        // positions from zero.
        emu->ClearRecords();
    }
    static inline std::unique_ptr<zolemu::Emulator> emu;
    static inline std::unique_ptr<zolemu::ModuleModel> model;
};

// Three windows are applied, but only window 2 asks for the default area, so exactly one frame may
// leave.
TEST_F(RUV8004LinkPreset, DefaultSafeAreaIsSentForItsWindow) {
    Module(15, 3);
    SetDates(0x20071031, 0);
    G_ZOLNet[kLink].m_UBBIOSver[kId] = 0x20071029; // firmware that takes the area block
    for (int i = 0; i < 3; ++i)
        R(i)[171] = 0x80; // values given: nothing to send
    R(2)[171] = 0x01;
    R(2)[172] = 0x11;
    R(2)[173] = 0x22;
    R(2)[174] = 0x33;
    R(2)[130] = 1;
    Apply();
    ASSERT_TRUE(emu->WaitFrames(1, kWaitMs));
    const auto frames = emu->Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, kId);
    // The second byte is the window index, and 0x81 is the switch byte with the default bit.
    // Record bytes 172 to 174 follow it unchanged, then the limits 0, 4095, 0, 4095 with the high
    // byte first: 0x0F, 0xFF is 4095.
    const std::vector<uint8_t> expected = {0x6A, 2, 0,    0,    1, 0x81, 0x11, 0x22, 0x33,
                                           0,    0, 0x0F, 0xFF, 0, 0,    0x0F, 0xFF};
    EXPECT_EQ(frames[0].data, expected);
    EXPECT_EQ(Image(0, 2).I_CropKey.Bytes[0], 0x81);
}

TEST_F(RUV8004LinkPreset, ValuesGivenSendNothing) {
    Module(15, 2);
    SetDates(0x20071031, 0);
    for (int i = 0; i < 2; ++i) {
        R(i)[171] = 0x80;
        for (int k = 0; k < 4; ++k)
            PutBE(R(i) + 175 + 2 * k, 10 * (k + 1));
    }
    R(1)[171] = 0x00; // no switch bit but values: kept, nothing sent
    Apply();
    // There is no frame to wait for here, so a stray one is given 50 ms to arrive before the list
    // is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(emu->Frames().empty());
    EXPECT_EQ(Image(0, 1).I_CropKey.Values[2], 30);
}

// With font 1 and the analog bit set, the clock size is read from the module. It replaces the 30 x
// 10 rectangle but keeps its corner: 100 + 320 is 420 and 50 + 240 is 290.
TEST_F(RUV8004LinkPreset, AnalogClockSizeFromTheModule) {
    tmodule& m = Module(15, 0);
    m.B_ClockFont = 1;
    SetDates(0x20060322, 0);
    model->SetMemory(kId, 6, 0x38, 4, {2});
    // Both sizes are stored low byte first: 0x40, 0x01 is 0x0140, or 320, and 0xF0 is 240.
    model->SetMemory(kId, 6, 0x38, 4 * 2 + 5, {0x40, 0x01, 0, 0, 0xF0, 0, 0, 0}); // 320 x 240
    PutClock(100, 50, 130, 60);
    H()[38] = 0x41;
    H()[46] = 0x01; // no label height for an analog clock
    H()[105] = 0x04;
    Apply();
    EXPECT_DOUBLE_EQ(m.B_Clock[0].ClockRate[2], 420 / 1024.0);
    EXPECT_DOUBLE_EQ(m.B_Clock[0].ClockRate[3], 290 / 766.0);
    ASSERT_TRUE(emu->WaitFrames(2, kWaitMs));
    // The size block is fetched by the second command, whose fifth data byte carries its address,
    // 13.
    EXPECT_EQ(emu->Frames()[1].data[4], 4 * 2 + 5);
}

} // namespace
} // namespace preset_test::preset_ruv8004_tests
