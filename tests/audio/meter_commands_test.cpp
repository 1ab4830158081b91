// The commands of popup 354 against emulated TEQ modules on two loopback links: the records each
// window ends with, the frames each module received (meters, then label) and the message boxes.
#include <string>
#include <vector>

#include "meter_links_fixture.h"
#include "osd/label_dialog.h"
#include "platform/dialog.h"

namespace audio_test::meter_commands_tests {
namespace {

constexpr DWORD kNew = 0x20090101, kOld = 0x20080100;
const std::vector<std::string> kBoth{"meters 4", "label"};

class MeterCommands : public MeterLinks {
  protected:
    void TearDown() override {
        CDialog::SetModalObserver(nullptr);
        MeterLinks::TearDown();
    }
    // A TEQ member of group 0 with the given output size.
    void TEQ(int link, int id, DWORD main, int ow = 1920, int oh = 1080) {
        Module(link, id, main);
        G_Module[link][id].B_OutputSize[0] = {ow, oh};
        Member(link, id);
    }
    // An old-layout window of n meters, meter 0 at (x, y), h lines high.
    W_AnalogMeterWnd& OldWindow(int link, int id, int index, int n, int x, int y, int h, int fontSize = 0) {
        W_AnalogMeterWnd& w = WindowOn(link, id, 0, index, n, x, y, h, x, y + h + 5, 16 * n);
        w.Label().FontSize = static_cast<BYTE>(fontSize);
        return Register(w);
    }
    void Command(W_AnalogMeterWnd& w, UINT id) {
        ClearFrames();
        w.m_Wnd.SendMessage(WM_COMMAND, id, 0);
        guikit::ProcessEvents(10);
    }
};

// Size > 256 through the command routing: H 240; at Y 100 of 1080 lines it fits and the label moves
// to 347; at Y 200 of 480 lines the window moves up to 165.
TEST_F(MeterCommands, SizeItemsSetTheBoxAndMoveUpWhatNoLongerFits) {
    TEQ(1, 3, kNew);
    TEQ(2, 5, kNew, 1920, 480);
    W_AnalogMeterWnd& tall = NewWindow(1, 3, 0, 4, 96, 100, 0);
    W_AnalogMeterWnd& low = NewWindow(2, 5, 0, 4, 96, 200, 0);
    for (W_AnalogMeterWnd* w : {&tall, &low}) {
        w->Label().FontSize = 2;
        Register(*w);
    }
    ASSERT_EQ(low.MeterY(0), 200);
    Command(tall, 33323);
    EXPECT_EQ(tall.Label().BMP_BK_Size & 15, 4);
    EXPECT_EQ(tall.MeterH(0), 240);
    EXPECT_EQ(tall.MeterH(3), 240);
    EXPECT_EQ(tall.MeterY(0), 100);
    EXPECT_EQ(tall.LabelY(), 347);
    EXPECT_EQ(Kinds(1, 3), kBoth);
    EXPECT_EQ(Uploaded(1, 3, 4), MeterBytes(tall));
    Command(low, 33323);
    EXPECT_EQ(low.MeterY(0), 165);
    EXPECT_EQ(low.MeterH(0), 240);
    EXPECT_EQ(low.LabelY(), 165 + 256 - 9);
    EXPECT_EQ(Kinds(2, 5), kBoth);
    EXPECT_TRUE(Kinds(1, 3).empty());
}

// A scale on a window as wide as its output is refused with "Error"; otherwise each scale widens the
// window by 16 and clearing it narrows it again.
TEST_F(MeterCommands, ScalesWidenOrAreRefusedAtTheOutputWidth) {
    TEQ(1, 3, kNew);
    W_AnalogMeterWnd& w = NewWindow(1, 3, 0, 4, 96, 100);
    {
        guikit::DialogAnswers answers;
        Command(w, 33317);
        ASSERT_TRUE(answers.Asked().empty());
    }
    EXPECT_EQ(w.Label().control & 0x04, 0x04);
    EXPECT_EQ(w.LabelW(), 80);
    EXPECT_EQ(w.MeterX(0), 96 + 16 + 4);
    EXPECT_EQ(Kinds(1, 3), kBoth);
    Command(w, 33318);
    EXPECT_EQ(w.LabelW(), 96);
    Command(w, 33317);
    EXPECT_EQ(w.LabelW(), 80);
    EXPECT_EQ(w.MeterX(0), 100);
    Command(w, 33318);
    EXPECT_EQ(w.LabelW(), 64);

    // Label X 1848, width 64 on 1920: 16 wider it would end at 1928; at 1840 it ends at 1920.
    for (const UINT id : {33317u, 33318u}) {
        for (const auto& [x, refused] : std::vector<std::pair<int, bool>>{{1848, true}, {1840, false}}) {
            SCOPED_TRACE(std::to_string(id) + " at " + std::to_string(x));
            w.Label().control &= ~0x0C;
            w.Label().X = x;
            w.Label().W = 64;
            ClearFrames();
            guikit::DialogAnswers answers;
            Command(w, id);
            ASSERT_EQ(answers.Asked().size(), refused ? 1u : 0u);
            if (refused) {
                EXPECT_EQ(answers.Asked()[0].text, "TEQ window surpasses the monitor boundary!! ");
                EXPECT_EQ(w.Label().control & 0x0C, 0);
                EXPECT_TRUE(Kinds(1, 3).empty());
            } else {
                EXPECT_EQ(w.LabelW(), 80);
                EXPECT_EQ(Kinds(1, 3), kBoth);
            }
            EXPECT_LE(w.LabelX() + w.LabelW(), 1920);
        }
    }

    w.Label().control &= ~0x0C;
    w.Label().X = 96;
    w.Label().W = 1920;
    const std::vector<uint8_t> label(w.m_LabelInfo.begin(), w.m_LabelInfo.end()), meters = MeterBytes(w);
    for (const UINT id : {33317u, 33318u}) {
        guikit::DialogAnswers answers;
        Command(w, id);
        ASSERT_EQ(answers.Asked().size(), 1u) << id;
        EXPECT_EQ(answers.Asked()[0].text, "TEQ window surpasses the monitor boundary!! ");
        EXPECT_EQ(answers.Asked()[0].caption, "Error");
        EXPECT_EQ(answers.Asked()[0].flags & MB_ICONSTOP, MB_ICONSTOP);
        EXPECT_EQ(std::vector<uint8_t>(w.m_LabelInfo.begin(), w.m_LabelInfo.end()), label);
        EXPECT_EQ(MeterBytes(w), meters);
        EXPECT_TRUE(Kinds(1, 3).empty());
    }
}

TEST_F(MeterCommands, EnableAlarmTogglesBit6InEveryMeterAndSendsTheMetersOnly) {
    TEQ(1, 3, kNew);
    W_AnalogMeterWnd& w = NewWindow(1, 3, 0, 4, 96, 100);
    w.Meter(2).control = 0xC0;
    const RECT before = InCanvas(w);
    Command(w, 33134);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.Meter(i).control, 0xC0) << i;
    EXPECT_EQ(Kinds(1, 3), (std::vector<std::string>{"meters 4"}));
    EXPECT_EQ(Uploaded(1, 3, 4), MeterBytes(w));
    Command(w, 33134);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.Meter(i).control, 0x80) << i;
    EXPECT_EQ(InCanvas(w).top, before.top);
}

