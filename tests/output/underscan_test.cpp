// "Underscan" over emulated modules: opening states, the scroll steps by real input, the underscan
// frames of newer boards, the window or re-crop of older ones, Default, OK, Cancel and the group OK.
#include <cstdio>
#include <string>
#include <vector>

#include "audio/ostrell_set_meter_dialog.h"
#include "crop_dialog_fixture.h"
#include "moduledb/tables/meter_fields.h"
#include "output/underscan.h"

namespace output_dialogs::underscan_tests {
namespace {

using D = D_Underscan;
using Bytes = std::vector<uint8_t>;
// First data byte of an underscan frame. UnderscanFrames() matches on it, so window positions,
// crops and meter commands are not counted.
constexpr uint8_t kUnderscanCommand = 0x7A;

// Fixture for D_Underscan on image 0. A test fills the module's record with WithUnderscan(), runs
// the dialog through Open(), and checks the bars, the record and the frames the emulator received.
// I_Underscan holds left, width, top, height and switch in that order, while the frame carries
// left, top, width, height and switch.
class Underscan : public OutputDialogs {
  protected:
    // Module `id` of that kind and board generation, image 0's underscan as given.
    timage& WithUnderscan(Kind kind, int generation, std::vector<int> values, int id = 1) {
        tmodule& m = Module(kind, id);
        // The generation decides how a step goes out: the tests use 2 for a board that takes the
        // underscan command and 1 for one that gets the window position or a re-crop instead.
        m.B_BoardClass = static_cast<BYTE>(generation);
        timage& im = m.B_Image[0][0];
        // The copy has no length check of its own, so values must not hold more entries than
        // I_Underscan. Callers pass all five, with the switch last; a switch of 0 opens the dialog
        // with its bars disabled.
        std::copy(values.begin(), values.end(), im.I_Underscan);
        // The dialog is given no module ID, so the module it opens on is chosen here. A test that
        // prepares several modules must set this again after the last call if it wants another
        // one.
        G_V.G_nID = id;
        return im;
    }
    // A nonzero group makes OK act on the members of the current group; with the default 0 only
    // the opened module is concerned.
    INT_PTR Open(const std::function<void(D&)>& script, int group = 0) {
        D dialog(nullptr, 0, group);
        return Run<D>(dialog, script);
    }
    // Returns whole raw frames, not just their data. Six header bytes come first, so the command
    // is at index 6, the image at 7, left at 8, top at 9, width at 10, height at 11 and the switch
    // at 12. A negative id takes the frames of every module.
    static std::vector<Bytes> UnderscanFrames(int id = -1) {
        std::vector<Bytes> out;
        for (const auto& f : Frames())
            if (f.data.size() == 7 && f.data[0] == kUnderscanCommand && (id < 0 || f.id == id))
                out.push_back(f.raw);
        return out;
    }
    // The bars are in record order, so the result compares directly with the first four values
    // given to WithUnderscan(): left, width, top, height.
    static std::vector<int> Positions(D& d) {
        return {d.m_Bar[0].GetScrollPos(), d.m_Bar[1].GetScrollPos(), d.m_Bar[2].GetScrollPos(),
                d.m_Bar[3].GetScrollPos()};
    }
    // The bytes Python's struct.pack('b', v) gives for signed values.
    static Bytes PythonSigned(const std::vector<int>& values) {
        std::string list;
        for (int v : values)
            list += std::to_string(v) + ",";
        // One 'b' per value builds the format, so {-8, 4} runs struct.pack('bb', -8,4,) and prints
        // "248 4". Python accepts the trailing comma that the loop leaves.
        const std::string cmd = std::string(DEBIAN_PYTHON) +
                                " -c \"import struct\nprint(' '.join(str(b) for b in struct.pack('" +
                                std::string(values.size(), 'b') + "', " + list + ")))\"";
        Bytes out;
        // If the command cannot run or prints no numbers the result stays empty, so callers have
        // to check its size before using the bytes.
        if (FILE* p = popen(cmd.c_str(), "r")) {
            int b = 0;
            while (std::fscanf(p, "%d", &b) == 1)
                out.push_back(static_cast<uint8_t>(b));
            pclose(p);
        }
        return out;
    }
};

// Opens the dialog three times on the same record: with the switch on, with it off, and with the
// image in full screen. Only the record changes in between, so each state shows what the dialog
// reads when it opens.
TEST_F(Underscan, OpensOnTheStoredValuesAndItsStates) {
    WithUnderscan({15, 0}, 2, {-6, -4, 2, -2, 1});
    Open([&](D& d) {
        EXPECT_EQ(Positions(d), (std::vector<int>{-6, -4, 2, -2}));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LEFT_TEXT), "-6");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_TOP_TEXT), "2");
        int lo = 0, hi = 0;
        // In bar order: left, width, top, height. Width and height reach from a negative limit up
        // to 0, so they can only shrink the picture, and top cannot go below 0.
        const int ranges[4][2] = {{-128, 126}, {-34, 0}, {0, 18}, {-16, 0}};
        for (int o = 0; o < 4; ++o) {
            d.m_Bar[o].GetScrollRange(&lo, &hi);
            EXPECT_EQ(lo, ranges[o][0]) << o;
            EXPECT_EQ(hi, ranges[o][1]) << o;
        }
        EXPECT_TRUE(d.IsDlgButtonChecked(D::IDC_UNDERSCAN));
        EXPECT_TRUE(d.IsDlgButtonChecked(D::IDC_SAA7115)) << "flag 0";
        EXPECT_FALSE(d.GetDlgItem(D::IDC_SAA7115)->IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(D::IDC_DEFAULT)->IsWindowEnabled());
        guikit::ProcessEvents(30);
        guikit::SaveScreenshot(&d, "underscan");
    });
    EXPECT_TRUE(UnderscanFrames().empty());
    timage& im = G_Module[kLink][1].B_Image[0][0];
    im.I_Underscan[D::kSwitch] = 0;
    Open([&](D& d) {
        EXPECT_FALSE(d.IsDlgButtonChecked(D::IDC_UNDERSCAN));
        for (const int id : {D::IDC_LEFT_BAR, D::IDC_WIDTH_BAR, D::IDC_TOP_BAR, D::IDC_HEIGHT_BAR,
                             D::IDC_LEFT_TEXT, D::IDC_HEIGHT_TEXT, D::IDC_DEFAULT})
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        // The switch has to stay usable while everything that depends on it is disabled, or
        // underscan could not be turned on again.
        EXPECT_TRUE(d.GetDlgItem(D::IDC_UNDERSCAN)->IsWindowEnabled());
        // Ticking it enables them and sends the switch at once on a newer board.
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_UNDERSCAN);
        EXPECT_TRUE(d.GetDlgItem(D::IDC_LEFT_BAR)->IsWindowEnabled());
        const auto frames = UnderscanFrames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0][12], 1) << "switch on";
        guikit::ProcessEvents(30);
        guikit::SaveScreenshot(&d, "underscan_switched_on");
    });
    im.I_IsFullScreen = 1;
    Open([&](D& d) {
        for (const int id : {D::IDC_UNDERSCAN, D::IDC_SAA7115, D::IDC_LEFT_BAR, D::IDC_WIDTH_BAR,
                             D::IDC_TOP_BAR, D::IDC_HEIGHT_BAR, D::IDC_DEFAULT})
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(IDCANCEL)->IsWindowEnabled());
    });
}

