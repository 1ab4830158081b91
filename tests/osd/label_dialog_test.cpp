// The Label dialog driven by real input over an emulated link: a TEQ meter window's label edited and
// sent (window mode), and size and colours given to the labels of a group (group mode).
#include <QFont>
#include <QRawFont>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/analog_meter_wnd.h"
#include "guikit/gui_kit.h"
#include "moduledb/emulated_link.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "osd/label_dialog.h"
#include "osd/setting_osd.h"

namespace label_dialog_tests {

namespace {

using D = D_Label;
constexpr int kLink = 6;
constexpr int kTEQ = 2, kVideo = 5;
constexpr int kOutW = 1920, kOutH = 1080;

// A meter window that keeps its items as each rescale found them.
class RecordingMeters : public W_AnalogMeterWnd {
  public:
    using W_AnalogMeterWnd::W_AnalogMeterWnd;
    // Holds copies, not references, so what the dialog or the window changes later does not alter
    // an earlier entry.
    struct Rescale {
        std::array<BYTE, kTEQLabelSize> label;
        std::vector<int> meterY, meterH;
        int width, height;
        BOOL send;
    };
    // The entry is taken before the base class runs, so it shows the positions the dialog chose
    // rather than what the rescale made of them. The base call still has to follow, because it
    // sends the frames that the tests count.
    int RescaleMeterInfo(int refWidth, int refHeight, BOOL send) override {
        Rescale r{m_LabelInfo, {}, {}, refWidth, refHeight, send};
        for (int i = 0; i < MeterCount(); ++i) {
            r.meterY.push_back(MeterY(i));
            r.meterH.push_back(MeterH(i));
        }
        rescales.push_back(r);
        return W_AnalogMeterWnd::RescaleMeterInfo(refWidth, refHeight, send);
    }
    std::vector<Rescale> rescales;
};

// Sets up a TEQ module with a live meter window and a video module on one emulated link. Meters
// builds the window, Run scripts the dialog on that window's own label bytes, and the tests then
// look at three things: the window's state, the rescales it recorded and the frames the emulator
// received. Record clearing sits between set-up and script so that frames from registration or
// window creation are not counted.
class LabelDialog : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { link.Start(kLink); }
    static void TearDownTestSuite() { link.Stop(); }

    void SetUp() override {
        ClearModuleTable();
        ResetGroupTable();
        G_CurGroup = {};
        G_LinkInUse[kLink] = 1;
        G_V.G_nCom = kLink;
        G_V.G_nID = kTEQ;
        G_V.G_nSID = 0;
        link.Module(kVideo, 15);
        link.Module(kTEQ, 19);
        link.store->ClearTEQBlocks();
        link.store->ClearBmpLabels();
        canvas_ = std::make_unique<CWnd>();
        canvas_->Create("canvas", WS_POPUP | WS_VISIBLE, RECT{0, 0, 960, 540}, nullptr);
    }
    // The meter windows were created with the canvas as parent, so they are released first and the
    // canvas after them. Only the slots of kTEQ are emptied here; a test that puts a window under
    // another module must release it itself.
    void TearDown() override {
        for (auto& w : G_pTEQMeterWnd[kLink][kTEQ][0])
            w.reset();
        canvas_.reset();
        G_V = {};
        G_LinkInUse[kLink] = 0;
        ClearModuleTable();
        ResetGroupTable();
        guikit::ProcessEvents();
    }
    // The TEQ module with its dates and one meter window of three meters at (x, y) of height h and
    // its label at Y = labelY.
    RecordingMeters& Meters(DWORD bios, DWORD osd, int y, int h, int labelY, int size = 1) {
        // The bios and osd dates select the firmware behaviour under test: bios decides how Update
        // places the label, and osd decides how many sizes the dialog offers.
        tmodule& m = G_Module[kLink][kTEQ];
        m.I_Style = 19;
        m.B_SubIdCount = 1;
        m.B_OutputSize[0] = {kOutW, kOutH};
        // With 255 the module is in no group; the group tests overwrite this with 0.
        m.B_GroupIndex[0] = 255;
        G_ZOLNet[kLink].m_BIOSver[kTEQ] = bios;
        G_ZOLNet[kLink].m_OSDBIOSver[kTEQ] = osd;
        auto w = std::make_unique<RecordingMeters>(canvas_.get(), kLink, kTEQ, 0, 0);
        w->Header().HeaderLength = 156;
        // 51 is also the number of label bytes that the frame checks below compare.
        w->Header().LabelLength = 51;
        w->Header().MeterLength = 17;
        w->Header().WindowCount = 1;
        w->Header().MetersPerWindow[0] = 3;
        // The meters lie at X 200, 216 and 232, each 8 wide, so they span 200 to 240. The label at
        // 196 with width 48 reaches 4 past them on both sides.
        for (int i = 0; i < 3; ++i) {
            teq::tmeter& mt = w->Meter(i);
            mt.control = 0x80;
            mt.X = 200 + 16 * i;
            mt.Y = y;
            mt.W = 8;
            mt.H = h;
        }
        teq::tlabel& l = w->Label();
        l.control = 0x80;
        l.X = 196;
        l.Y = labelY;
        l.W = 48;
        l.FontSize = BYTE(size);
        // Yellow on navy. Later checks rely on these values: Cancel must bring the yellow back,
        // and the preview test finds its ink by this colour.
        const BYTE fc[3] = {255, 255, 0}, bc[3] = {0, 0, 128};
        std::memcpy(l.FC, fc, 3);
        std::memcpy(l.BC, bc, 3);
        std::strcpy(l.text, "Mic 1");
        w->InitWindow();
        // The global table takes ownership, since that is where the dialog's code looks for meter
        // windows. The reference returned below is valid until the slot is refilled by another
        // call or emptied in TearDown.
        G_pTEQMeterWnd[kLink][kTEQ][0][0] = std::move(w);
        link.emu->ClearRecords();
        link.store->ClearTEQBlocks();
        return static_cast<RecordingMeters&>(*G_pTEQMeterWnd[kLink][kTEQ][0][0]);
    }
    // A group of 0 opens window mode and 1 opens group mode. The dialog gets a pointer to the
    // window's live label bytes, so its edits are visible in w while the script is still running.
    // leftOpen, if given, reports whether the dialog was still open when the script ended.
    INT_PTR Run(W_AnalogMeterWnd& w, int group, const std::function<void(D&)>& script,
                bool* leftOpen = nullptr) {
        D d(&w, w.m_LabelInfo.data(), group);
        return guikit::RunModal(
            d, [&](CDialog& dlg) { script(static_cast<D&>(dlg)); }, leftOpen);
    }
    // Keeps the valid command frames whose first data byte is sub and leaves out raw data frames,
    // whose first byte is not a command.
    static std::vector<zolemu::ReceivedFrame> Frames(uint8_t sub) {
        std::vector<zolemu::ReceivedFrame> out;
        for (auto& f : link.emu->Frames())
            if (f.valid && !f.rawData && !f.data.empty() && f.data[0] == sub) out.push_back(f);
        return out;
    }
    static std::vector<zolemu::ReceivedFrame> LabelFrames() { return Frames(0x86); }
    static std::vector<zolemu::ReceivedFrame> MeterFrames() { return Frames(0x87); }

