// The check state dialog against an emulated module: the decoder states and the meter values in the
// 24-value form of family 15 and the 8-value form of the others, right-aligned; a silent module
// leaves the statics empty.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/emulator_link.h"
#include "engineering/check_state.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "zolemu/emulator.h"
#include "zolemu/module_model.h"
#include "zolemu/status_answers.h"

namespace check_state_tests {

namespace {

// One row of the parameterized test. The style goes into both the program's tables and the
// emulated module's answer, so the two agree.
struct StateCase {
    const char* name;
    uint8_t style;
    const char* meters; // the meter static
};

void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

// The meter numbers are the state bytes themselves: bytes 1 to 4 feed the decoder static, so
// meters start at 5. Type143 expects the same text as Family15 because 143 & 0x7F is 15.
const StateCase kCases[] = {
    {"Family15", 15,
     "Wnd1\nMeter1L:   5 Meter1P:   6 Meter1R:   7\nMeter2L:   8 Meter2P:   9 Meter2R:  10\n"
     "Wnd2\nMeter1L:  11 Meter1P:  12 Meter1R:  13\nMeter2L:  14 Meter2P:  15 Meter2R:  16\n"
     "Wnd3\nMeter1L:  17 Meter1P:  18 Meter1R:  19\nMeter2L:  20 Meter2P:  21 Meter2R:  22\n"
     "Wnd4\nMeter1L:  23 Meter1P:  24 Meter1R:  25\nMeter2L:  26 Meter2P:  27 Meter2R: 200\n"},
    {"Type143", 143,
     "Wnd1\nMeter1L:   5 Meter1P:   6 Meter1R:   7\nMeter2L:   8 Meter2P:   9 Meter2R:  10\n"
     "Wnd2\nMeter1L:  11 Meter1P:  12 Meter1R:  13\nMeter2L:  14 Meter2P:  15 Meter2R:  16\n"
     "Wnd3\nMeter1L:  17 Meter1P:  18 Meter1R:  19\nMeter2L:  20 Meter2P:  21 Meter2R:  22\n"
     "Wnd4\nMeter1L:  23 Meter1P:  24 Meter1R:  25\nMeter2L:  26 Meter2P:  27 Meter2R: 200\n"},
    {"Family13", 13,
     "Wnd1\nMeter0:   5\nMeter1:   6\nWnd2\nMeter0:   7\nMeter1:   8\nWnd3\nMeter0:   9\nMeter1:  10 "
     "\nWnd4\nMeter0:  11\nMeter1: 200 \n"},
};

class CheckState : public ::testing::TestWithParam<StateCase> {
  protected:
    // The emulator must be running before the data link can connect to it. The 1 and 2 in G_V
    // match the indexes the tests fill in G_ZOLNet[1] and G_Module[1][2].
    void SetUp() override {
        ASSERT_TRUE(emu.Start());
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[1], emu, 3000));
        G_V = {1, 2, 0};
    }
    // G_ZOLNet is global and outlives the fixture, so the link is dropped here, before its peer
    // stops.
    void TearDown() override {
        DisconnectDataLink(G_ZOLNet[1]);
        emu.Stop();
    }
    // The two statics of one opening.
    std::pair<std::string, std::string> Open(const std::string& shot = "") {
        D_CheckState d(nullptr);
        std::pair<std::string, std::string> shown;
        // The callback runs while the dialog is open; the statics have to be read before IDOK
        // closes it.
        guikit::RunModal(d, [&](CDialog& dlg) {
            shown = {dlg.GetDlgItemText(1386), dlg.GetDlgItemText(1387)};
            if (!shot.empty()) guikit::SaveScreenshot(&dlg, shot);
            guikit::Click(&dlg, IDOK);
        });
        return shown;
    }
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::StatusAnswers status;
};

TEST_P(CheckState, ShowsTheDecoderStatesAndTheMetersOfItsForm) {
    const StateCase& c = GetParam();
    G_ZOLNet[1].m_Style[2] = c.style;
    G_ZOLNet[1].m_BoardClass[2] = 1;
    G_Module[1][2].I_Style = c.style;
    zolemu::StatusModule sm;
    sm.style = c.style;
    // 28 bytes cover the longer form: 4 decoder states plus 24 meter values.
    for (int i = 1; i <= 28; ++i)
        sm.state.push_back(uint8_t(i));
    // Puts a three-digit value in the last meter the form shows, to prove the alignment and the
    // end of the range: index 4 + 24 - 1 = 27, or 4 + 8 - 1 = 11.
    sm.state[(c.style & 0x7F) == 15 ? 27 : 11] = 200;
    status.SetModule(2, sm);
    // The status answers get each frame first; what they decline falls through to the module
    // model.
    emu.SetHandler([&](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        if (auto r = status.Answer(f)) return r;
        return model.Answer(f);
    });
    const auto shown = Open(std::string("check_state_") + c.name);
    EXPECT_EQ(shown.first, "7114 \nstate 1:   1 \nstate 2:   2 \nstate 3:   3 \nstate 4:   4 ");
    EXPECT_EQ(shown.second, c.meters);
}

// The row's name becomes part of the test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Forms, CheckState, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A module that does not answer the state query leaves both statics as the template has them.
TEST_F(CheckState, ASilentModuleLeavesTheStaticsEmpty) {
    // This test is not parameterized, so it sets the style itself; GetParam has no value here.
    G_ZOLNet[1].m_Style[2] = 15;
    G_Module[1][2].I_Style = 15;
    // The link stays connected, but every frame goes without a reply.
    emu.SetHandler([](const zolemu::ReceivedFrame&) -> std::optional<zolemu::Reply> { return std::nullopt; });
    const auto shown = Open();
    EXPECT_EQ(shown.first, "");
    EXPECT_EQ(shown.second, "");
}

} // namespace

} // namespace check_state_tests
