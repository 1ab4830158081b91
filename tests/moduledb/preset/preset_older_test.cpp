// Older-family presets: the decoded work area (from a binary file or a text preset) applied to output 0
// and its first four images.
#include <cstring>
#include <string>

#include "common/temp_dir.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/preset/preset_text_ini.h"
#include "moduledb/preset/preset_zol4.h"
#include "preset_fixture.h"

namespace preset_test::preset_older_tests {
namespace {

// Checks how the integer entries, rates and texts of the older-family work area reach the module
// record. Most tests number the entries so that an expected value points back to its source, then
// call Apply and compare output 0. Which blocks are used depends on the module type, so tests also
// seed fields that a family must leave alone. The last two tests fill the work area by its real
// routes: an exported preset that is decoded again, and a text preset.
int* D() {
    return G_PresetZOL4.IDData;
}
// Image k starts at 60, 90, 120 or 150; offsets 0 to 27 of each group are used by the tests.
int ImageEntry(int k) {
    return 60 + 30 * k;
}
// A second group of entries for each image, starting at 250, 301, 352 and 403, for meter, tally
// and picture values.
int BlockEntry(int k) {
    return 250 + 51 * k;
}

// Clears the older work area and its extra texts before each test, since entries left from one
// test would be applied in the next. Apply takes no output number because this family writes to
// output 0.
class OlderPreset : public PresetTest {
  protected:
    void SetUp() override {
        PresetTest::SetUp();
        G_PresetZOL4 = tpresetzol4{};
        for (auto& s : G_PresetOSDExtra)
            s.clear();
    }
    void TearDown() override {
        G_PresetZOL4 = tpresetzol4{};
        PresetTest::TearDown();
    }
    static void Apply() { UpdataLoadIDImageData_ZOL4(kLink, kId); }
};

TEST_F(OlderPreset, ModuleAndImageEntries) {
    tmodule& m = Module(8, 4);
    // Seeded with a wrong size, so the check for 132 x 133 proves that entries 32 and 33 replace
    // it.
    m.B_OutputSize[0] = {1, 1};
    // Entry i holds 100 + i, so an expected 115 below means entry 15.
    for (int i = 1; i <= 49; ++i)
        D()[i] = 100 + i;
    // Set after the fill because this entry is an index into the mode tables, and one outside them
    // would read as 0.
    D()[2] = 7;
    // One bit for each image, lowest first: images 1 and 3 are marked.
    D()[21] = 0b1010;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 28; ++j)
            D()[ImageEntry(k) + j] = 10 * k + j;
    Apply();