    static inline emulated_link::Link link;
    std::unique_ptr<CWnd> canvas_;
    guikit::DialogAnswers answers;
};

} // namespace

// Covers the length limit and the two text checks. Typing writes straight into the window's label,
// before Update is pressed. A text with a non-ASCII letter and then an empty text are each tried
// with Update and OK, which gives four warnings in that order: two about the font, two about the
// missing text. OK is refused each time, so the dialog is still open at the end.
TEST_F(LabelDialog, TextIsCutAt31AndCheckedOnUpdateAndOk) {
    W_AnalogMeterWnd& w = Meters(0x20090101, 0x20070723, 400, 100, 600);
    bool leftOpen = false;
    Run(
        w, 0,
        [&](D& d) {
            EXPECT_EQ(d.GetDlgItemText(D::IDC_TOTAL_CHARACTERS), "Total Characters: 5 / 31");
            guikit::TypeText(&d, D::IDC_TEXT, std::string(32, 'x'));
            EXPECT_EQ(d.GetDlgItemText(D::IDC_TEXT), std::string(31, 'x'));
            EXPECT_EQ(d.GetDlgItemText(D::IDC_TOTAL_CHARACTERS), "Total Characters: 31 / 31");
            EXPECT_EQ(std::string(w.Label().text), std::string(31, 'x'));
            guikit::TypeText(&d, D::IDC_TEXT, "Caf\xC3\xA9");
            guikit::Click(&d, D::IDC_UPDATE);
            guikit::Click(&d, IDOK);
            EXPECT_TRUE(d.IsWindowVisible());
            guikit::TypeText(&d, D::IDC_TEXT, "");
            guikit::Click(&d, D::IDC_UPDATE);
            guikit::Click(&d, IDOK);
        },
        &leftOpen);
    EXPECT_TRUE(leftOpen);
    ASSERT_EQ(answers.Asked().size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(answers.Asked()[k].caption, "WARNING");
        EXPECT_EQ(answers.Asked()[k].flags & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
        EXPECT_EQ(answers.Asked()[k].text,
                  k < 2 ? "Font Error!! Please Input ASCII Character!! " : "Please input label string!! ");
    }
}

// The two dates lie on either side of the bound: 0x20070722 offers five sizes and 0x20070723 four.
// The stored size counts from 0 and the entries from 1, so a stored 4 is the fifth entry. Where
// that entry does not exist the last one is selected, and OK then writes 3 over the stored 4.
TEST_F(LabelDialog, SizeChoicesFollowTheOsdFirmware) {
    for (const DWORD osd : {0x20070722u, 0x20070723u}) {
        W_AnalogMeterWnd& w = Meters(0x20090101, osd, 400, 100, 600, 4);
        Run(w, 0, [&](D& d) {
            const int count = d.m_SizeCombo.GetCount();
            EXPECT_EQ(count, osd >= 0x20070723u ? 4 : 5);
            EXPECT_EQ(d.m_SizeCombo.GetLBText(count - 1), std::to_string(count));
            // A stored fifth size takes the last height and entry of the newer firmware.
            EXPECT_EQ(d.m_SizeCombo.GetCurSel(), count - 1);
            EXPECT_EQ(d.LabelHeightBySize(4), osd >= 0x20070723u ? 72 : 74);
            guikit::Click(&d, IDOK);
        });
        EXPECT_EQ(w.Label().FontSize, osd >= 0x20070723u ? 3 : 4);
    }
}

// There is room to move up here. The label would end at 1040 + 72 = 1112, which is 32 past the
// output, so meters and label all go up by 32 and the label ends exactly at 1080. The meter height
// stays at 300.
TEST_F(LabelDialog, UpdateMovesMetersAndLabelUpWhenTheLabelWouldPassTheBottom) {
    RecordingMeters& w = Meters(0x20090101, 0x20070723, 700, 300, 1040);
    Run(w, 0, [&](D& d) {
        guikit::PickRow(&d, D::IDC_SIZE, 3); // height 72: 1040 + 72 passes 1080 by 32
        guikit::Click(&d, D::IDC_UPDATE);
        EXPECT_TRUE(d.m_bChanged);
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "label_dialog_window").empty());
        guikit::Click(&d, IDOK);
    });
    ASSERT_EQ(w.rescales.size(), 1u);
    const auto& r = w.rescales[0];
    EXPECT_EQ(r.meterY, (std::vector<int>{700 - 32, 700 - 32, 700 - 32}));
    EXPECT_EQ(r.meterH, (std::vector<int>{300, 300, 300}));
    // TEQLabel takes a writable pointer, hence the cast; the recorded bytes are only read.
    EXPECT_EQ(int(TEQLabel(const_cast<BYTE*>(r.label.data())).Y), 1040 - 32);
    // The rescale is given the full output size as its reference, with sending switched on.
    EXPECT_EQ((std::vector<int>{r.width, r.height, r.send}), (std::vector<int>{kOutW, kOutH, 1}));
    EXPECT_EQ(w.FontSize(), 3);
    // The rescale sent every meter and the label as they now stand.
    ASSERT_EQ(MeterFrames().size(), 1u);
    const auto labels = LabelFrames();
    ASSERT_EQ(labels.size(), 1u);
    // The label's 51 bytes start at raw byte 11 and end before byte 62. They are compared with the
    // window's bytes as they stand after the rescale.
    EXPECT_EQ(std::vector<uint8_t>(labels[0].raw.begin() + 11, labels[0].raw.begin() + 62),
              std::vector<uint8_t>(w.m_LabelInfo.begin(), w.m_LabelInfo.end()));
}

