// The group commands of popup 354 over the selected windows of TEQ members on two emulated links:
// Space Evenly, "Arrange position by TeqGroup", Make Same Height and Align Top; records, frames,
// the warning, and screenshots of the canvas.
#include <string>
#include <vector>

#include "meter_links_fixture.h"

namespace audio_test::meter_group_commands_tests {
namespace {

constexpr DWORD kNew = 0x20090101, kOld = 0x20080100;
const std::vector<std::string> kBoth{"meters 4", "label"};

class GroupCommands : public MeterLinks {
  protected:
    // Members (1, 3), (2, 5), (1, 6) in that group order, with outputs of ow x oh.
    void Members(DWORD main5, int ow = 1024, int oh = 768) {
        for (const auto& [link, id, main] :
             std::vector<std::tuple<int, int, DWORD>>{{1, 3, kNew}, {2, 5, main5}, {1, 6, kNew}}) {
            Module(link, id, main);
            G_Module[link][id].B_OutputSize[0] = {ow, oh};
            Member(link, id);
        }
    }
    // A selected new-layout window of n meters with its label at exactly X lx.
    W_AnalogMeterWnd& At(int link, int id, int index, int n, int lx, int y = 100) {
        W_AnalogMeterWnd& w = NewWindow(link, id, index, n, lx, y);
        const int dx = lx - w.LabelX();
        w.Label().X = lx;
        for (int i = 0; i < n; ++i)
            w.Meter(i).X = w.Meter(i).X + dx;
        w.MoveToMeterInfo();
        w.m_bSelected = 1;
        return w;
    }
    // The reference's module (1, 3) and the target's (2, 5), members in that order.
    void RefAndTarget(bool oldRef, bool oldTarget) {
        Module(1, 3, oldRef ? kOld : kNew);
        Module(2, 5, oldTarget ? kOld : kNew);
        Member(1, 3);
        Member(2, 5);
    }
    void Command(W_AnalogMeterWnd& w, UINT id) {
        ClearFrames();
        w.m_Wnd.SendMessage(WM_COMMAND, id, 0);
        guikit::ProcessEvents(10);
    }
};

// Widths 96, 96, 64 on a 1024-pixel output, the leftmost at 40: sum 256, gap 384; the first moves to
// 0, the others start at 480 and 960.
TEST_F(GroupCommands, SpaceEvenlySpreadsTheWindowsOverTheOutput) {
    Members(kNew);
    W_AnalogMeterWnd& a = At(1, 3, 0, 6, 40);
    W_AnalogMeterWnd& b = At(2, 5, 0, 6, 304);
    W_AnalogMeterWnd& c = At(1, 6, 0, 4, 608);
    guikit::ProcessEvents(20);
    EXPECT_FALSE(guikit::SaveScreenshot(canvas.get(), "meter_space_evenly_before").empty());
    Command(b, 33143);
    EXPECT_EQ(a.LabelX(), 0);
    EXPECT_EQ(a.MeterX(0), 4);
    EXPECT_EQ(b.LabelX(), 480);
    EXPECT_EQ(b.MeterX(0), 484);
    EXPECT_EQ(c.LabelX(), 960);
    EXPECT_EQ(c.MeterX(3), 960 + 4 + 48);
    EXPECT_EQ(Kinds(1, 3), (std::vector<std::string>{"meters 6", "label"}));
    EXPECT_EQ(Kinds(2, 5), (std::vector<std::string>{"meters 6", "label"}));
    EXPECT_EQ(Kinds(1, 6), kBoth);
    EXPECT_EQ(Uploaded(2, 5, 6), MeterBytes(b));
    EXPECT_EQ(InCanvas(c).right, 640);
    guikit::ProcessEvents(20);
    EXPECT_FALSE(guikit::SaveScreenshot(canvas.get(), "meter_space_evenly_after").empty());
}

// Too little room: the warning, and nothing changes; two windows: nothing at all.
TEST_F(GroupCommands, SpaceEvenlyWithoutRoomWarnsAndChangesNothing) {
    Members(kNew);
    W_AnalogMeterWnd& a = At(1, 3, 0, 32, 0);
    W_AnalogMeterWnd& b = At(2, 5, 0, 32, 512);
    W_AnalogMeterWnd& c = At(1, 6, 0, 4, 900);
    const std::vector<uint8_t> before = MeterBytes(c);
    for (const UINT id : {33143u, 33144u}) {
        guikit::DialogAnswers answers;
        Command(a, id);
        ASSERT_EQ(answers.Asked().size(), 1u) << id;
        EXPECT_EQ(answers.Asked()[0].text, "Auto space evenly error!! Space isn't enought...");
        EXPECT_EQ(answers.Asked()[0].caption, "WARNING");
        EXPECT_EQ(answers.Asked()[0].flags & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
        EXPECT_EQ(a.LabelX(), 0);
        EXPECT_EQ(b.LabelX(), 512);
        EXPECT_EQ(c.LabelX(), 900);
        EXPECT_EQ(MeterBytes(c), before);
        for (const auto& [link, id2] : modules)
            EXPECT_TRUE(Kinds(link, id2).empty());
    }
    c.m_bSelected = 0;
    guikit::DialogAnswers answers;
    Command(a, 33143);
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_TRUE(Kinds(1, 3).empty());
}

// Arrange: the k-th window in member order takes the k-th smallest label X, then the row is spaced.
TEST_F(GroupCommands, ArrangeOrdersByMemberThenSpaces) {
    Members(kNew);
    W_AnalogMeterWnd& a = At(1, 3, 0, 4, 608);
    W_AnalogMeterWnd& b = At(2, 5, 0, 6, 40);
    W_AnalogMeterWnd& c = At(1, 6, 0, 6, 304);
    Command(a, 33144);
    EXPECT_EQ(a.LabelX(), 0);
    EXPECT_EQ(a.MeterX(0), 4);
    EXPECT_EQ(b.LabelX(), 448);
    EXPECT_EQ(c.LabelX(), 928);
    EXPECT_EQ(c.LabelX() + c.LabelW(), 1024);
    EXPECT_EQ(Kinds(1, 3), kBoth);
    EXPECT_EQ(Kinds(2, 5), (std::vector<std::string>{"meters 6", "label"}));
    EXPECT_EQ(Kinds(1, 6), (std::vector<std::string>{"meters 6", "label"}));
}

// Beyond the old fixed list of 213: 4 members x 54 windows 16 wide on a 5110-pixel output. All 216
// need 3456 + 8 x 215 = 5176 pixels and are refused; 213 of them would have fitted in 5104.
TEST_F(GroupCommands, SpaceEvenlyCountsEverySelectedWindow) {
    Members(kNew, 5110, 1080);
    Module(2, 7, kNew);
    G_Module[2][7].B_OutputSize[0] = {5110, 1080};
    Member(2, 7);
    std::vector<W_AnalogMeterWnd*> all;
    for (const auto& [link, id] : modules)
        for (int k = 0; k < 54; ++k)
            all.push_back(&At(link, id, k, 1, 16 * int(all.size()), 100));
    guikit::DialogAnswers answers;
    Command(*all[0], 33143);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].caption, "WARNING");
    for (const auto& [link, id] : modules)
        EXPECT_TRUE(Kinds(link, id).empty());
}

struct HeightCase {
    const char* name;
    bool oldRef, oldTarget;
    int refH, refY;         // reference meter 0
    int targetBox, targetY; // target (box code for a new one; an old one is 200 lines high)
    int y, h;               // the target's meter 0 afterwards
};

class SameHeight : public GroupCommands, public ::testing::WithParamInterface<HeightCase> {};

// The reference on link 1, the target on link 2, both selected; the reference stays and gets nothing.
TEST_P(SameHeight, TargetTakesTheReferenceHeight) {
    const HeightCase& c = GetParam();
    RefAndTarget(c.oldRef, c.oldTarget);
    auto make = [&](int link, int id, bool old, int h, int y, int box) -> W_AnalogMeterWnd& {
        W_AnalogMeterWnd& w = old ? Register(WindowOn(link, id, 0, 0, 4, 104, y, h, 104, y + h + 5, 56))
                                  : NewWindow(link, id, 0, 4, 96, y, box);
        w.m_bSelected = 1;
        return w;
    };
    W_AnalogMeterWnd& ref = make(1, 3, c.oldRef, c.refH, c.refY, 4);
    W_AnalogMeterWnd& target = make(2, 5, c.oldTarget, 200, c.targetY, c.targetBox);
    Command(ref, 33138);
    EXPECT_EQ(target.MeterY(0), c.y);
    EXPECT_EQ(target.MeterH(0), c.h);
    EXPECT_EQ(target.MeterH(3), c.h);
    if (c.oldTarget) {
        EXPECT_EQ(target.LabelY(), c.y + c.h + 5);
    } else {
        EXPECT_EQ(target.BoxHeight(), c.h + 16);
        EXPECT_EQ(target.LabelY(), c.y + c.h + 16 - 9);
    }
    EXPECT_EQ(Kinds(2, 5), kBoth);
    EXPECT_EQ(Uploaded(2, 5, 4), MeterBytes(target));
    EXPECT_TRUE(Kinds(1, 3).empty());
}

// New: box 256 (H 240) gives the target H 240 and box code 4; low on the output it moves up. Old: H
// 200 + label 24 + 2 gives H 202; low, Y = oh - 226 - 5. Mixed rules take the reference's height.
INSTANTIATE_TEST_SUITE_P(Table, SameHeight,
                         ::testing::Values(HeightCase{"NewNew", false, false, 0, 100, 0, 300, 300, 240},
                                           HeightCase{"NewNewLow", false, false, 0, 100, 0, 900, 808, 240},
                                           HeightCase{"OldOld", true, true, 200, 101, 0, 300, 300, 202},
                                           HeightCase{"OldOldLow", true, true, 200, 101, 0, 900, 849, 202},
                                           HeightCase{"NewRefOldTarget", false, true, 0, 100, 0, 300, 300,
                                                      232}),
                         [](const auto& p) { return std::string(p.param.name); });

struct TopCase {
    const char* name;
    bool old;
    int refY;
    int targetBox, targetH, targetY; // the target's box code (new) or height (old)
    int y, h;
};

class AlignTop : public GroupCommands, public ::testing::WithParamInterface<TopCase> {};

TEST_P(AlignTop, TargetTakesTheReferenceTop) {
    const TopCase& c = GetParam();
    RefAndTarget(c.old, c.old);
    W_AnalogMeterWnd& ref = c.old ? Register(WindowOn(1, 3, 0, 0, 4, 104, c.refY, 100, 104, c.refY + 105, 56))
                                  : NewWindow(1, 3, 0, 4, 96, c.refY, 4);
    W_AnalogMeterWnd& target =
        c.old
            ? Register(WindowOn(2, 5, 0, 0, 4, 304, c.targetY, c.targetH, 304, c.targetY + c.targetH + 5, 56))
            : NewWindow(2, 5, 0, 4, 304, c.targetY, c.targetBox);
    ref.m_bSelected = target.m_bSelected = 1;
    Command(ref, 33139);
    EXPECT_EQ(target.MeterY(0), c.y);
    EXPECT_EQ(target.MeterY(3), c.y);
    EXPECT_EQ(target.MeterH(0), c.h);
    EXPECT_EQ(target.LabelY(), c.old ? c.y + c.h + 5 : c.y + target.BoxHeight() - 9);
    EXPECT_EQ(Kinds(2, 5), kBoth);
    EXPECT_TRUE(Kinds(1, 3).empty());
}

// New: the reference's top (Y - 12) plus 12; a target whose box and label no longer fit moves up.
// Old: the reference's Y; a target that would end below the output is shortened.
INSTANTIATE_TEST_SUITE_P(Table, AlignTop,
                         ::testing::Values(TopCase{"New", false, 100, 4, 0, 400, 100, 240},
                                           TopCase{"NewLowMovesUp", false, 800, 10, 0, 200, 616, 432},
                                           TopCase{"Old", true, 101, 0, 200, 400, 101, 200},
                                           TopCase{"OldLowIsShortened", true, 800, 0, 300, 200, 800, 251}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace audio_test::meter_group_commands_tests