    EXPECT_EQ(m.B_VideoStandard[0], 101);
    EXPECT_EQ(m.B_OutputMode[0], 7) << "a list index, not a code";
    EXPECT_EQ(m.B_OutputAspect[0].x, 103);
    EXPECT_EQ(m.B_OutputAspect[0].y, 104);
    EXPECT_EQ(m.B_InputOffset[0][3], 108);
    EXPECT_EQ(m.B_LayoutValues3[5], 109);
    EXPECT_EQ(m.B_LayoutValues3[6], 110);
    EXPECT_EQ(m.B_FullScreen[0], 111);
    EXPECT_EQ(m.B_LayoutNumber, 112);
    // The entries don't run in the order of the array: slot 0 comes from entry 15, slot 1 from 13
    // and slot 8 from 23.
    const int layout[9] = {115, 113, 114, 119, 120, 116, 117, 118, 123};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m.B_LayoutValues[i], layout[i]) << i;
    EXPECT_EQ(m.B_SerialPortValues[0], 122);
    EXPECT_EQ(m.B_LayoutValue, 124);
    EXPECT_EQ(m.B_BaudRateIndex, 125);
    EXPECT_EQ(m.B_OutputSize[0].width, 132);
    EXPECT_EQ(m.B_OutputSize[0].height, 133);
    EXPECT_EQ(m.B_FadeTime, 142);
    EXPECT_EQ(m.B_WndSeries_Slave1[0], 143);
    EXPECT_EQ(m.B_WndSeries_Slave2[1], 146);
    EXPECT_EQ(m.B_SlaveSeries[1], 148);
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 149);

    for (int k = 0; k < 4; ++k) {
        const timage& im = Image(0, k);
        const int v = 10 * k;
        EXPECT_EQ(im.I_LabelDirty, (0b1010 >> k) & 1) << k;
        EXPECT_EQ(im.I_IsOpen, v);
        EXPECT_EQ(im.I_Source, v + 1);
        EXPECT_EQ(im.I_IsFullScreen, v + 2);
        EXPECT_EQ(im.I_Adjust[0], v + 3);
        // Offsets 4 and 5 are crossed, going to slots 2 and 1. The underscan entries 24 and 25 are
        // crossed in the same way below.
        EXPECT_EQ(im.I_Adjust[2], v + 4);
        EXPECT_EQ(im.I_Adjust[1], v + 5);
        EXPECT_EQ(im.I_Adjust[6], v + 6);
        EXPECT_EQ(im.I_Adjust[7], v + 7);
        EXPECT_EQ(im.I_Flags, v + 8);
        EXPECT_EQ(im.I_IsCrop, v + 9);
        EXPECT_EQ(im.I_LabelValues[1], v + 11);
        EXPECT_EQ(im.I_LabelSize, v + 12);
        EXPECT_EQ(im.I_LabelPos[2], v + 15);
        EXPECT_EQ(im.TrimBottom(), v + 17);
        EXPECT_EQ(im.TrimRight(), v + 18);
        EXPECT_EQ(im.TrimTop(), v + 19);
        EXPECT_EQ(im.TrimLeft(), v + 20);
        EXPECT_EQ(im.I_DisplayValue, v + 21);
        EXPECT_EQ(im.I_ToBack, v + 22);
        const int underscan[5] = {v + 23, v + 25, v + 24, v + 26, v + 27};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(im.I_Underscan[i], underscan[i]) << k << " underscan " << i;
    }
}

TEST_F(OlderPreset, OverlayFullScreenAndTrimRules) {
    struct Row {
        // Only the low byte counts, so 0x103 acts as 3. The values 4 and 7, above 3, become 2.
        int overlay, expected;
    } rows[] = {{7, 2}, {3, 3}, {0x103, 3}, {4, 2}, {0, 0}};
    for (const Row& r : rows) {
        Module(13, 4);
        D()[228] = r.overlay;
        Apply();
        EXPECT_EQ(M().B_OutputState[0], r.expected) << r.overlay;
    }

    D()[11] = 0;
    D()[ImageEntry(2) + 2] = 1;
    // Trims are kept as one byte: 300 - 256 = 44.
    D()[ImageEntry(0) + 17] = 300;
    Apply();
    EXPECT_EQ(M().B_FullScreenImage[0], 2) << "the full-screen image wins over the 99 of entry 11";
    EXPECT_EQ(Image(0, 0).TrimBottom(), 44);
    // With no image marked as full screen, the module falls back to the value for none, so the 2
    // from the step before must not remain.
    D()[ImageEntry(2) + 2] = 0;
    Apply();
    EXPECT_EQ(M().B_FullScreenImage[0], kNoFullScreenImage);
}

TEST_F(OlderPreset, ListIndexOutsideTheModeTablesReadsAsZero) {
    Module(9, 4);
    // Tries the first index past the table, a far larger one and a negative one, since both ends
    // need a bound.
    for (int index : {kOutputModeCount, 255, -1}) {
        D()[2] = index;
        Apply();
        EXPECT_EQ(M().B_OutputMode[0], 0) << index;
    }
}

TEST_F(OlderPreset, PictureAdjustmentDefaultsWhenAllNineAreZero) {
    Module(13, 4);
    // One nonzero entry among the nine is enough to keep the stored values of image 1: slot 4
    // reads 9 and the other eight stay 0. Image 0 has nine zeros and gets the defaults.
    D()[BlockEntry(1) + 44] = 9;
    // These pairs belong to images 0 and 2 only, so image 1 keeps 0. They are cut to a byte: 0x1F0
    // becomes 0xF0.
    for (int i = 0; i < 2; ++i) {
        D()[511 + i] = 0x1F0 + i;
        D()[513 + i] = 30 + i;
    }
    Apply();
    const BYTE defaults[9] = {128, 8, 160, 2, 64, 6, 16, 4, 4};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Image(0, 0).I_AdjustBytes[2 + i], defaults[i]) << i;
        EXPECT_EQ(Image(0, 1).I_AdjustBytes[2 + i], i == 4 ? 9 : 0) << i;
    }
    EXPECT_EQ(Image(0, 0).I_AdjustBytes[0], 0xF0);
    EXPECT_EQ(Image(0, 0).I_AdjustBytes[1], 0xF1);
    EXPECT_EQ(Image(0, 2).I_AdjustBytes[1], 31);
    EXPECT_EQ(Image(0, 1).I_AdjustBytes[0], 0);
}