// Same overrun of 32, but the meters start at 10 and cannot go up that far. They are placed at 0
// with a height of 1080 - 72 - 5 = 1003 in place of 300, and the label gets Y 1003, so it ends at
// 1075, five lines above the bottom.
TEST_F(LabelDialog, UpdateAtTheTopShrinksTheMetersBelowTheLabel) {
    RecordingMeters& w = Meters(0x20090101, 0x20070723, 10, 300, 1040);
    Run(w, 0, [&](D& d) {
        guikit::PickRow(&d, D::IDC_SIZE, 3);
        guikit::Click(&d, D::IDC_UPDATE);
        guikit::Click(&d, IDOK);
    });
    ASSERT_EQ(w.rescales.size(), 1u);
    const auto& r = w.rescales[0];
    EXPECT_EQ(r.meterY, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(r.meterH, (std::vector<int>{kOutH - 72 - 5, kOutH - 72 - 5, kOutH - 72 - 5}));
    EXPECT_EQ(int(TEQLabel(const_cast<BYTE*>(r.label.data())).Y), kOutH - 72 - 5);
    EXPECT_EQ(MeterFrames().size(), 1u);
}

// The label at 600 stays well inside the output, so nothing is moved: Update sends the label
// alone, no meter frame goes out and the label keeps its Y.
TEST_F(LabelDialog, UpdateThatFitsSendsOneLabelFrame) {
    W_AnalogMeterWnd& w = Meters(0x20090101, 0x20070723, 400, 100, 600);
    Run(w, 0, [&](D& d) {
        guikit::TypeText(&d, D::IDC_TEXT, "Stage Left");
        guikit::Click(&d, D::IDC_UPDATE);
        guikit::Click(&d, IDOK);
    });
    EXPECT_TRUE(MeterFrames().empty());
    const auto labels = LabelFrames();
    ASSERT_EQ(labels.size(), 1u);
    // The frame has a fixed size whatever the text length: 11 bytes before the label, 51 label
    // bytes and one after them make 63. The text begins 16 bytes into the label and ends at its
    // zero byte.
    ASSERT_EQ(labels[0].raw.size(), 63u);
    EXPECT_EQ(labels[0].raw[4], 56); // data bytes
    EXPECT_EQ(labels[0].raw[7], 1);  // flag
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&labels[0].raw[11 + 16])), "Stage Left");
    EXPECT_EQ(w.LabelY(), 600);
}