// The thumb rounds down to even; arrows step by 2, page areas by 4.
TEST_F(Underscan, ThumbArrowsAndPages) {
    WithUnderscan({15, 0}, 2, {0, 0, 0, 0, 1});
    Open([&](D& d) {
        // Rounding goes towards the lower value, not towards zero: 7 becomes 6, while -7 below
        // becomes -8.
        DropThumb(d, D::IDC_LEFT_BAR, 7);
        EXPECT_EQ(d.m_Value[D::kLeft], 6);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LEFT_TEXT), "6");
        DropThumb(d, D::IDC_LEFT_BAR, -7);
        EXPECT_EQ(d.m_Value[D::kLeft], -8);
        ClickScrollBar(d, D::IDC_LEFT_BAR, QStyle::SC_ScrollBarAddLine);
        EXPECT_EQ(d.m_Value[D::kLeft], -6);
        ClickScrollBar(d, D::IDC_TOP_BAR, QStyle::SC_ScrollBarAddPage);
        EXPECT_EQ(d.m_Value[D::kTop], 4);
        ClickScrollBar(d, D::IDC_WIDTH_BAR, QStyle::SC_ScrollBarSubLine);
        EXPECT_EQ(d.m_Value[D::kWidth], -2);
        // Width goes from -2 back to 0, its upper limit. The next click on the same arrow
        // therefore yields the value already held, which is the case that must send nothing.
        ClickScrollBar(d, D::IDC_WIDTH_BAR, QStyle::SC_ScrollBarAddLine);
        EXPECT_EQ(d.m_Value[D::kWidth], 0) << "the range's end";
        link.emu->ClearRecords();
        ClickScrollBar(d, D::IDC_WIDTH_BAR, QStyle::SC_ScrollBarAddLine);
        EXPECT_TRUE(UnderscanFrames().empty()) << "a position equal to the value sends nothing";
        guikit::Click(&d, IDCANCEL);
    });
}