TEST_F(OlderPreset, MeterShareOfTheWindowHeight) {
    Module(13, 4);
    D()[32] = 800;
    D()[33] = 400;
    for (int k = 0; k < 2; ++k) {
        // Rates for image k start at 20 * k + 4, ordered left, top, right, bottom. Here (0.75 -
        // 0.25) * 400 gives a window 200 pixels high, and 50 of 200 is 25 percent.
        double* r = G_PresetZOL4.ImageWndCropSideRate + 20 * k + 4;
        r[1] = 0.25;
        r[3] = 0.75; // 200 pixels high
        D()[BlockEntry(k) + 4] = 50;
    }
    // The rates of image 1 no longer count: 50 of 400 is 12.5 percent, rounded to 13.
    D()[ImageEntry(1) + 2] = 1; // full screen: the whole output height
    Apply();
    EXPECT_EQ(Image(0, 0).I_Meter.Values[3], 50);
    EXPECT_EQ(Image(0, 0).I_Meter.Values[7], 25);
    EXPECT_EQ(Image(0, 1).I_Meter.Values[7], 13);
    EXPECT_EQ(Image(0, 2).I_Meter.Values[7], 0) << "a window without height";
}

TEST_F(OlderPreset, FamilyBlocksGoOnlyWhereTheyBelong) {
    // Makes each entry from 200 to 519 a value from 1 to 7, never 0, so a block copied by mistake
    // shows up against fields that are zero or seeded.
    auto fill = [] {
        for (int i = 200; i < 520; ++i)
            D()[i] = 1 + i % 7;
    };
    tmodule& m = Module(8, 4);
    fill();
    Apply();
    EXPECT_EQ(m.B_ColorKey[0][0], D()[229]);
    EXPECT_EQ(m.B_ColorKey[0][2], D()[231]);
    EXPECT_EQ(Image(0, 0).I_Meter.Bytes[0], 0);

    // Refers to the same slot as m, so the colour key written for family 8 is still there. The
    // 0x55 pattern replaces it to tell an untouched field from a copied one.
    tmodule& n = Module(13, 4);
    std::memset(n.B_ColorKey, 0x55, sizeof n.B_ColorKey);
    Apply();
    EXPECT_EQ(n.B_ColorKey[0][0], 0x55) << "family 13 keeps its colour key";
    EXPECT_EQ(Image(0, 1).I_Meter.Bytes[0], D()[205]);
    EXPECT_EQ(Image(0, 3).I_Meter.Bytes[9], D()[223]);
    EXPECT_EQ(Image(0, 2).I_BorderColor[4][1], D()[452 + 18 + 4]);
    EXPECT_EQ(n.B_YDelay[2], D()[510]);

    // Family 13 filled the meter and border fields of this slot, and Module doesn't clear them, so
    // the table is emptied before the new patterns are set.
    ClearModuleTable();
    tmodule& o = Module(9, 4);
    std::memset(&o.B_Image[0][0].I_Meter, 0x33, sizeof(tmeter));
    std::memset(o.B_Image[0][0].I_BorderColor, 0x44, sizeof o.B_Image[0][0].I_BorderColor);
    o.I_IsShow[0] = 6;
    o.B_TallyColor[0][1] = 7;
    fill();
    Apply();
    const timage& im = Image(0, 0);
    EXPECT_EQ(im.I_Meter.Bytes[9], 0x33);
    // An untouched int shows the seeded byte four times.
    EXPECT_EQ(im.I_Meter.Values[7], 0x33333333);
    EXPECT_EQ(im.I_BorderColor[0][0], 0x44);
    EXPECT_EQ(im.I_BorderColor[5][2], 0x44);
    EXPECT_EQ(o.I_IsShow[0], 6);
    EXPECT_EQ(o.B_TallyColor[0][1], 7);
}