// With this older module date Update ignores the stored label position of (196, 900). The label
// takes the first meter's X and sits 5 lines under that meter, at 300 + 200 + 5 = 505.
TEST_F(LabelDialog, OlderFirmwarePlacesTheLabelUnderTheFirstMeter) {
    W_AnalogMeterWnd& w = Meters(0x20071231, 0x20070101, 300, 200, 900);
    Run(w, 0, [&](D& d) {
        guikit::Click(&d, D::IDC_UPDATE);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(w.LabelX(), 200);
    EXPECT_EQ(w.LabelY(), 300 + 200 + 5);
    EXPECT_EQ(LabelFrames().size(), 1u);
}

// Changes the colour, the size and, through Update, the positions, then cancels. The first rescale
// belongs to Update and the second to Cancel; the second must have been handed the original label
// bytes and meter positions, and must send, because the module already shows the changed label.
TEST_F(LabelDialog, CancelPutsTheUndoCopiesBackAndResends) {
    RecordingMeters& w = Meters(0x20090101, 0x20070723, 700, 300, 1040);
    const auto label = w.m_LabelInfo;
    UserDialogAnswer red;
    red.colour = RGB(255, 0, 0);
    // Queued before the dialog opens, since the colour chooser takes its answer from here instead
    // of waiting for a user.
    answers.Push(red);
    const INT_PTR result = Run(w, 0, [&](D& d) {
        guikit::Click(&d, D::IDC_FONT_COLOR);
        // The chosen colour is in the window's label at once, without Update, so Cancel has to
        // restore more than what was sent.
        EXPECT_EQ(w.Label().FC[0], 255);
        EXPECT_EQ(w.Label().FC[1], 0);
        guikit::PickRow(&d, D::IDC_SIZE, 3);
        guikit::Click(&d, D::IDC_UPDATE);
        // Drops the frames Update caused, so the single label frame found below can only come from
        // Cancel.
        link.emu->ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(w.rescales.size(), 2u);
    const auto& r = w.rescales[1];
    EXPECT_EQ(r.label, label);
    EXPECT_EQ(r.meterY[0], 700);
    EXPECT_EQ(r.meterH[0], 300);
    EXPECT_TRUE(r.send);
    const auto labels = LabelFrames();
    ASSERT_EQ(labels.size(), 1u);
    // The font colour occupies label bytes 10 to 12. Red alone would give 255, 0; the value 255 in
    // the second byte shows that yellow is back.
    EXPECT_EQ(labels[0].raw[11 + 10], 255); // the font colour put back: yellow
    EXPECT_EQ(labels[0].raw[11 + 11], 255);
    EXPECT_EQ(std::vector<uint8_t>(labels[0].raw.begin() + 11, labels[0].raw.begin() + 62),
              std::vector<uint8_t>(w.m_LabelInfo.begin(), w.m_LabelInfo.end()));
}

// The module's group index stays at 255 here. The text, Update and bitmap controls are disabled,
// yet the colour still reaches the label of the window the dialog was opened on; OK closes the
// dialog without a single frame going to the module.
TEST_F(LabelDialog, GroupModeWithoutAGroupClosesAndSendsNothing) {
    W_AnalogMeterWnd& w = Meters(0x20090101, 0x20070723, 400, 100, 600);
    UserDialogAnswer green;
    green.colour = RGB(0, 255, 0);
    answers.Push(green);
    const INT_PTR result = Run(w, 1, [&](D& d) {
        EXPECT_FALSE(d.GetDlgItem(D::IDC_TEXT)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(D::IDC_UPDATE)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(D::IDC_BMP_LABEL)->IsWindowEnabled());
        guikit::Click(&d, D::IDC_BACK_COLOR);
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "label_dialog_group").empty());
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(w.Label().BC[1], 255);
    EXPECT_TRUE(link.emu->Frames().empty());
}

namespace {

// A family-15 video member with two images on output 0: image 0 a bitmap label, image 1 a plain one.
void VideoMember(int style, DWORD bios) {
    tmodule& m = G_Module[kLink][kVideo];
    m.I_Style = style;
    m.B_SubIdCount = 2;
    m.B_ImageCount[0] = 2;
    m.B_OutputSize[0] = {kOutW, kOutH};
    G_ZOLNet[kLink].m_BIOSver[kVideo] = bios;
    timage& a = m.B_Image[0][0];
    a.I_Flags = 0x02 | 1;
    // The low four bits hold the size and the bits above them say what sort of label it is. The
    // two images use different upper bits so that a test can see them survive a change of size.
    a.I_LabelSize = 0x40 | 1;
    // Five UTF-16 units, the last one outside ASCII. The copy takes sizeof, so the terminating
    // zero goes along with the text.
    const char16_t text[] = u"Cam \u00e9";
    std::memcpy(a.I_LabelText, text, sizeof text);
    timage& b = m.B_Image[0][1];
    b.I_Flags = 1;
    b.I_LabelSize = 0x80 | 3;
}

// Fills slot k of group 0. The link is stored one lower than its number, so link 6 becomes 5. The
// member count is separate and has to be set by the test, or the entry is not part of the group.
void Member(int k, int id, int sid) {
    tgroupmember& gm = G_GroupMember[0][k];
    gm.linkKind = 1;
    gm.linkIndex = BYTE(kLink - 1);
    gm.id = BYTE(id);
    gm.sid = BYTE(sid);
}

} // namespace

// One OK has to reach both kinds of member. The TEQ window gets the size and colours and sends its
// label. In the video record only the low four bits of the size change, so 0x41 becomes 0x42 and
// 0x83 becomes 0x82. Both images are restyled, but only image 0 has a bitmap label, hence one
// upload and one settings frame.
TEST_F(LabelDialog, GroupModeStylesTeqMetersAndSendsTheVideoBitmapLabels) {
    RecordingMeters& w = Meters(0x20090101, 0x20070723, 400, 100, 600);
    link.Module(kVideo, 15);
    link.Module(kTEQ, 19);
    VideoMember(15, 0x20070101);
    G_IsSystem_agi = 1;
    // Replaces the 255 written by Meters, which would leave the module outside the group.
    G_Module[kLink][kTEQ].B_GroupIndex[0] = 0;
    G_GroupHeader.memberCount[0] = 2;
    Member(0, kTEQ, 0);
    Member(1, kVideo, 0);
    UserDialogAnswer colour;
    colour.colour = RGB(10, 20, 30);
    answers.Push(colour);
    // Cleared only after the modules are registered and the window exists, so the counts below
    // cover the dialog alone.
    link.emu->ClearRecords();
    link.store->ClearBmpLabels();
    const INT_PTR result = Run(w, 1, [&](D& d) {
        guikit::PickRow(&d, D::IDC_SIZE, 2);
        guikit::Click(&d, D::IDC_BACK_COLOR);
        guikit::Click(&d, IDOK);
    });
    // TearDown does not reset this flag, so it goes back before an ASSERT below can end the test
    // early.
    G_IsSystem_agi = 0;
    EXPECT_EQ(result, IDOK);
    // The TEQ member's window: size and colours, the label sent.
    EXPECT_EQ(w.FontSize(), 2);
    EXPECT_EQ(w.Label().BC[2], 30);
    EXPECT_EQ(LabelFrames().size(), 1u);
    // The video member: the low four bits of the size, the colours, one bitmap label for window 0.
    const tmodule& m = G_Module[kLink][kVideo];
    EXPECT_EQ(m.B_Image[0][0].I_LabelSize, 0x40 | 2);
    EXPECT_EQ(m.B_Image[0][1].I_LabelSize, 0x80 | 2);
    // The font colour starts at byte 0 of the label colours and the background at byte 4, so this
    // is the blue part of the background, 30. The 255 checked below is the red part of the font
    // colour, which the dialog took over from the meter label.
    EXPECT_EQ(m.B_Image[0][1].I_LabelColor[4 + 2], 30);
    EXPECT_EQ(m.B_Image[0][0].I_LabelColor[0], 255);
    EXPECT_EQ(link.store->BmpLabels().size(), 1u);
    const auto settings = Frames(0x64);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].data[1], 0);  // window 0 x 6 + 0
    EXPECT_EQ(settings[0].data[8], 3);  // ((0 + 1) << 1) | shown
    EXPECT_EQ(settings[0].data[5], 10); // background colour
    EXPECT_EQ(settings[0].data[7], 30);
}

// Calls the sender directly for output 1, image 2. The window is 1 x 6 + 2 = 8, and the settings
// byte is ((8 + 1) << 1) | 1 = 19. The dialog is then cancelled so that OK does not send labels of
// its own.
TEST_F(LabelDialog, BitmapLabelsGoToWindowOutputTimesSixPlusImage) {
    RecordingMeters& w = Meters(0x20090101, 0x20070723, 400, 100, 600);
    link.Module(kVideo, 15);
    VideoMember(15, 0x20070101);
    tmodule& m = G_Module[kLink][kVideo];
    m.B_Image[1][2] = m.B_Image[0][0];
    link.emu->ClearRecords();
    link.store->ClearBmpLabels();
    Run(w, 1, [&](D& d) {
        EXPECT_TRUE(d.SendBMPLabel(kLink, kVideo, 1, 2));
        guikit::Click(&d, IDCANCEL);
    });
    const auto settings = Frames(0x64);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].data[1], 8);
    EXPECT_EQ(settings[0].data[8], (9 << 1) | 1);
    EXPECT_EQ(link.store->BmpLabels().size(), 1u);
}