// Set Label opens the Label dialog on the window's label: OK re-places by the layout and sends,
// Cancel sends nothing.
TEST_F(MeterCommands, SetLabelOkReplacesAndSendsCancelSendsNothing) {
    TEQ(1, 3, kNew);
    TEQ(2, 5, kOld);
    W_AnalogMeterWnd& fresh = NewWindow(1, 3, 0, 4, 96, 100);
    W_AnalogMeterWnd& fits = OldWindow(2, 5, 0, 4, 104, 101, 200);
    W_AnalogMeterWnd& low = OldWindow(2, 5, 1, 4, 104, 900, 150);
    std::string text = "Mix";
    int size = 2;
    INT_PTR button = IDOK;
    CDialog::SetModalObserver([&](CDialog& d) {
        guikit::TypeText(&d, D_Label::IDC_TEXT, text);
        guikit::PickRow(&d, D_Label::IDC_SIZE, size);
        guikit::Click(&d, int(button));
    });
    Command(fresh, 33130);
    EXPECT_STREQ(fresh.Label().text, "Mix");
    EXPECT_EQ(fresh.FontSize(), 2);
    EXPECT_EQ(fresh.LabelY(), 347);
    EXPECT_EQ(Kinds(1, 3), kBoth);
    // Old layout, still fitting: the label goes under meter 0 and only it is sent.
    text = "Old";
    size = 0;
    Command(fits, 33130);
    EXPECT_EQ(fits.LabelY(), 306);
    EXPECT_EQ(Kinds(2, 5), (std::vector<std::string>{"label"}));
    // No longer fitting with size 3 (72 lines): everything moves up by 47.
    size = 3;
    Command(low, 33130);
    EXPECT_EQ(low.MeterY(0), 853);
    EXPECT_EQ(low.MeterY(3), 853);
    EXPECT_EQ(low.LabelY(), 1008);
    EXPECT_EQ(Kinds(2, 5), kBoth);
    // Cancel: the dialog itself puts the stored label back on the module; the command adds nothing.
    button = IDCANCEL;
    text = "Gone";
    Command(fresh, 33130);
    EXPECT_STREQ(fresh.Label().text, "Mix");
    EXPECT_EQ(Kinds(1, 3), kBoth);
}