// The bars' edges (Home, End, "Left edge", "Right edge") keep each value and send nothing.
TEST_F(Underscan, EdgeCodesKeepThePosition) {
    WithUnderscan({15, 0}, 2, {-6, -4, 2, -2, 1});
    Open([&](D& d) {
        // No stored value lies at an end of its range, so a jump to either end would change a
        // position and show up in the comparison below.
        ExpectEdgesKeepThePosition(d, {D::IDC_LEFT_BAR, D::IDC_TOP_BAR, D::IDC_WIDTH_BAR, D::IDC_HEIGHT_BAR},
                                   *link.emu);
        EXPECT_EQ(Positions(d), (std::vector<int>{-6, -4, 2, -2}));
        guikit::Click(&d, IDCANCEL);
    });
}

// ID 2, image 0, left -8, top 4, width -6, height -2, switch on.
TEST_F(Underscan, NewerBoardsSendEachStepAsTheUnderscanCommand) {
    WithUnderscan({15, 0}, 2, {-6, -6, 4, -2, 1}, 2);
    Open([&](D& d) {
        link.emu->ClearRecords();
        ClickScrollBar(d, D::IDC_LEFT_BAR, QStyle::SC_ScrollBarSubLine);
        // Frame order, not record order: the stored {-6, -6, 4, -2} has width second, and the
        // arrow step takes left from -6 to -8.
        const Bytes signedBytes = PythonSigned({-8, 4, -6, -2});
        ASSERT_EQ(signedBytes.size(), 4u) << "no answer from " << DEBIAN_PYTHON;
        // In the header 0x2F goes with ID 2, where ID 1 has 0x1F, and 0x07 is the number of data
        // bytes. Each of the two is followed by its complement: 0x2F with 0xD0, 0x07 with 0xF8.
        Bytes want = {0x55, 0xAA, 0x2F, 0xD0, 0x07, 0xF8, 0x7A, 0x00};
        for (uint8_t b : signedBytes)
            want.push_back(b);
        want.push_back(0x01);
        want.push_back(0x00);
        // Checks the bytes from Python against a written-out frame first, so a wrong expectation
        // is told apart from a wrong frame sent by the dialog.
        EXPECT_EQ(want, (Bytes{0x55, 0xAA, 0x2F, 0xD0, 0x07, 0xF8, 0x7A, 0x00, 0xF8, 0x04, 0xFA, 0xFE, 0x01,
                               0x00}));
        EXPECT_EQ(UnderscanFrames(), (std::vector<Bytes>{want}));
        guikit::Click(&d, IDCANCEL);
    });
}

// Generation 1: the window position carries the offsets, a full screen the re-crop; mode code 10 with
// standard 2 sends nothing.
TEST_F(Underscan, OlderBoardsSendTheWindowOrTheReCrop) {
    tmodule& m = G_Module[kLink][1];
    WithUnderscan({15, 0}, 1, {0, 0, 0, 0, 1});
    Open([&](D& d) {
        link.emu->ClearRecords();
        ClickScrollBar(d, D::IDC_LEFT_BAR, QStyle::SC_ScrollBarAddLine);
        EXPECT_TRUE(UnderscanFrames().empty());
        EXPECT_FALSE(Frames().empty()) << "the window position";
        guikit::Click(&d, IDCANCEL);
    });
    // Only the output's full-screen fields are set. The image's own I_IsFullScreen stays clear,
    // because setting it disables the bars and the arrow click below would do nothing.
    m.B_FullScreen[0] = 1;
    m.B_FullScreenImage[0] = 0;
    m.B_VideoStandard[0] = 2;
    // The output mode is stored as an index into G_OutputModeCode, so the first index with each
    // code is looked up. The asserts stop the test before a -1 could be stored as a mode.
    int index10 = -1, index2 = -1;
    for (int i = 0; i < kOutputModeCount; ++i) {
        if (G_OutputModeCode[i] == 10 && index10 < 0) index10 = i;
        if (G_OutputModeCode[i] == 2 && index2 < 0) index2 = i;
    }
    ASSERT_GE(index10, 0);
    ASSERT_GE(index2, 0);
    for (const auto& [index, sends] : {std::pair{index10, false}, std::pair{index2, true}}) {
        m.B_OutputMode[0] = index;
        Open([&](D& d) {
            link.emu->ClearRecords();
            ClickScrollBar(d, D::IDC_LEFT_BAR, QStyle::SC_ScrollBarAddLine);
            EXPECT_EQ(!Frames().empty(), sends) << "mode index " << index;
            EXPECT_TRUE(UnderscanFrames().empty());
            link.emu->ClearRecords();
            guikit::Click(&d, IDCANCEL);
        });
    }
}