TEST_F(OlderPreset, TallyOnlyForBoardClassZeroOrOne) {
    for (BYTE boardClass : {0, 1, 2, 3}) {
        // Without this, the tally colour written for class 0 or 1 would still be there when
        // classes 2 and 3 expect 0.
        ClearModuleTable();
        tmodule& m = Module(18, 4);
        m.B_BoardClass = boardClass;
        m.I_IsShow[0] = 9;
        // All four images write to the same output field, in order, so 1, 2, 3, 4 ends as 4 and 10
        // to 13 ends as 13.
        for (int k = 0; k < 4; ++k) {
            D()[BlockEntry(k) + 25] = k + 1;
            D()[BlockEntry(k) + 29] = 10 + k;
        }
        // Cut to its low byte, 0xAB, and applied for each board class, unlike the tally values.
        D()[232] = 0x1AB;
        Apply();
        const bool tally = boardClass <= 1;
        EXPECT_EQ(m.I_IsShow[0], tally ? 4 : 9) << "the last image wins";
        EXPECT_EQ(m.B_TallyColor[0][0], tally ? 13 : 0);
        EXPECT_EQ(m.B_PresetOutputByte[0], 0xAB);
    }
}

TEST_F(OlderPreset, Family15ClockAndMonitorBlock) {
    tmodule& m = Module(15, 4);
    m.B_BaudRateIndex = 3;
    m.B_BoardOption[5] = 1;
    // The entry that sets the baud rate in other families; a value other than 3 is needed to show
    // that family 15 ignores it.
    D()[25] = 9;
    const double rates[4] = {0.1, 0.2, 0.3, 0.4};
    std::memcpy(G_PresetZOL4.ClockRate, rates, sizeof rates);
    D()[1000] = 0x141;
    D()[1001] = 5;
    D()[1007] = 6;
    D()[1008] = 1;
    D()[1009] = 2;
    D()[1045] = 11;
    D()[1050] = 12;
    D()[1051 + 5] = 0x80;
    D()[1072] = 0x0B;
    D()[1073] = 1;
    D()[1075] = 2;
    D()[1076] = 3;
    D()[1077] = 4;
    const std::string name(40, 'N');
    struct Row {
        int n;
        // The count is held between 0 and 31, so 40 gives 31 characters and -3 gives an empty
        // text.
        std::size_t expected;
    } rows[] = {{5, 5}, {40, 31}, {-3, 0}};
    for (const Row& r : rows) {
        G_PresetOSDExtra[0] = name;
        D()[1010] = r.n;
        Apply();
        const auto* text = reinterpret_cast<const char*>(m.B_Clock[0].ClockText);
        EXPECT_EQ(strnlen(text, sizeof m.B_Clock[0].ClockText), r.expected) << r.n;
    }
    // The stored text also limits the length: a count of 20 with three characters must not read
    // past them.
    G_PresetOSDExtra[0] = "abc";
    D()[1010] = 20;
    Apply();
    EXPECT_STREQ(reinterpret_cast<const char*>(m.B_Clock[0].ClockText), "abc") << "n beyond the text";

    const tclock& c = m.B_Clock[0];
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(c.ClockRate[i], rates[i]);
    // Only the low byte of 0x141 is kept.
    EXPECT_EQ(c.ClockFlags, 0x41u);
    EXPECT_EQ(c.ClockCount, 5);
    EXPECT_EQ(c.ClockBackColor[2], 6);
    EXPECT_EQ(c.ClockLabelFlags, 1);
    EXPECT_EQ(c.ClockLabelSize, 2);
    EXPECT_EQ(c.ClockLabelFore[0], 11);
    EXPECT_EQ(c.ClockLabelBack[2], 12);
    EXPECT_EQ(c.ClockBorder, 0x0B);
    EXPECT_EQ(m.B_BaudRateIndex, 3) << "family 15 keeps its baud rate";
    EXPECT_EQ(Image(0, 1).I_MeterWordB, 0x80);
    EXPECT_EQ(Image(0, 1).I_MeterBytes[8], 0x10) << "k1 = 0 and k5 = 1: the fixed meter group";
    EXPECT_EQ(m.B_AudioSetting[0].H, 1);
    EXPECT_EQ(m.B_AudioSetting[0].A, 2);
    EXPECT_EQ(m.B_AudioSetting[0].I, 3);
    EXPECT_EQ(m.B_AudioChannel[0][2], 4);
}

