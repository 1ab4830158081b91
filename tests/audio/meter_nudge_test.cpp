// The arrow-key nudge over TEQ members on two emulated links: each selected window j takes window j
// of the invoking module one step further, by the old rule (8 pixels) or the new one (16); indices
// the invoking module lacks and steps that would leave the output are skipped.
#include <string>
#include <vector>

#include "meter_links_fixture.h"

namespace audio_test::meter_nudge_tests {
namespace {

const std::vector<std::string> kBoth{"meters 4", "label"};

class Nudge : public MeterLinks {
  protected:
    // The invoking module (1, 3) with windows 0 and 1, unselected, then the members.
    void SetUp() override {
        MeterLinks::SetUp();
        Module(1, 3, 0x20090101);
        Member(1, 3);
        src0 = &NewWindow(1, 3, 0, 4, 96, 100);
        src1 = &NewWindow(1, 3, 1, 4, 400, 100);
    }
    W_AnalogMeterWnd& Selected(W_AnalogMeterWnd& w) {
        w.m_bSelected = 1;
        ClearFrames();
        return w;
    }
    W_AnalogMeterWnd *src0 = nullptr, *src1 = nullptr;
};

// Dated 0x20080100 (sub-ID in use): the old rule; 0x20080101 and 0x20080102: the new rule. Window 2
// of a member has no source window and stays.
TEST_F(Nudge, EachMemberByItsRuleFromTheInvokingModule) {
    Module(2, 5, 0x20080100);
    Module(1, 6, 0x20080101);
    Module(2, 7, 0x20080102);
    for (const auto& [link, id] : std::vector<std::pair<int, int>>{{2, 5}, {1, 6}, {2, 7}})
        Member(link, id);
    W_AnalogMeterWnd& old = Register(WindowOn(2, 5, 0, 0, 4, 800, 300, 200, 800, 505, 56));
    W_AnalogMeterWnd& at = NewWindow(1, 6, 0, 4, 800, 300);
    W_AnalogMeterWnd& fresh = NewWindow(2, 7, 0, 4, 800, 300);
    W_AnalogMeterWnd& lone = NewWindow(2, 7, 2, 4, 1200, 300);
    for (W_AnalogMeterWnd* w : {&old, &at, &fresh, &lone})
        Selected(*w);
    src0->MoveSelectedMeters(2); // right
    EXPECT_EQ(old.MeterX(0), src0->MeterX(0) + 8);
    EXPECT_EQ(old.MeterX(3), src0->MeterX(3) + 8);
    EXPECT_EQ(old.LabelX(), old.MeterX(0));
    EXPECT_EQ(old.LabelY(), 300 + 200 + 5);
    for (W_AnalogMeterWnd* w : {&at, &fresh}) {
        EXPECT_EQ(w->MeterX(0), src0->MeterX(0) + 16);
        EXPECT_EQ(w->LabelX(), w->MeterX(0) - 4);
        EXPECT_EQ(w->LabelY(), 300 + 256 - 9);
    }
    EXPECT_EQ(lone.LabelX(), 1200);
    EXPECT_EQ(Kinds(2, 5), kBoth);
    EXPECT_EQ(Kinds(1, 6), kBoth);
    EXPECT_EQ(Kinds(2, 7), kBoth) << "window 2 has no source";
    EXPECT_TRUE(Kinds(1, 3).empty());
    EXPECT_EQ(Uploaded(2, 7, 4), MeterBytes(fresh));
}

struct LeftCase {
    const char* name;
    int srcX;
    bool leftScale, moves;
};

class NudgeLeft : public Nudge, public ::testing::WithParamInterface<LeftCase> {};

// The new rule's left step is skipped when the source meter 0 X less the scale is under 20.
TEST_P(NudgeLeft, StopsShortOfTheLeftMargin) {
    const LeftCase& c = GetParam();
    Module(2, 7, 0x20090101);
    Member(2, 7);
    W_AnalogMeterWnd& w = NewWindow(2, 7, 0, 4, 800, 300, 4, c.leftScale ? 0x84 : 0x80);
    for (int i = 0; i < 4; ++i)
        src0->Meter(i).X = c.srcX + 16 * i;
    Selected(w);
    const int before = w.MeterX(0);
    src0->MoveSelectedMeters(0);
    EXPECT_EQ(w.MeterX(0), c.moves ? c.srcX - 16 : before);
    EXPECT_EQ(Kinds(2, 7), c.moves ? kBoth : std::vector<std::string>{});
    if (c.moves) {
        EXPECT_EQ(w.LabelX(), c.srcX - 16 - (c.leftScale ? 16 : 0) - 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NudgeLeft,
                         ::testing::Values(LeftCase{"At20Moves", 20, false, true},
                                           LeftCase{"At19Stays", 19, false, false},
                                           LeftCase{"ScaleAt36Moves", 36, true, true},
                                           LeftCase{"ScaleAt35Stays", 35, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// A source meter after meter 0 standing at line 0 (records from elsewhere): up keeps the new-rule
// window's meters at line 12, its top on the output; an old-rule window's at 0.
TEST_F(Nudge, UpNeverStoresALineAboveTheOutput) {
    Module(2, 7, 0x20090101);
    Module(2, 5, 0x20080100);
    Member(2, 7);
    Member(2, 5);
    W_AnalogMeterWnd& w = NewWindow(2, 7, 0, 4, 800, 300);
    W_AnalogMeterWnd& old = Register(WindowOn(2, 5, 0, 0, 4, 800, 300, 200, 800, 505, 56));
    src0->Meter(2).Y = 0;
    Selected(w);
    Selected(old);
    src0->MoveSelectedMeters(1);
    EXPECT_EQ(w.MeterY(0), 99);
    EXPECT_EQ(w.MeterY(2), 12);
    EXPECT_EQ(w.MeterY(3), 99);
    EXPECT_EQ(old.MeterY(2), 0);
    EXPECT_EQ(Kinds(2, 7), kBoth);
}

// New rule, meter 0 of the source at line 12: up would put the window's top above the output, so
// it is skipped; at 13 it moves to 12.
TEST_F(Nudge, UpStopsAtLine12OnTheNewRule) {
    Module(2, 7, 0x20090101);
    Member(2, 7);
    W_AnalogMeterWnd& w = NewWindow(2, 7, 0, 4, 800, 300);
    for (const int y : {12, 13}) {
        SCOPED_TRACE(y);
        for (int i = 0; i < 4; ++i)
            src0->Meter(i).Y = y;
        w.Meter(0).Y = 300;
        Selected(w);
        src0->MoveSelectedMeters(1);
        EXPECT_EQ(w.MeterY(0), y == 12 ? 300 : 12);
        EXPECT_EQ(Kinds(2, 7), y == 12 ? std::vector<std::string>{} : kBoth);
    }
}

// A member window of 6 meters nudged from a source window of 4: meters 4 and 5 move by the step
// from where they stand, not from the source's empty records.
TEST_F(Nudge, MetersPastTheSourceCountMoveFromTheirOwnPlace) {
    Module(2, 7, 0x20090101);
    Member(2, 7);
    W_AnalogMeterWnd& w = NewWindow(2, 7, 0, 6, 800, 300);
    const int x4 = w.MeterX(4), x5 = w.MeterX(5), y5 = w.MeterY(5);
    Selected(w);
    src0->MoveSelectedMeters(2); // right
    EXPECT_EQ(w.MeterX(0), src0->MeterX(0) + 16);
    EXPECT_EQ(w.MeterX(4), x4 + 16);
    EXPECT_EQ(w.MeterX(5), x5 + 16);
    src0->MoveSelectedMeters(3); // down
    EXPECT_EQ(w.MeterY(5), y5 + 1);
    EXPECT_EQ(w.MeterY(0), src0->MeterY(0) + 1);
}

} // namespace
} // namespace audio_test::meter_nudge_tests