TEST_F(Underscan, DefaultSendsZerosAndTheRecordWaitsForOk) {
    timage& im = WithUnderscan({15, 0}, 2, {-6, -6, 4, -2, 1});
    const INT_PTR r = Open([&](D& d) {
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_DEFAULT);
        EXPECT_EQ(Positions(d), (std::vector<int>{0, 0, 0, 0}));
        const auto frames = UnderscanFrames();
        ASSERT_EQ(frames.size(), 1u);
        // Raw bytes 8 to 12 are the four offsets and the switch. Default clears the offsets but
        // leaves the switch at 1.
        EXPECT_EQ(Bytes(frames[0].begin() + 8, frames[0].begin() + 13), (Bytes{0, 0, 0, 0, 1}));
        EXPECT_EQ(im.I_Underscan[0], -6) << "not stored yet";
        link.emu->ClearRecords();
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(std::vector<int>(im.I_Underscan, im.I_Underscan + 5), (std::vector<int>{0, 0, 0, 0, 1}));
    EXPECT_EQ(UnderscanFrames().size(), 1u) << "OK sends the stored values";
}

TEST_F(Underscan, OkUnchangedSendsNothingAndCancelResendsTheStoredValues) {
    timage& im = WithUnderscan({15, 0}, 2, {-6, -6, 4, -2, 1});
    Open([&](D& d) { guikit::Click(&d, IDOK); });
    EXPECT_TRUE(UnderscanFrames().empty());
    Open([&](D& d) {
        // The page step shows top 8 (4 + 4) on the module while the record still holds 4, so the
        // frame sent by Cancel tells the stored value from the edited one.
        ClickScrollBar(d, D::IDC_TOP_BAR, QStyle::SC_ScrollBarAddPage);
        link.emu->ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    const auto frames = UnderscanFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][9], 4) << "the stored top";
    EXPECT_EQ(im.I_Underscan[2], 4);
}

// A type-18 VU choice made in the Ostrell meter dialog stays through an older board's Underscan OK,
// whose window resend is followed by the image's meter: the Ostrell form of the meter command with
// the ballistics byte (1 = VU) where the dialog sends it.
TEST_F(Underscan, AnOstrellVUChoiceStaysThroughOk) {
    tmodule& m = Module({18, 0x40, 0x20090814});
    m.B_BoardClass = 1;
    m.BoardOptions(0)[0] = 1; // the audio board
    G_ZOLNet[kLink].m_AudioStateKnown[1] = 1;
    timage& im = m.B_Image[0][0];
    std::fill(im.I_Underscan, im.I_Underscan + 5, 0);
    im.I_Underscan[D::kSwitch] = 1;
    meter::Level0VU(im) = 100;
    meter::Width8000(im) = 8;
    meter::IsMeterOn(im) = 0x01;
    meter::OstrellGroup(im) = 2;
    meter::OstrellChannel(im) = 1;
    // Starts at 0, so the 1 asserted after the meter dialog can only come from the choice made
    // there.
    meter::OstrellBallistics(im) = 0;
    Windows();
    D_OstrellSetMeter meterDialog(Wnd(0), kLink, 1, 0, 0);
    Run<D_OstrellSetMeter>(meterDialog, [](D_OstrellSetMeter& s) {
        guikit::PickRow(&s, 2042, 1); // VU
        guikit::Click(&s, IDOK);
    });
    ASSERT_EQ(meter::OstrellBallistics(im), 1) << "the VU choice is stored";
    Open([&](D& d) {
        ClickScrollBar(d, D::IDC_LEFT_BAR, QStyle::SC_ScrollBarAddLine);
        // Drops whatever the step itself sent, so the meter frame compared below belongs to OK
        // alone.
        link.emu->ClearRecords();
        guikit::Click(&d, IDOK);
    });
    // 0x7B, image, 0VU, source, switch, switch 1, ballistics, width, transparency, high, low, group,
    // channel, gain.
    const Bytes vu{0x7B, 0, 100, 0, 0x01, 0, 1, 8, 0, 0, 0, 2, 1, 0};
    std::vector<Bytes> meters;
    for (const auto& f : Frames())
        if (!f.data.empty() && f.data[0] == 0x7B) meters.push_back(f.data);
    // Comparing the whole list also requires exactly one meter frame; a repeated one would fail as
    // well as a wrong byte.
    EXPECT_EQ(meters, (std::vector<Bytes>{vu}));
    EXPECT_NE(im.I_Underscan[0], 0) << "the left edit is stored";
}

// The group OK: family-15 members only, their composite-NTSC images (signal type 64) only; each
// member's own board generation decides the command.
TEST_F(Underscan, GroupOkCopiesToTheCompositeNtscImagesOfFamily15Members) {
    // Firmware of 2005: the signal types come by the group-B signal query.
    WithUnderscan({15, 0, 0x20050101}, 2, {0, 0, 0, 0, 1}, 1);
    tmodule& older = Module({15, 0, 0x20050101}, 2);
    older.B_BoardClass = 1;
    tmodule& other = Module({17, 0}, 3);
    for (int id : {1, 2, 3})
        SetGroupMember(0, static_cast<BYTE>(id), 0, kLink);
    G_CurGroup.current = 0;
    G_V.G_nID = 1;
    // One signal type per image: images 0 and 2 of module 1 qualify with 64, and images 0 and 1 of
    // module 2.
    AnswerSignalTypes(1, 15, {64, 8, 64, 0});
    AnswerSignalTypes(2, 15, {64, 64, 0, 0});
    Open(
        [&](D& d) {
            ClickScrollBar(d, D::IDC_TOP_BAR, QStyle::SC_ScrollBarAddPage);
            link.emu->ClearRecords();
            guikit::Click(&d, IDOK);
        },
        1);
    const auto& first = G_Module[kLink][1].B_Image[0];
    EXPECT_EQ(first[0].I_Underscan[2], 4);
    EXPECT_EQ(first[1].I_Underscan[2], 0) << "signal type 8";
    EXPECT_EQ(first[2].I_Underscan[2], 4);
    EXPECT_EQ(older.B_Image[0][1].I_Underscan[2], 4);
    EXPECT_EQ(other.B_Image[0][0].I_Underscan[2], 0) << "not family 15";
    // One frame for each of the two qualifying images of module 1. Module 2 below gets the values
    // in its record but no underscan frame.
    EXPECT_EQ(UnderscanFrames(1).size(), 2u);
    EXPECT_TRUE(UnderscanFrames(2).empty()) << "a generation-1 member takes no underscan command";
    EXPECT_TRUE(UnderscanFrames(3).empty());
}

// Opened on a member that takes no values (family 17): the steps it showed go back at OK, so the
// module shows the underscan its record keeps.
TEST_F(Underscan, GroupOkGivesAModuleThatTookNothingItsOwnValuesBack) {
    WithUnderscan({15, 0, 0x20050101}, 2, {0, 0, 0, 0, 1}, 1);
    tmodule& other = Module({17, 0}, 3);
    // A generation-2 board, so the steps appear as underscan frames that can be counted, although
    // the family keeps this module out of the group copy.
    other.B_BoardClass = 2;
    other.B_Image[0][0].I_Underscan[D::kSwitch] = 1;
    for (int id : {1, 3})
        SetGroupMember(0, static_cast<BYTE>(id), 0, kLink);
    G_CurGroup.current = 0;
    // WithUnderscan() selected module 1; the dialog has to open on module 3, the member that will
    // not take the values.
    G_V.G_nID = 3;
    AnswerSignalTypes(1, 15, {64, 64, 64, 64});
    Open(
        [&](D& d) {
            ClickScrollBar(d, D::IDC_TOP_BAR, QStyle::SC_ScrollBarAddPage);
            const auto steps = UnderscanFrames(3);
            ASSERT_EQ(steps.size(), 1u) << "the module shows each step";
            EXPECT_EQ(steps[0][9], 4);
            link.emu->ClearRecords();
            guikit::Click(&d, IDOK);
        },
        1);
    EXPECT_EQ(other.B_Image[0][0].I_Underscan[2], 0);
    const auto frames = UnderscanFrames(3);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][9], 0) << "the stored top back";
    // The family-15 member did take the new top, so the group OK ran and module 3 alone was put
    // back.
    EXPECT_EQ(G_Module[kLink][1].B_Image[0][0].I_Underscan[2], 4);
}

} // namespace
} // namespace output_dialogs::underscan_tests