// A record exported as an older-family preset, decoded and applied again, keeps what the file carries.
TEST_F(OlderPreset, ExportDecodeApplyKeepsTheRecord) {
    // Runs once for a type with a colour key and once for one with meter, border and audio blocks,
    // as they carry different fields.
    for (int family : {8, 13}) {
        tmodule& a = Module(family, 4);
        a.B_OutputMode[0] = 5;
        a.B_VideoStandard[0] = 1;
        a.B_FullScreen[0] = 1;
        a.B_InputOffset[0][2] = -3;
        a.B_LayoutValues[6] = 4;
        a.B_SerialPortValues[0] = 2;
        a.B_BaudRateIndex = 6;
        a.B_FadeTime = 9;
        a.B_WndTop_ZOL4x[0] = 3;
        a.B_OutputState[0] = 1;
        std::memcpy(a.B_ColorKey[0], "\x10\x20\x30", 3);
        std::memcpy(a.B_YDelay, "\x03\x04\x05", 3);
        for (int k = 0; k < 4; ++k) {
            timage& im = a.B_Image[0][k];
            im.I_IsOpen = 1;
            im.I_Source = k + 1;
            im.I_Adjust[0] = 10 + k;
            im.I_Adjust[2] = 20 + k;
            im.I_Adjust[6] = -5;
            im.I_Flags = 1;
            im.I_Trim[1] = 7 + k;
            im.I_Underscan[2] = -2;
            im.I_CropGoalLeftRate = 0.25 * k;
            im.I_CropGoalBottomRate = 0.5;
            im.I_SavedRate[2] = 0.75;
            im.I_LabelDirty = k % 2;
            im.OSDString[0] = "cam" + std::to_string(k);
            im.I_AdjustBytes[0] = 40 + k;
            im.I_AdjustBytes[5] = 50 + k;
            im.I_Border = 0x83;
            im.I_BorderColor[1][2] = 0x66;
            im.I_SafeArea.I_Show43 = 1;
            im.I_SafeArea.I_SafeL2Ratio = 90;
            im.I_LabelColor[5] = 0x77;
            im.I_Meter.Values[4] = 1000 + k;
            im.I_Meter.Bytes[3] = 5;
        }
        a.B_AudioSource[2] = 3;
        a.B_AudioSource[8] = 1;
        // A copy, not a reference: a and b are the same slot, which is cleared before the preset
        // is applied.
        const tmodule before = a;

        ASSERT_GT(BuildPresetZOL4(kLink, kId, "round"), 0);
        ClearModuleTable();
        // The type and counts are set again before decoding, because clearing the table removed
        // them.
        tmodule& b = Module(family, 4);
        DecodePresetZOL4(kLink, kId);
        Apply();

        EXPECT_EQ(b.B_OutputMode[0], 5);
        // The test never set a size, so this one must come from the mode table at index 5.
        EXPECT_EQ(b.B_OutputSize[0].width, G_OutputModeSize[5].width);
        EXPECT_EQ(b.B_VideoStandard[0], 1);
        EXPECT_EQ(b.B_FullScreen[0], 1);
        EXPECT_EQ(b.B_InputOffset[0][2], -3);
        EXPECT_EQ(b.B_LayoutValues[6], 4);
        EXPECT_EQ(b.B_SerialPortValues[0], 2);
        EXPECT_EQ(b.B_BaudRateIndex, 6);
        EXPECT_EQ(b.B_FadeTime, 9);
        EXPECT_EQ(b.B_WndTop_ZOL4x[0], 3);
        EXPECT_EQ(b.B_OutputState[0], 1);
        for (int k = 0; k < 4; ++k) {
            const timage& x = before.B_Image[0][k];
            const timage& y = b.B_Image[0][k];
            EXPECT_EQ(y.I_IsOpen, 1);
            EXPECT_EQ(y.I_Source, x.I_Source);
            EXPECT_EQ(y.I_Adjust[0], x.I_Adjust[0]);
            EXPECT_EQ(y.I_Adjust[2], x.I_Adjust[2]);
            EXPECT_EQ(y.I_Adjust[6], -5);
            EXPECT_EQ(y.I_Flags, 1);
            EXPECT_EQ(y.TrimBottom(), x.TrimBottom());
            EXPECT_EQ(y.I_Underscan[2], -2);
            EXPECT_DOUBLE_EQ(y.I_CropGoalLeftRate, x.I_CropGoalLeftRate);
            EXPECT_DOUBLE_EQ(y.I_CropGoalBottomRate, 0.5);
            EXPECT_DOUBLE_EQ(y.I_SavedRate[2], 0.75);
            EXPECT_EQ(y.I_LabelDirty, x.I_LabelDirty);
            // The file has these two bytes for images 0 and 2 only, so 1 and 3 are not compared.
            if (k == 0 || k == 2) {
                EXPECT_EQ(y.I_AdjustBytes[0], x.I_AdjustBytes[0]);
            }
            if (family == 8) {
                // Family 8 brings back the names of images 0 and 2 only. The checks after this
                // block concern fields that only the other family is expected to keep, so they are
                // skipped.
                EXPECT_EQ(y.OSDString[0], k % 2 == 0 ? x.OSDString[0] : "") << k;
                continue;
            }
            EXPECT_EQ(y.OSDString[0], x.OSDString[0]);
            EXPECT_EQ(y.I_AdjustBytes[5], x.I_AdjustBytes[5]);
            EXPECT_EQ(y.I_Border, 0x83);
            EXPECT_EQ(y.I_BorderColor[1][2], 0x66);
            EXPECT_EQ(y.I_SafeArea.I_Show43, 1);
            EXPECT_EQ(y.I_SafeArea.I_SafeL2Ratio, 90);
            EXPECT_EQ(y.I_LabelColor[5], 0x77);
            EXPECT_EQ(y.I_Meter.Values[4], x.I_Meter.Values[4]);
            EXPECT_EQ(y.I_Meter.Bytes[3], 5);
        }
        if (family == 8) {
            EXPECT_EQ(b.B_ColorKey[0][1], 0x20);
        } else {
            EXPECT_EQ(b.B_AudioSource[2], 3);
            EXPECT_EQ(b.B_AudioSource[8], 1);
            EXPECT_EQ(b.B_YDelay[1], 4);
        }
        // Module changes only a few fields, so values from this round would otherwise pass for
        // results of the next.
        ClearModuleTable();
    }
}

