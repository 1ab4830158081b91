// The TEQ meter layouts on a real control window against an emulated board: the Setting Layout
// dialog (374) under both rules and TEQ Layout N x 4 over the TEQ members of a group.
#include <map>

#include "audio/analog_meter_wnd.h"
#include "common/probe_waits.h"
#include "layout/teq_setting_layout.h"
#include "screen_layouts_fixture.h"

namespace screen_layouts_test::teq_layouts_wire_tests {
namespace {

constexpr DWORD kNewer = 0x20120101, kOlder = 0x20070101, kBoundary = 0x20080101;
constexpr int kCom = 5;

struct WindowSpec {
    int labelW, fontSize, kind, meters;
};

class TEQLayouts : public SpecialLayouts {
  protected:
    void TearDown() override {
        for (int id = 0; id < kModuleIDs; ++id)
            for (auto& out : G_pTEQMeterWnd[kLink][id])
                for (auto& p : out)
                    p.reset();
        SpecialLayouts::TearDown();
    }
    // A TEQ module on output 0 with meter windows as given; main firmware F, label firmware F2.
    tmodule& TEQ(int id, DWORD F, DWORD F2, const std::vector<WindowSpec>& windows) {
        tmodule& m = Plain(id, 19);
        m.B_TEQInNSid[0] = 0;
        G_ZOLNet[kLink].m_BIOSver[id] = twin.m_BIOSver[id] = F;
        G_ZOLNet[kLink].m_OSDBIOSver[id] = twin.m_OSDBIOSver[id] = F2;
        specs[id] = windows;
        return m;
    }
    // The meter windows of the modules TEQ set up, on the window made.
    W_ControlWnd& MakeWithMeters() {
        W_ControlWnd& w = Window();
        for (const auto& [id, windows] : specs)
            for (size_t k = 0; k < windows.size(); ++k) {
                auto& slot = G_pTEQMeterWnd[kLink][id][0][k];
                slot = w.CreateAnalogMeterWnd(kLink, id, 0, static_cast<int>(k));
                auto& mw = *dynamic_cast<W_AnalogMeterWnd*>(slot.get());
                mw.m_PresetHeader.fill(0);
                mw.Header().WindowCount = static_cast<int>(windows.size());
                for (size_t j = 0; j < windows.size(); ++j)
                    mw.Header().MetersPerWindow[j] = windows[j].meters;
                mw.Label().control = 0x80;
                mw.Label().X = 500, mw.Label().Y = 500, mw.Label().W = windows[k].labelW;
                mw.Label().FontSize = static_cast<BYTE>(windows[k].fontSize);
                for (int j = 0; j < windows[k].meters; ++j) {
                    teq::tmeter& t = mw.Meter(j);
                    t.control = static_cast<BYTE>(0x80 | windows[k].kind);
                    t.X = 520 + 16 * j, t.Y = 400, t.W = 12, t.H = 100;
                }
                mw.InitWindow();
            }
        // The window derived the outputs' sizes from their modes: the test's sizes again.
        for (const auto& entry : specs)
            for (tsize& o : G_Module[kLink][entry.first].B_OutputSize)
                o = {1920, 1080};
        emu.ClearRecords();
        return w;
    }
    static W_AnalogMeterWnd& M(int id, int k) {
        return *dynamic_cast<W_AnalogMeterWnd*>(G_pTEQMeterWnd[kLink][id][0][k].get());
    }
    // Runs the dialog: the row's button clicked, a screenshot, then OK.
    void RunDialog(int row, const std::string& shot = "") {
        D_TEQSettingLayout d(G_pControlWnd);
        guikit::RunModal(d, [&](CDialog& dlg) {
            guikit::Click(&dlg, 1325 + row);
            if (!shot.empty()) {
                EXPECT_FALSE(guikit::SaveScreenshot(&dlg, shot).empty());
            }
            guikit::Click(&dlg, IDOK);
        });
        EXPECT_EQ(d.m_Row, row);
    }
    int MeterFrames(int id) {
        int n = 0;
        for (const auto& f : emu.Frames())
            n += f.valid && f.id == id;
        return n;
    }
    std::map<int, std::vector<WindowSpec>> specs;
};

// Row 3 of a 1080-line output: meters at 810 + 20, a kind-3 pair at 810 with its partner beside it
// by the pair spacing of its label's height code (0: 160). The meter window then keeps the items
// inside the output and snaps them.
TEST_F(TEQLayouts, DialogNewerRuleRow3) {
    TEQ(0, kNewer, 0x20070723, {{100, 0, 0, 2}, {200, 1, kMeterAnalog, 2}, {100, 2, 0, 1}});
    MakeWithMeters();
    RunDialog(3, "teq_setting_layout_row3");
    EXPECT_EQ(M(0, 0).MeterY(0), 830);
    EXPECT_EQ(M(0, 0).MeterY(1), 830);
    EXPECT_EQ(M(0, 0).LabelX(), 0);
    // Height code of 270 - 24 - 18 = 228: 3.
    EXPECT_EQ(M(0, 0).Label().BMP_BK_Size & 0x0F, 3);
    EXPECT_EQ(M(0, 1).MeterY(0), 810);
    EXPECT_EQ(M(0, 1).MeterY(1), 810);
    EXPECT_EQ(M(0, 1).LabelX(), 112); // 0 + 100 + 16, down to a multiple of 16
    EXPECT_EQ(M(0, 1).MeterX(1), M(0, 1).MeterX(0) + 160);
    EXPECT_EQ(M(0, 1).Label().BMP_BK_Size & 0x0F, 0) << "a pair keeps its code";
    EXPECT_EQ(M(0, 2).MeterY(0), 830);
    EXPECT_GT(MeterFrames(0), 0) << "the items are sent";
}

// Older rule: each label under its meters; past the right edge the next windows go back to x = 0 in
// the same row; the label heights by the label firmware.
TEST_F(TEQLayouts, DialogOlderRuleWrapsInTheSameRow) {
    for (const DWORD F2 : {0x20070722u, 0x20070723u}) {
        TEQ(0, kOlder, F2, {{800, 2, 0, 1}, {800, 2, 0, 1}, {800, 2, 0, 1}});
        MakeWithMeters();
        RunDialog(1);
        const int fontH = F2 >= 0x20070723 ? 55 : 50;
        EXPECT_EQ(M(0, 0).LabelX(), 0);
        EXPECT_EQ(M(0, 1).LabelX(), 808);
        EXPECT_EQ(M(0, 2).LabelX(), 0) << "back to the left edge";
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(M(0, k).MeterY(0), 270) << k;
            EXPECT_EQ(M(0, k).MeterH(0), 270 - fontH - 5) << F2 << ", " << k;
        }
        G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
        specs.clear();
    }
}

// Only the four row buttons choose a row; the ids after them are other controls.
TEST_F(TEQLayouts, DialogAcceptsRows0To3Only) {
    TEQ(0, kNewer, 0x20070723, {{100, 0, 0, 1}});
    MakeWithMeters();
    D_TEQSettingLayout d(G_pControlWnd);
    guikit::RunModal(d, [&](CDialog& dlg) {
        EXPECT_EQ(d.m_Row, 0);
        EXPECT_EQ(dlg.GetCheckedRadioButton(1325, 1328), 1325);
        dlg.SendMessage(WM_COMMAND, 1327, 0);
        dlg.SendMessage(WM_COMMAND, 1332, 0);
        EXPECT_EQ(d.m_Row, 2);
        guikit::Click(&dlg, IDCANCEL);
    });
    EXPECT_EQ(M(0, 0).LabelX(), 500) << "Cancel changes nothing";
}

class TEQGroup : public TEQLayouts {
  protected:
    void SetUp() override {
        TEQLayouts::SetUp();
        G_IsSystem_agi = 1;
    }
    void TearDown() override {
        G_IsSystem_agi = 0;
        TEQLayouts::TearDown();
    }
};

// Older rule: the cursor runs across the members; a row that would leave the output restarts at 0.
TEST_F(TEQGroup, OlderRuleRowsRestartAtTheTop) {
    TEQ(0, kOlder, 0x20070101, {{900, 0, 0, 1}, {900, 0, 0, 1}});
    TEQ(1, kOlder, 0x20070101,
        {{900, 0, 0, 1},
         {900, 0, 0, 1},
         {900, 0, 0, 1},
         {900, 0, 0, 1},
         {900, 0, 0, 1},
         {900, 0, 0, 1},
         {900, 0, 0, 1}});
    TEQ(2, kBoundary, 0x20070101, {{900, 0, 0, 1}});
    for (const int id : {0, 1, 2}) {
        G_Module[kLink][id].B_GroupIndex[0] = 0;
        Member(0, id);
    }
    MakeWithMeters();
    Command(33142);
    // Two windows a row (908 + 900 + 8 > 1920), rows of 270 from y = 12; the row at 822 would leave
    // the output and starts at 0.
    const int ys[9] = {12, 12, 282, 282, 552, 552, 0, 0, 270};
    for (int k = 0; k < 9; ++k) {
        W_AnalogMeterWnd& w = k < 2 ? M(0, k) : M(1, k - 2);
        EXPECT_EQ(w.MeterY(0), ys[k]) << k;
        EXPECT_EQ(w.LabelX(), k % 2 ? 912 : 0) << k; // 908, snapped to 8 by the meter window
        EXPECT_EQ(w.MeterH(0), 270 - 24 - 5) << k;
    }
    EXPECT_EQ(M(2, 0).LabelX(), 500) << "dated at the boundary: left where it is";
    EXPECT_GT(MeterFrames(0), 0);
    EXPECT_EQ(MeterFrames(2), 0);
}

// Newer rule: positions only, then "Latest" rewritten and loaded, then the probe wait.
TEST_F(TEQGroup, NewerRuleRewritesLatestAndWaits) {
    TEQ(0, kNewer, 0x20070723,
        {{900, 0, 0, 2},
         {900, 0, 0, 2},
         {900, 0, 0, 2},
         {900, 0, 0, 2},
         {900, 0, 0, 2},
         {900, 0, 0, 2},
         {900, 0, 0, 2},
         {900, 0, 0, 2},
         {900, 0, 0, 2}});
    G_Module[kLink][0].B_GroupIndex[0] = 0;
    Member(0, 0);
    MakeWithMeters();
    Command(33142);
    // Rows of 270 from y = 12; the ninth window would leave the output and restarts at 12.
    const int ys[9] = {12, 12, 282, 282, 552, 552, 822, 822, 12};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(M(0, k).MeterY(0), ys[k]) << k;
        EXPECT_EQ(M(0, k).MeterY(1), ys[k]) << k;
        EXPECT_EQ(M(0, k).MeterX(1), M(0, k).MeterX(0) + 16) << k;
    }
    // Height code of 270 - 24 - 2 = 244: 3, meter height 224 - 16.
    EXPECT_EQ(M(0, 0).Label().BMP_BK_Size & 0x0F, 3);
    EXPECT_EQ(M(0, 0).MeterH(0), 208);
    EXPECT_EQ(M(0, 0).MeterX(0), 4);
    EXPECT_GE(LatestFrames(), 2) << "the file written and named in the load";
    char name[] = "Latest";
    EXPECT_EQ(Occurrences([&](CZOL_Net& t) { t.RUV_ModuleLoadFile(0, 0, name); }), 1);
}