struct VolumeCase {
    const char* name;
    BYTE ballistics;
    bool unreadable;
    std::vector<BYTE> controls; // meter kinds
    std::vector<BYTE> levels;   // level code per meter
    const char* text;
};

class ReadVolume : public MeterCommands, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(ReadVolume, ShowsEachBarMeter) {
    const VolumeCase& c = GetParam();
    TEQ(1, 3, kNew);
    const int n = int(c.controls.size());
    W_AnalogMeterWnd& w = NewWindow(1, 3, 0, n, 96, 100);
    w.Header().Ballistics = c.ballistics;
    w.m_LabelInfo[50] = c.unreadable ? 1 : 0;
    std::vector<uint8_t> block(256, 0);
    for (int i = 0; i < n; ++i) {
        w.Meter(i).control = c.controls[i];
        w.Meter(i).MeterID = static_cast<BYTE>(200 - 7 * i);
        block[200 - 7 * i] = c.levels[i];
    }
    Board(1).model.SetMemory(3, 8, 255, 394, block);
    guikit::DialogAnswers answers;
    Command(w, 33136);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].caption, "Result (dBu)");
    EXPECT_EQ(answers.Asked()[0].text, c.text);
    EXPECT_EQ(answers.Asked()[0].flags & 0xF, unsigned(MB_OK));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadVolume,
    ::testing::Values(
        VolumeCase{"VU",
                   0,
                   false,
                   {0x80, 0x80, 0x80, 0x80},
                   {1, 13, 14, 0},
                   "Meter 1 : -20 \tMeter 2 : -20 \tMeter 3 : -18 \tMeter 4 : N.A \t"},
        VolumeCase{"PPMNearestAndTheHigherOfTwo",
                   4,
                   false,
                   {0x80, 0x80, 0x80, 0x80},
                   {1, 43, 87, 255},
                   "Meter 1 : -39 \tMeter 2 : -37 \tMeter 3 : -33 \tMeter 4 : 0 \t"},
        VolumeCase{"EBUIsPPMLess18", 8, false, {0x80, 0x80}, {255, 1}, "Meter 1 : -18 \tMeter 2 : -57 \t"},
        VolumeCase{"Ballistics12GivesNoValue", 12, false, {0x80}, {100}, "Meter 1 : N.A \t"},
        VolumeCase{"UnreadableLabel", 0, true, {0x80, 0x80}, {100, 200}, "Meter 1 : N.A \tMeter 2 : N.A \t"},
        VolumeCase{"OnlyBarMeters", 0, false, {0x82, 0x80, 0x83}, {100, 51, 100}, "Meter 2 : -16 \t"},
        VolumeCase{
            "SevenMetersBreakAfterSix",
            0,
            false,
            {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
            {1, 1, 1, 1, 1, 1, 255},
            "Meter 1 : -20 \tMeter 2 : -20 \tMeter 3 : -20 \tMeter 4 : -20 \tMeter 5 : -20 \tMeter 6 : "
            "-20 \t\nMeter 7 : -4 \t"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MeterCommands, ReadVolumeOfASilentModuleShowsNA) {
    TEQ(1, 3, kNew);
    W_AnalogMeterWnd& w = NewWindow(1, 3, 0, 2, 96, 100);
    Board(1).model.SetMemory(3, 8, 255, 394, std::vector<uint8_t>(256, 100));
    Board(1).emu.SetSilent(true);
    guikit::DialogAnswers answers;
    Command(w, 33136);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Meter 1 : N.A \tMeter 2 : N.A \t");
}

} // namespace
} // namespace audio_test::meter_commands_tests