// A text preset written by Python's configparser, read and applied.
TEST_F(OlderPreset, TextPresetAppliedToTheRecord) {
    TempDir dir;
    const std::string path = dir.file("t.N04");
    // The test stops here if the script fails, since there would be no valid preset to read.
    ASSERT_EQ(std::system((std::string("/usr/bin/python3 ") + PRESET_INI_WRITER + " " + path).c_str()), 0);
    tmodule& m = Module(5, 4);
    // Fills the shared work area, which Apply then copies into the record, so the order can't be
    // changed.
    ReadPresetINI(path);
    Apply();
    EXPECT_EQ(m.B_VideoStandard[0], 1);
    EXPECT_EQ(m.B_OutputMode[0], 12);
    EXPECT_EQ(m.B_OutputAspect[0].x, -16);
    EXPECT_EQ(m.B_InputOffset[0][0], 42);
    EXPECT_EQ(Image(0, 0).I_IsOpen, 1);
    EXPECT_EQ(Image(0, 0).TrimBottom(), 44);
    EXPECT_EQ(Image(0, 0).OSDString[0], "Camera 1");
    EXPECT_EQ(Image(0, 3).OSDString[3], std::string(254, 'x'));
    EXPECT_DOUBLE_EQ(Image(0, 0).I_CropSourceLeftRate, 0.125);
    EXPECT_DOUBLE_EQ(Image(0, 0).I_CropGoalLeftRate, 0.5);
    // 0.15 has no exact binary form, unlike 0.125 and 0.5, so the comparison has to allow for
    // rounding.
    EXPECT_DOUBLE_EQ(Image(0, 0).I_CropGoalRightRate, 0.15);
    EXPECT_EQ(m.RouterSourceOSD[9][3], "Src");
    EXPECT_EQ(m.RouterOSDx[2], 15);
}

} // namespace
} // namespace preset_test::preset_older_tests