// The wait for the last member handled by the newer rule, which is switched off behind its board (a
// serial line to the same board): 20 state queries of 1500 ms, each followed by 500 ms.
TEST_F(TEQGroup, NewerRuleWaitsTwentyQueriesOfFifteenHundredMilliseconds) {
    TEQ(0, kNewer, 0x20070723, {{900, 0, 0, 2}});
    G_Module[kLink][0].B_GroupIndex[0] = 0;
    Member(0, 0);
    zolemu::ModuleSetup off;
    off.style = 19;
    off.silentBoardState = true;
    model.SetModule(0, off);
    MakeWithMeters();
    SerialDetour detour(G_ZOLNet[kLink], emu, kCom);
    ASSERT_TRUE(detour.Ok());
    ProbeWaits waits(G_ZOLNet[kLink], *clock);
    Command(33142);
    EXPECT_EQ(waits.Rounds(), std::vector<ProbeRound>(20, ProbeRound{1500, 500}));
    EXPECT_EQ(waits.Unpaused(), 0);
    EXPECT_EQ(QueriesReached([&] { return model.BoardStateQueries(0); }, 40), 40)
        << "each query asked again once";
}

// The arrow keys on the wire: each selected window j of a member takes window j of the first member
// one step on (16 under the newer rule, 8 under the older), sends its meters and its label; a step
// that would leave the output is skipped for that window.
TEST_F(TEQGroup, NudgeMovesEachSelectedWindowFromTheFirstMembersWindow) {
    TEQ(0, kNewer, 0x20070723, {{64, 0, 0, 2}, {64, 0, 0, 2}});
    TEQ(1, kOlder, 0x20070101, {{64, 0, 0, 1}, {64, 0, 0, 1}});
    for (const int id : {0, 1}) {
        G_Module[kLink][id].B_GroupIndex[0] = 0;
        Member(0, id);
    }
    W_ControlWnd& w = MakeWithMeters();
    M(0, 1).m_bSelected = 1;
    M(1, 0).m_bSelected = 1;
    const int x00 = M(0, 0).MeterX(0), x01 = M(0, 1).MeterX(0), x01b = M(0, 1).MeterX(1);
    const int x11 = M(1, 1).MeterX(0);
    w.SendMessage(WM_COMMAND, 33157, 0); // right
    guikit::ProcessEvents();
    EXPECT_EQ(M(0, 1).MeterX(0), x01 + 16);
    EXPECT_EQ(M(0, 1).MeterX(1), x01b + 16);
    EXPECT_EQ(M(0, 1).LabelX(), M(0, 1).MeterX(0) - 4);
    EXPECT_EQ(M(0, 1).LabelY(), M(0, 1).MeterY(0) + M(0, 1).BoxHeight() - 9);
    EXPECT_EQ(M(1, 0).MeterX(0), x00 + 8) << "older rule, from window 0 of the first member";
    EXPECT_EQ(M(1, 0).LabelX(), M(1, 0).MeterX(0));
    EXPECT_EQ(M(1, 0).LabelY(), M(1, 0).MeterY(0) + M(1, 0).MeterH(0) + 5);
    EXPECT_EQ(M(0, 0).MeterX(0), x00) << "not selected";
    EXPECT_EQ(M(1, 1).MeterX(0), x11) << "not selected";
    for (const int id : {0, 1}) {
        int meters = 0, labels = 0;
        for (const auto& f : emu.Frames())
            if (f.valid && f.id == id && !f.data.empty()) {
                meters += f.data[0] == 0x87;
                labels += f.data[0] == 0x86;
            }
        EXPECT_EQ(meters, 1) << "TEQ_SetMeter_8000 to " << id;
        EXPECT_EQ(labels, 1) << "TEQ_SetLabel_8000 to " << id;
    }
    // Window 0 of the first member at the top: the step up is skipped for the older window only.
    M(0, 0).Meter(0).Y = 0;
    const int y10 = M(1, 0).MeterY(0);
    emu.ClearRecords();
    w.SendMessage(WM_COMMAND, 33156, 0); // up
    guikit::ProcessEvents();
    EXPECT_EQ(M(1, 0).MeterY(0), y10) << "skipped";
    EXPECT_EQ(MeterFrames(1), 0);
    EXPECT_GT(MeterFrames(0), 0);
    // The first member's two windows on the canvas: the selected one moved right and up.
    for (const int k : {0, 1}) {
        M(0, k).ShowWindow(true);
        M(0, k).MoveToMeterInfo();
    }
    guikit::ProcessEvents(20);
    EXPECT_FALSE(guikit::SaveScreenshot(&w, "teq_nudge_after").empty());
}

} // namespace
} // namespace screen_layouts_test::teq_layouts_wire_tests