// Label Properties' group OK with groups in use, opened on the video member: the TEQ member's meter
// window takes the size and colours once in the member walk and once more when the dialog closes.
TEST_F(LabelDialog, LabelPropertiesGroupOkStylesTheTeqMemberAgainOnClosing) {
    // The returned window is not needed here; the call is made to fill the module's record and the
    // global window table.
    Meters(0x20090101, 0x20070723, 400, 100, 600);
    VideoMember(15, 0x20070101);
    G_IsSystem_agi = 1;
    // Makes the video module the current one, so the TEQ member is reached through the group and
    // not as the module the dialog was opened on.
    G_V.G_nID = kVideo;
    G_Module[kLink][kTEQ].B_GroupIndex[0] = 0;
    G_Module[kLink][kVideo].B_GroupIndex[0] = 0;
    G_GroupHeader.memberCount[0] = 2;
    Member(0, kTEQ, 0);
    Member(1, kVideo, 0);
    link.emu->ClearRecords();
    D_SettingOSD dialog(nullptr, 1, 1, 0);
    const INT_PTR result = guikit::RunModal(dialog, [&](CDialog& d) { guikit::Click(&d, IDOK); });
    G_IsSystem_agi = 0;
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(LabelFrames().size(), 2u) << "the member walk, then the closing step";
}

