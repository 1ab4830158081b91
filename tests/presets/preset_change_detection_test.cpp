// Preset change detection over small work areas: the family-15 form and the older form, and the start
// values of the flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"

namespace preset_change_detection_tests {

namespace {

constexpr int kLink = 1;
constexpr int kId = 3;

// Looks for the lowest byte value that the mode table does not use, for cases where a preset names
// an unknown mode. It gives -1 if all 256 values are taken.
int MissingModeCode() {
    for (int code = 0; code < 256; ++code)
        if (std::find(std::begin(G_OutputModeCode), std::end(G_OutputModeCode), code) ==
            std::end(G_OutputModeCode))
            return code;
    return -1;
}

// Each image has 30 entries starting at 60, so image 2 begins at entry 120. The pointer goes
// straight into the global work area, and writes through it change the preset.
int* Image(int k) {
    return G_PresetZOL4.IDData + 60 + 30 * k;
}

// A second group of 51 entries per image starts at 250, so the one for image 1 begins at entry
// 301.
int* Block(int k) {
    return G_PresetZOL4.IDData + 250 + 51 * k;
}

class PresetChangeTest : public ::testing::Test {
  protected:
    // The module table and the work areas are global and outlive a test, so they are cleared each
    // time, and a new panel gives fresh flags.
    void SetUp() override {
        ClearModuleTable();
        ClearPresetWorkAreas();
        G_PresetZOL4 = tpresetzol4{};
        G_V = {kLink, kId, 0};
        panel_ = std::make_unique<D_Option>();
    }

    // Module kId of this type with `images` images on output 0, each image and the work areas alike.
    tmodule& Module(int type, int images) {
        tmodule& m = G_Module[kLink][kId];
        m.I_Style = type;
        m.B_ImageCount[0] = static_cast<short>(images);
        return m;
    }

    // The flags as the loader leaves them before the comparison.
    void Reset() {
        D_Option& o = *panel_;
        // Flags that start at 1 must be cleared by a difference, while the two bottom flags start
        // at 0 and must be set. The closed, label, border, safe-area and tally flags are not
        // touched, so they carry over between runs in one test.
        o.m_bModeSame = o.m_bStandardSame = o.m_bFadeSame = 1;
        o.m_bBottomSame = o.m_bHadBottom = 0;
        for (int k = 0; k < D_Option::kSlots; ++k)
            o.m_bAdjustSame[k] = o.m_bSourceSame[k] = 1;
    }

    // Returns the same panel each time, so a reference kept from an earlier run shows the flags of
    // the latest one.
    D_Option& Run(int form) {
        Reset();
        panel_->DetectPresetChanges(form);
        return *panel_;
    }