// The glyph table a module receives for a text of `characters` UTF-16 units, read by its layout: the
// cell height, 0 and the glyph count N; N record offsets, little-endian; then per glyph the ink width W,
// the bottom and top margins (high and low nibble), the right and left margins, and ceil(W x H / 8)
// bytes of bits, H being the cell height less both margins. Every glyph but the space holds ink on each
// edge of its ink box where its margin is below the cap of 15; the space holds none.
void ExpectGlyphTable(const std::vector<uint8_t>& t, const std::u16string& text) {
    // A failed ASSERT leaves only this helper, and the calling test goes on. The size checks
    // before each block of reads keep the walk inside the vector when the table is damaged or cut
    // short.
    ASSERT_GE(t.size(), 3u);
    const int h = t[0], n = t[2];
    EXPECT_EQ(t[1], 0);
    ASSERT_EQ(n, static_cast<int>(text.size()));
    // Start of the first record: for five glyphs 3 + 2 x 5 = 13. From here the position is carried
    // forward by the record sizes alone.
    size_t at = 3 + 2 * static_cast<size_t>(n);
    size_t bits = 0;
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE("glyph " + std::to_string(k));
        // The stored offset must equal the position reached by walking, which proves that the
        // records follow each other without gaps or overlap.
        ASSERT_EQ(t[3 + 2 * k] | (t[4 + 2 * k] << 8), static_cast<int>(at));
        ASSERT_LE(at + 3, t.size());
        const int W = t[at], top = t[at + 1] & 15, bottom = t[at + 1] >> 4, left = t[at + 2] & 15,
                  right = t[at + 2] >> 4;
        const int H = h - top - bottom;
        // Rounded up to whole bytes per glyph, not per row: a box of 23 x 10 has 230 bits and
        // takes 29 bytes.
        const size_t size = (static_cast<size_t>(W) * H + 7) / 8;
        ASSERT_LE(at + 3 + size, t.size());
        // Rows follow each other without padding, and the lowest bit of a byte comes first. With W
        // = 6 the pixel (1, 1) is bit number 7, the top bit of the first byte.
        auto ink = [&](int x, int y) {
            const size_t j = static_cast<size_t>(y) * W + x;
            return (t[at + 3 + j / 8] >> (j % 8)) & 1;
        };
        bool any = false, topRow = false, bottomRow = false, leftColumn = false, rightColumn = false;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (ink(x, y)) {
                    any = true;
                    topRow |= y == 0;
                    bottomRow |= y == H - 1;
                    leftColumn |= x == 0;
                    rightColumn |= x == W - 1;
                }
        if (text[k] == u' ') {
            EXPECT_FALSE(any);
        } else {
            EXPECT_TRUE(any);
            // A margin of 15 may be a capped one, with further blank rows inside the box, so ink
            // on the edge is demanded only below 15. The same holds for the other three sides.
            EXPECT_TRUE(topRow || top == 15);
            EXPECT_TRUE(bottomRow || bottom == 15);
            EXPECT_TRUE(leftColumn || left == 15);
            EXPECT_TRUE(rightColumn || right == 15);
        }
        at += 3 + size;
        bits += size;
    }
    EXPECT_EQ(t.size(), at) << "the table ends with the last glyph";
    // A second count that does not use the offsets: the 3-byte header, 2 offset bytes and 3 record
    // bytes per glyph, and the bits.
    EXPECT_EQ(t.size(), 3 + 5 * static_cast<size_t>(n) + bits);
}

// A ZOL-8000 image 1 with label flags 0x03 on output 0: the bitmap goes to window 0 x 6 + 1 and the
// settings carry ((0 x 6 + 1 + 1) << 1) | shown = 0x05, not the image's own flags; both commands are
// sent.
TEST_F(LabelDialog, AZol8000ImageGetsTheDialogsWindowAndFlags) {
    RecordingMeters& w = Meters(0x20090101, 0x20070723, 400, 100, 600);
    link.Module(kVideo, 17);
    VideoMember(17, 0x20090101);
    tmodule& m = G_Module[kLink][kVideo];
    // The board code is set together with type 17, and the settings then arrive in the form
    // checked at the end, with the flags in data byte 2 instead of byte 8.
    m.B_BoardCode = 0x6730;
    // Image 1 takes over the bitmap label and text of image 0 but gets flags of its own, 0x03,
    // which differ from the expected 0x05 and so reveal which of the two was sent.
    m.B_Image[0][1] = m.B_Image[0][0];
    m.B_Image[0][1].I_Flags = 0x03;
    link.emu->ClearRecords();
    link.store->ClearBmpLabels();
    Run(w, 1, [&](D& d) {
        EXPECT_TRUE(d.SendBMPLabel(kLink, kVideo, 0, 1));
        guikit::Click(&d, IDCANCEL);
    });
    // Stops the test before the first upload is read if there is none.
    ASSERT_EQ(link.store->BmpLabels().size(), 1u);
    // The upload as the module holds it: the glyph table of the label text, whole.
    const zolemu::BmpLabel upload = link.store->BmpLabels()[0];
    EXPECT_EQ(upload.chip, 0xFD);
    EXPECT_EQ(upload.page, 1);
    ExpectGlyphTable(upload.bits, u"Cam \u00e9");
    const auto settings = Frames(0x64);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].data[1], 1);    // window 0 x 6 + 1
    EXPECT_EQ(settings[0].data[2], 0x05); // the flags byte of the ZOL-8000 form
}

// One row of the limit table: the module's type and sub-type, the image's kind, the date of the
// scaler firmware and the byte limit expected for them.
struct LimitCase {
    const char* name;
    int style, subType, kind;
    DWORD upperBoard;
    WORD limit;
};

// Needs neither a link nor a dialog, because the limit is computed from global tables alone. The
// scaler date is not part of the module table and is therefore put back separately.
class LabelBitmapLimit : public ::testing::TestWithParam<LimitCase> {
  protected:
    void TearDown() override {
        ClearModuleTable();
        G_ZOLNet[kLink].m_UBBIOSver[kVideo] = 0;
    }
};

TEST_P(LabelBitmapLimit, ByTypeSubTypeKindAndScalerFirmware) {
    const LimitCase& c = GetParam();
    tmodule& m = G_Module[kLink][kVideo];
    m.I_Style = c.style;
    m.B_SubType = BYTE(c.subType);
    // The kind sits in the bits from 6 upward, above the other flags: kind 2 gives 0x80 | 0x03 =
    // 0x83.
    m.B_Image[0][0].I_Flags = (c.kind << 6) | 0x03;
    G_ZOLNet[kLink].m_UBBIOSver[kVideo] = c.upperBoard;
    EXPECT_EQ(D::BMPLabelLimit(kLink, kVideo, 0, 0), c.limit);
}

// For type 17 a scaler date of 0x20100120 lowers the base limit from 896 to 768, while 0x20100119
// still gives 896. Kind 1 and the sub-types 8 and 16 double the base, to 1536 or 1792. Families 15
// and 16 do not depend on the scaler date. The 0 for type 17 with kind 2 means that nothing is
// sent, whereas RenderLabelBitmap reads a limit of 0 as no limit.
INSTANTIATE_TEST_SUITE_P(Limits, LabelBitmapLimit,
                         ::testing::Values(LimitCase{"Type17Kind2SendsNothing", 17, 3, 2, 0x20100120, 0},
                                           LimitCase{"ScalerDatedSubType8", 17, 8, 0, 0x20100120, 1536},
                                           LimitCase{"ScalerDatedKind0", 17, 3, 0, 0x20100120, 768},
                                           LimitCase{"ScalerDatedKind1", 17, 3, 1, 0x20100120, 1536},
                                           LimitCase{"ScalerAtTheBound", 17, 3, 0, 0x20100119, 896},
                                           LimitCase{"OlderScalerSubType16", 17, 16, 0, 0x20090101, 1792},
                                           LimitCase{"OlderScalerKind1", 17, 3, 1, 0x20090101, 1792},
                                           LimitCase{"Family15Kind0", 15, 0, 0, 0x20100120, 896},
                                           LimitCase{"Family15Kind2", 15, 0, 2, 0, 896},
                                           LimitCase{"Family16Kind1", 16, 0, 1, 0, 1792}),
                         [](const auto& row) { return std::string(row.param.name); });

namespace {

// Returns what the command printed. On a non-zero exit the output is replaced by a text starting
// with a word, and if the command cannot be started it stays empty; either way a caller that reads
// numbers from it fails at the first one.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        if (pclose(p) != 0) out = "failed: " + command;
    }
    return out;
}

} // namespace