    std::unique_ptr<D_Option> panel_;
};

TEST_F(PresetChangeTest, EveryFlagStartsAtSendWhenThePanelIsCreated) {
    const D_Option& o = *panel_;
    int sum = o.m_bModeSame + o.m_bStandardSame + o.m_bFadeSame + o.m_bBottomSame + o.m_bHadBottom;
    for (int k = 0; k < D_Option::kSlots; ++k)
        sum += o.m_bKeepFullScreen[k] + o.m_bClosedSame[k] + o.m_bAdjustSame[k] + o.m_bSourceSame[k] +
               o.m_bLabelOff[k] + o.m_bLabelTextSame[k] + o.m_bBorderSame[k] + o.m_bSafeAreaSame[k] +
               o.m_bTallySame[k] + o.m_bLabelWasDirty[k];
    EXPECT_EQ(sum, 0);
    // The output initialisation reads the same storage.
    panel_->m_bModeSame = 1;
    // The differently named members read below must show these writes, so a change to either set
    // of names has to keep them on the same storage.
    panel_->m_bAdjustSame[2] = 1;
    EXPECT_EQ(o.m_OutputModeUnchanged, 1);
    EXPECT_EQ(o.m_PictureUnchanged[2], 1);
}

// Form 1 is the family-15 comparison and form 0 the older one. The first stores a mode code in its
// header, the second stores the table index itself.
struct ModeCase {
    const char* name;
    int form;
    int recordIndex;
    int presetIndex; // -1: a code missing from the mode table
    int same;
};

class PresetModeTest : public PresetChangeTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PresetModeTest, ModeFlag) {
    const ModeCase& c = GetParam();
    // 0x8D is family 13 with the high bit set, so the older form is also tested on a type whose
    // family has to be masked out.
    tmodule& m = Module(c.form == 1 ? 15 : 0x8D, 1);
    m.B_OutputMode[0] = c.recordIndex;
    if (c.form == 1)
        G_PresetRUV8004.header[4] =
            static_cast<BYTE>(c.presetIndex < 0 ? MissingModeCode() : G_OutputModeCode[c.presetIndex]);
    else
        G_PresetZOL4.IDData[2] = c.presetIndex;
    EXPECT_EQ(Run(c.form).m_bModeSame, c.same);
}

// Index 13 in the record counts as equal whatever the preset says. An unknown code is read as
// index 0, so it equals a record at 0 and differs from one at 4.
INSTANTIATE_TEST_SUITE_P(
    Forms, PresetModeTest,
    ::testing::Values(ModeCase{"Family15Equal", 1, 5, 5, 1}, ModeCase{"Family15Differs", 1, 5, 6, 0},
                      ModeCase{"Family15RecordIndex13Kept", 1, 13, 6, 1},
                      ModeCase{"Family15MissingCodeIsIndex0", 1, 0, -1, 1},
                      ModeCase{"Family15MissingCodeAgainst4", 1, 4, -1, 0},
                      ModeCase{"OlderEqual", 0, 7, 7, 1}, ModeCase{"OlderDiffers", 0, 7, 2, 0},
                      ModeCase{"OlderRecordIndex13Kept", 0, 13, 2, 1}),
    [](const ::testing::TestParamInfo<ModeCase>& p) { return std::string(p.param.name); });

TEST_F(PresetChangeTest, FadeAndStandardFlagsOfBothForms) {
    for (int form = 0; form < 2; ++form) {
        tmodule& m = Module(form == 1 ? 15 : 0x8D, 1);
        m.B_FadeTime = 40;
        m.B_VideoStandard[0] = 1;
        BYTE* h = G_PresetRUV8004.header;
        int* d = G_PresetZOL4.IDData;
        // Both work areas are filled in each round, so one body serves both forms: header bytes 9
        // and 5, or entries 42 and 1, hold the fade time and the standard.
        h[9] = 40, h[5] = 1, d[42] = 40, d[1] = 1;
        D_Option& o = Run(form);
        EXPECT_EQ(o.m_bFadeSame, 1) << form;
        EXPECT_EQ(o.m_bStandardSame, 1) << form;
        h[9] = 41, d[42] = 41;
        EXPECT_EQ(Run(form).m_bFadeSame, 0) << form;
        EXPECT_EQ(o.m_bStandardSame, 1) << form;
        h[5] = 0, d[1] = 0;
        EXPECT_EQ(Run(form).m_bStandardSame, 0) << form;
    }
}

TEST_F(PresetChangeTest, Family15FormAlwaysSendsTheBottomAndLeavesTallyFlags) {
    Module(15, 2);
    panel_->m_bTallySame[0] = 1;
    panel_->m_bTallySame[1] = 0;
    Reset();
    // Reset leaves this flag at 0, which would hide the effect. It is raised afterwards, and the
    // comparison is called directly because Run would reset it again.
    panel_->m_bBottomSame = 1;
    panel_->DetectPresetChanges(1);
    EXPECT_EQ(panel_->m_bBottomSame, 0);
    EXPECT_EQ(panel_->m_bTallySame[0], 1);
    EXPECT_EQ(panel_->m_bTallySame[1], 0);
}

TEST_F(PresetChangeTest, Family15WindowRecords) {
    tmodule& m = Module(15, 2);
    timage& im = m.B_Image[0][0];
    BYTE* r = G_PresetRUV8004.window[0];
    // Adjustment 0, 2, 1, 6, 7 from bytes 18 to 22; the label, the source, border and safe area.
    const int adjust[5] = {100, 110, 120, -5, 7};
    im.I_Adjust[0] = 100, im.I_Adjust[2] = 110, im.I_Adjust[1] = 120, im.I_Adjust[6] = -5, im.I_Adjust[7] = 7;
    // The value -5 is stored as byte 251, so the comparison has to read it back as signed for the
    // two to match.
    for (int k = 0; k < 5; ++k)
        r[18 + k] = static_cast<BYTE>(adjust[k]);
    im.I_Source = 3, r[23] = 3;
    std::strcpy(reinterpret_cast<char*>(im.I_LabelText), "CAM 1");
    std::strcpy(reinterpret_cast<char*>(r + 37), "CAM 1");
    im.I_LabelSize = 2, r[35] = 2;
    // The preset's value 9 includes the border width of 2, and 9 - 2 = 7 is what the record holds.
    r[24] = 2, im.I_Border = 2, r[146] = 9, im.I_LabelValues[1] = 7; // the border width comes off
    // Nine colour bytes, 0 to 160 in steps of 20, map row by row onto the 3 by 3 colours: byte 30
    // is k = 5, colour 1, part 2.
    for (int k = 0; k < 9; ++k)
        im.I_BorderColor[k / 3][k % 3] = r[25 + k] = static_cast<BYTE>(k * 20);
    // The preset keeps these fields in another order: 5 is in byte 127 and 6 in byte 129.
    im.I_SafeArea = {5, 6, 1, 0, 1};
    r[126] = 1, r[127] = 5, r[128] = 0, r[129] = 6, r[130] = 1;
    D_Option& o = Run(1);
    EXPECT_EQ(o.m_bAdjustSame[0], 1);
    EXPECT_EQ(o.m_bSourceSame[0], 1);
    EXPECT_EQ(o.m_bLabelOff[0], 1);
    EXPECT_EQ(o.m_bLabelTextSame[0], 1);
    EXPECT_EQ(o.m_bBorderSame[0], 1);
    EXPECT_EQ(o.m_bSafeAreaSame[0], 1);

    // Style byte 1 or more: values 2 and 1 come from bytes 124 and 125.
    G_PresetRUV8004.header[2] = 1;
    EXPECT_EQ(Run(1).m_bAdjustSame[0], 0);
    r[124] = 110, r[125] = 120;
    EXPECT_EQ(Run(1).m_bAdjustSame[0], 1);
    // With B_AudioOptP 1: 0, 2, 1 from bytes 163 to 165 and the nine extra bytes from 114.
    m.B_BoardOption[7] = 1;
    EXPECT_EQ(Run(1).m_bAdjustSame[0], 0);
    r[163] = 100, r[164] = 110, r[165] = 120;
    EXPECT_EQ(Run(1).m_bAdjustSame[0], 1);
    im.I_Adjust[6] = 50; // no longer compared
    EXPECT_EQ(Run(1).m_bAdjustSame[0], 1);
    // Byte 118 is the fifth extra byte, and its partner in the record is I_AdjustBytes[6], because
    // the extra bytes start at index 2 there.
    r[118] = 4;
    EXPECT_EQ(Run(1).m_bAdjustSame[0], 0);
    im.I_AdjustBytes[6] = 4;
    EXPECT_EQ(Run(1).m_bAdjustSame[0], 1);

    // One differing field each.
    r[23] = 4;
    // A 1 in byte 34 turns the label on. The next lines change the third letter of "CAM 1", a
    // colour byte that was 100, and the safe-area value that was 6.
    r[34] = 1;
    r[39] = 'X';
    r[30] = 1;
    r[129] = 7;
    Run(1);
    EXPECT_EQ(o.m_bSourceSame[0], 0);
    EXPECT_EQ(o.m_bLabelOff[0], 0);
    EXPECT_EQ(o.m_bLabelTextSame[0], 0);
    EXPECT_EQ(o.m_bBorderSame[0], 0);
    EXPECT_EQ(o.m_bSafeAreaSame[0], 0);
}

TEST_F(PresetChangeTest, OlderFormBottomImage) {
    struct Case {
        int recordToBack, presetToBack; // image marked to-back, -1 none
        int bottomSame, hadBottom;
    };
    // The bottom counts as the same when both sides mark the same image or neither marks one.
    // hadBottom looks at the record alone, so it is 1 for {2, -1} and 0 for {-1, 2}.
    const Case cases[] = {{1, 1, 1, 1}, {1, 2, 0, 1}, {-1, 2, 0, 0}, {2, -1, 0, 1}, {-1, -1, 1, 0}};
    for (const Case& c : cases) {
        tmodule& m = Module(0x8D, 4);
        for (int k = 0; k < 4; ++k) {
            // All four images are written in each case, which also removes the mark left by the
            // case before.
            m.B_Image[0][k].I_ToBack = k == c.recordToBack;
            Image(k)[22] = k == c.presetToBack;
        }
        const D_Option& o = Run(0);
        EXPECT_EQ(o.m_bBottomSame, c.bottomSame) << c.recordToBack << " " << c.presetToBack;
        EXPECT_EQ(o.m_bHadBottom, c.hadBottom) << c.recordToBack << " " << c.presetToBack;
    }
}

// Families 8, 9 and 11 keep an image full screen only if it is open and full screen on both sides,
// and call it unchanged when closed on both. Family 13 sets neither flag.
TEST_F(PresetChangeTest, OlderFormKeepFullScreenAndClosedOnPairFamilies) {
    for (int family : {8, 9, 11, 13}) {
        tmodule& m = Module(0x80 | family, 4);
        // Image 0 open full screen, kept; 1 open full screen, not in the preset; 2 closed, closed;
        // 3 closed, open in the preset.
        const int open[4] = {1, 1, 0, 0}, full[4] = {1, 1, 0, 0};
        const int presetOpen[4] = {1, 1, 0, 1}, presetFull[4] = {1, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            m.B_Image[0][k].I_IsOpen = open[k];
            m.B_Image[0][k].I_IsFullScreen = full[k];
            Image(k)[0] = presetOpen[k];
            Image(k)[2] = presetFull[k];
        }
        // Reset does not cover these two flag arrays, so they are cleared here to keep one
        // family's result out of the next.
        std::fill(std::begin(panel_->m_bKeepFullScreen), std::end(panel_->m_bKeepFullScreen), 0);
        std::fill(std::begin(panel_->m_bClosedSame), std::end(panel_->m_bClosedSame), 0);
        const D_Option& o = Run(0);
        const bool pairs = family != 13;
        const std::vector<int> keep(o.m_bKeepFullScreen, o.m_bKeepFullScreen + 4);
        const std::vector<int> closed(o.m_bClosedSame, o.m_bClosedSame + 4);
        EXPECT_EQ(keep, (pairs ? std::vector<int>{1, 0, 0, 0} : std::vector<int>{0, 0, 0, 0})) << family;
        EXPECT_EQ(closed, (pairs ? std::vector<int>{0, 0, 1, 0} : std::vector<int>{0, 0, 0, 0})) << family;
    }
}

TEST_F(PresetChangeTest, OlderFormAdjustment) {
    for (int audioOptP : {0, 1}) {
        tmodule& m = Module(0x8D, 1);
        m.B_BoardOption[7] = static_cast<BYTE>(audioOptP);
        timage& im = m.B_Image[0][0];
        const int values[5] = {100, 110, 120, -5, 7}; // 0, 2, 1, 6, 7
        const int places[5] = {0, 2, 1, 6, 7};
        for (int k = 0; k < 5; ++k) {
            im.I_Adjust[places[k]] = values[k];
            Image(0)[3 + k] = values[k];
        }
        for (int k = 0; k < 9; ++k)
            im.I_AdjustBytes[2 + k] = static_cast<BYTE>(Block(0)[40 + k] = 10 + k);
        EXPECT_EQ(Run(0).m_bAdjustSame[0], 1) << audioOptP;
        Image(0)[6] = 0; // value 6: compared only without B_AudioOptP
        // The expected flag equals the option: with 0 the value is compared and the flag drops to
        // 0, with 1 it is ignored and the flag stays 1. The extra byte below behaves the other way
        // round.
        EXPECT_EQ(Run(0).m_bAdjustSame[0], audioOptP) << audioOptP;
        Image(0)[6] = -5;
        Block(0)[44] = 99; // an extra byte: compared only with it
        EXPECT_EQ(Run(0).m_bAdjustSame[0], 1 - audioOptP) << audioOptP;
        // The earlier change is put back first, so that value 2 is the only difference left for
        // the last check.
        Block(0)[44] = 14;
        Image(0)[4] = 0; // value 2: always
        EXPECT_EQ(Run(0).m_bAdjustSame[0], 0) << audioOptP;
    }
}

TEST_F(PresetChangeTest, OlderFormSourceUsesTheVgaInputOnFamily11EvenImages) {
    tmodule& m = Module(0x8B, 2);
    for (int k = 0; k < 2; ++k) {
        m.B_Image[0][k].I_Source = 1;
        m.B_Image[0][k].I_VgaInput = 5;
        // The preset's 5 equals the VGA input and not the source of 1. On family 11 image 0
        // therefore matches and image 1 does not.
        Image(k)[1] = 5;
    }
    D_Option& o = Run(0);
    EXPECT_EQ(o.m_bSourceSame[0], 1);
    EXPECT_EQ(o.m_bSourceSame[1], 0);
    // On family 13 the source is compared for even images too, so image 0 now differs with the
    // same data.
    m.I_Style = 0x8D;
    Run(0);
    EXPECT_EQ(o.m_bSourceSame[0], 0);
    EXPECT_EQ(o.m_bSourceSame[1], 0);
}

TEST_F(PresetChangeTest, OlderFormLabelBorderSafeAreaAndTallyOfFamily13) {
    tmodule& m = Module(0x8D, 1);
    timage& im = m.B_Image[0][0];
    im.OSDString[0] = "Studio";
    G_PresetZOL4.OSDString[0][0] = "Studio";
    im.I_Flags = 1, Image(0)[8] = 1;
    // One entry packs both label values: 0x32 is 3 * 16 + 2, with the size in the high half and
    // the options in the low half.
    im.I_LabelSize = 3, im.I_LabelOptions = 2, Block(0)[32] = 0x32;
    im.I_Border = 4, Block(0)[12] = 4;
    im.I_SafeArea = {5, 6, 1, 0, 1};
    Block(0)[22] = 1, Block(0)[23] = 0, Block(0)[24] = 1, Block(0)[27] = 5, Block(0)[28] = 6;
    m.I_IsShow[0] = 1, Block(0)[25] = 1;
    D_Option& o = Run(0);
    EXPECT_EQ(o.m_bLabelOff[0], 0);
    EXPECT_EQ(o.m_bLabelTextSame[0], 1);
    EXPECT_EQ(o.m_bBorderSame[0], 1);
    EXPECT_EQ(o.m_bSafeAreaSame[0], 1);
    EXPECT_EQ(o.m_bTallySame[0], 1);
    // One entry of each group is changed: the text, the border, the second safe-area value from 6
    // to 7, and the tally.
    G_PresetZOL4.OSDString[0][0] = "Studio 2";
    Block(0)[15] = 1;
    Block(0)[28] = 7;
    Block(0)[30] = 2;
    Run(0);
    EXPECT_EQ(o.m_bLabelTextSame[0], 0);
    EXPECT_EQ(o.m_bBorderSame[0], 0);
    EXPECT_EQ(o.m_bSafeAreaSame[0], 0);
    EXPECT_EQ(o.m_bTallySame[0], 0);
}

// Types 18 and 20 keep their preset in their own work area: the mode comes from its header byte 3, the
// other settings are all sent.
TEST_F(PresetChangeTest, Types18And20UseTheirOwnHeaderAndSendTheRest) {
    for (int type : {18, 20}) {
        tmodule& m = Module(type, 2);
        m.B_OutputMode[0] = 6;
        BYTE* h = type == 18 ? G_PresetOstrell.header : G_PresetRUV8001.header;
        h[3] = static_cast<BYTE>(G_OutputModeCode[6]);
        G_PresetZOL4.IDData[2] = 9; // stale older area
        m.B_Image[0][1].I_ToBack = 1;
        // Reset leaves these flags alone, so they are raised here. The zero sum below then proves
        // that the comparison clears them for these types.
        for (int k = 0; k < D_Option::kSlots; ++k)
            panel_->m_bLabelTextSame[k] = panel_->m_bBorderSame[k] = panel_->m_bTallySame[k] = 1;
        D_Option& o = Run(0);
        EXPECT_EQ(o.m_bModeSame, 1) << type;
        EXPECT_EQ(o.m_bFadeSame + o.m_bStandardSame + o.m_bBottomSame, 0) << type;
        // This flag comes from the record's own to-back mark on image 1, so it is still set
        // although no preset image is compared.
        EXPECT_EQ(o.m_bHadBottom, 1) << type;
        int sum = 0;
        for (int k = 0; k < D_Option::kSlots; ++k)
            sum += o.m_bAdjustSame[k] + o.m_bSourceSame[k] + o.m_bLabelTextSame[k] + o.m_bBorderSame[k] +
                   o.m_bTallySame[k] + o.m_bLabelOff[k];
        EXPECT_EQ(sum, 0) << type;
        // The code of index 7 against a record at 6 shows that header byte 3 is really read.
        h[3] = static_cast<BYTE>(G_OutputModeCode[7]);
        EXPECT_EQ(Run(0).m_bModeSame, 0) << type;
    }
}

} // namespace

} // namespace preset_change_detection_tests