// The preview draws the text in the preview font (Arial, the layer's Liberation Sans), centred and
// on the bottom edge; its ink is as wide as FreeType draws the same face at the same size.
TEST_F(LabelDialog, PreviewTextIsCentredBottomAlignedAndAsWideAsFreeTypeDrawsIt) {
    RecordingMeters& w = Meters(0x20090101, 0x20070723, 400, 100, 600, 3);
    std::strcpy(w.Label().text, "Mic 1 Left");
    Run(w, 0, [&](D& d) {
        // The control's rectangle is turned into client coordinates because the picture searched
        // below is of the dialog itself.
        RECT r;
        d.GetDlgItem(D::IDC_PREVIEW)->GetWindowRect(&r);
        d.ScreenToClient(&r);
        const QImage shot = guikit::Grab(&d);
        // The box starts inside out, so the first inked pixel sets every side. If no ink is found,
        // left stays greater than right and the ASSERT after the loops stops the comparison.
        int left = r.right, right = r.left - 1, bottom = r.top - 1;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = guikit::PixelAt(shot, x, y);
                if (GetRValue(c) > 128 && GetGValue(c) > 128 && GetBValue(c) < 100) { // yellow ink on navy
                    left = std::min(left, x);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
        ASSERT_LT(left, right);
        // right is the last inked column, so 1 is added to get the outer edge before the middle is
        // taken.
        EXPECT_NEAR((left + right + 1) / 2.0, (r.left + r.right) / 2.0, 1.5);
        // The reference must be drawn at the size really used: that of the cell font where there
        // is one, otherwise the pixel size of the plain font.
        const QRawFont* cell = d.m_PreviewFont.GetCellFont();
        const double size = cell ? cell->pixelSize() : double(d.m_PreviewFont.GetQFont().pixelSize());
        std::istringstream ft(Shell(std::string("/usr/bin/python3 ") + QUILLON_SOURCE_DIR +
                                    "/tests/osd/font_extents.py "
                                    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf " +
                                    std::to_string(size) + " 'Mic 1 Left'"));
        int length = 0, ascent = 0, descent = 0, inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
        // The script's output is read strictly in this order, so the two have to be changed
        // together.
        ft >> length >> ascent >> descent >> inkLeft >> inkTop >> inkRight >> inkBottom;
        ASSERT_TRUE(ft);
        EXPECT_NEAR(right + 1 - left, inkRight - inkLeft, 2);
        // The text cell ends at the bottom edge: below the baseline only the descent remains.
        EXPECT_NEAR(r.bottom - 1 - bottom, descent, 2);
        EXPECT_EQ(d.m_PreviewFontDesc.lfHeight, 48);
        EXPECT_STREQ(d.m_PreviewFontDesc.lfFaceName, "Arial");
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "label_dialog_preview").empty());
        guikit::Click(&d, IDCANCEL);
    });
}

// Picks the fifth size, row 4, for a group with three members that each treat it differently. The
// older TEQ member is skipped because its output belongs to another sub-ID, type 17 keeps its old
// size, and family 13 stores 4 and sends its settings. The window the dialog is opened on is
// itself not in the member list, so no label frame is expected from it.
TEST_F(LabelDialog, GroupModeSizeRulesByFamilyAndOlderTeqMembersOnlyOnTheirOwnOutput) {
    constexpr int kOldTEQ = 7, kType17 = 8, kFamily13 = 9;
    RecordingMeters& w = Meters(0x20090101, 0x20070101, 400, 100, 600); // five sizes
    link.Module(kOldTEQ, 19);
    link.Module(kType17, 17);
    link.Module(kFamily13, 13);
    link.Module(kTEQ, 19);
    // An older TEQ member whose output 0 is served by sub-ID 1: left alone.
    tmodule& old = G_Module[kLink][kOldTEQ];
    old.I_Style = 19;
    old.B_OutputSize[0] = {kOutW, kOutH};
    old.B_TEQInNSid[0] = 1;
    G_ZOLNet[kLink].m_BIOSver[kOldTEQ] = 0x20070101;
    auto oldWnd = std::make_unique<W_AnalogMeterWnd>(canvas_.get(), kLink, kOldTEQ, 0, 0);
    oldWnd->Header().WindowCount = 1;
    oldWnd->Header().MetersPerWindow[0] = 1;
    oldWnd->Label().FontSize = 1;
    oldWnd->InitWindow();
    G_pTEQMeterWnd[kLink][kOldTEQ][0][0] = std::move(oldWnd);
    for (const int id : {kType17, kFamily13}) {
        tmodule& m = G_Module[kLink][id];
        m.I_Style = id == kType17 ? 17 : 13;
        m.B_ImageCount[0] = 1;
        m.B_Image[0][0].I_Flags = 1;
        m.B_Image[0][0].I_LabelSize = 1;
    }
    G_IsSystem_agi = 1;
    G_Module[kLink][kTEQ].B_GroupIndex[0] = 0;
    G_GroupHeader.memberCount[0] = 3;
    Member(0, kOldTEQ, 0);
    Member(1, kType17, 0);
    Member(2, kFamily13, 0);
    link.emu->ClearRecords();
    Run(w, 1, [&](D& d) {
        EXPECT_EQ(d.m_SizeCombo.GetCount(), 5);
        guikit::PickRow(&d, D::IDC_SIZE, 4);
        guikit::Click(&d, IDOK);
    });
    G_IsSystem_agi = 0;
    EXPECT_EQ(static_cast<W_AnalogMeterWnd&>(*G_pTEQMeterWnd[kLink][kOldTEQ][0][0]).FontSize(), 1);
    // Released here because TearDown empties only the slots of kTEQ, and this window must not
    // outlive the canvas it was created on.
    G_pTEQMeterWnd[kLink][kOldTEQ][0][0].reset();
    EXPECT_EQ(G_Module[kLink][kType17].B_Image[0][0].I_LabelSize, 1); // keeps its size for 4 and above
    EXPECT_EQ(G_Module[kLink][kFamily13].B_Image[0][0].I_LabelSize, 4);
    EXPECT_TRUE(LabelFrames().empty());
    // Family 13 sends its label settings; type 17 without a bitmap label sends nothing.
    std::vector<int> addressed;
    // The module ID is the upper half of raw byte 2, so a frame for module 9 has 9 there after the
    // shift.
    for (const auto& f : Frames(0x64))
        addressed.push_back(f.raw[2] >> 4);
    EXPECT_EQ(addressed, std::vector<int>{kFamily13});
}

} // namespace label_dialog_tests
