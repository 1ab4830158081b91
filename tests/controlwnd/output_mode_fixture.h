// A control window over modules of an emulated board, with a twin link that makes the frames the
// commands are expected to send; the dialogs and layouts the commands call by contract answer from
// the test.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "common/twin_link.h"
#include "control_wnd_fixture.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/name_tables.h"
#include "output/brennic_set_output_mode.h"
#include "output/set_output_mode.h"
#include "platform/clock.h"
#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

namespace controlwnd_test {

using Frames = std::vector<std::vector<uint8_t>>;

// The panel's preset loads, recorded instead of run (a load would ask its own questions).
class RecordedLoads : public PresetFileHost {
  public:
    void LoadPresetFile(const std::string& path, int apply) override {
        loads.push_back(path + " " + std::to_string(apply));
    }
    std::vector<std::string> loads;
};

class OutputModeWire : public ControlWndTest, public TwinLinks {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        std::copy(std::begin(G_OutputModeSize), std::end(G_OutputModeSize), savedSizes);
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], 3000));
        // The link object outlives the test; the twin starts from what earlier tests left in it.
        SyncTwinCaches();
    }
    void TearDown() override {
        G_pPresetFileHost = nullptr;
        CDialog::SetModalObserver(nullptr);
        std::copy(std::begin(savedSizes), std::end(savedSizes), G_OutputModeSize);
        CloseTwinLinks(G_ZOLNet[kLink]);
        ControlWndTest::TearDown();
    }
    // A found module that both link objects and both boards know.
    tmodule& Module(int id, int type, int images, int outputs = 1) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        tmodule& m = Add(id, type, outputs, images);
        twin.m_BIOSver[id] = G_ZOLNet[kLink].m_BIOSver[id];
        twin.m_MBDBIOSver[id] = G_ZOLNet[kLink].m_MBDBIOSver[id];
        zolemu::ModuleSetup setup;
        setup.style = static_cast<uint8_t>(type);
        model.SetModule(id, setup);
        twinModel.SetModule(id, setup);
        return m;
    }
    // The window made, with what its construction sent forgotten.
    W_ControlWnd& MakeQuiet() {
        W_ControlWnd& w = Make();
        emu.ClearRecords();
        twinEmu.ClearRecords();
        return w;
    }
    // The panel is left stale first, so that PanelRefreshed says whether the command refreshed it.
    void Command(W_ControlWnd& w, UINT id) {
        if (w.m_pOption) StalePanel();
        w.SendMessage(WM_COMMAND, id, 0);
        guikit::ProcessEvents();
    }
    // Every frame a board received once no more arrive (commands without a reply are recorded
    // after the call returns).
    // Every expected frame was received, in this order (other frames may come between).
    // (The expected frames are made before the call: a test that needs the link's window caches on the
    // twin calls SyncTwinCaches first.)
    ::testing::AssertionResult ReceivedInOrder(const Frames& expected) {
        const Frames got = Settled(emu);
        size_t at = 0;
        for (size_t k = 0; k < expected.size(); ++k) {
            while (at < got.size() && got[at] != expected[k])
                ++at;
            if (at == got.size())
                return ::testing::AssertionFailure()
                       << "expected frame " << k << " of " << expected.size() << " not received in order ("
                       << got.size() << " frames)";
            ++at;
        }
        return ::testing::AssertionSuccess();
    }
    // How often the board received the frame of one library call.
    int Count(const std::function<void(CZOL_Net&)>& call) {
        SyncTwinCaches();
        const Frames one = FramesOf(call);
        if (one.empty()) return -1;
        const Frames got = Settled(emu);
        return static_cast<int>(std::count(got.begin(), got.end(), one.front()));
    }
    // The last frame received equals the one frame of a library call.
    ::testing::AssertionResult LastFrameIs(const std::function<void(CZOL_Net&)>& call) {
        SyncTwinCaches();
        const Frames got = Settled(emu), one = FramesOf(call);
        if (got.empty() || one.empty()) return ::testing::AssertionFailure() << "no frame";
        if (got.back() != one.front()) return ::testing::AssertionFailure() << "another frame came last";
        return ::testing::AssertionSuccess();
    }
    // The library keeps each window's adjustments, rectangles and source, and frames of later
    // commands carry them: the twin takes the link's, so that its frames are made alike.
    void SyncTwinCaches() {
        const CZOL_Net& link = G_ZOLNet[kLink];
        std::memcpy(twin.m_AdjA, link.m_AdjA, sizeof link.m_AdjA);
        std::memcpy(twin.m_AdjB, link.m_AdjB, sizeof link.m_AdjB);
        std::memcpy(twin.m_AdjC, link.m_AdjC, sizeof link.m_AdjC);
        std::memcpy(twin.m_OutSize, link.m_OutSize, sizeof link.m_OutSize);
        std::memcpy(twin.m_LastRect, link.m_LastRect, sizeof link.m_LastRect);
        std::memcpy(twin.m_LastCrop, link.m_LastCrop, sizeof link.m_LastCrop);
        std::memcpy(twin.m_SourceMap, link.m_SourceMap, sizeof link.m_SourceMap);
        std::memcpy(twin.m_InsideInts, link.m_InsideInts, sizeof link.m_InsideInts);
    }

    // Set Output Mode answered in its real dialog: the rate whose list shows the mode clicked, the
    // mode's entry picked (none when no list shows it), then `end` clicked. `during` runs first.
    void AnswerSetOutputMode(int index, int end = IDOK, std::function<void(D_SetOutputMode&)> during = {}) {
        dialogOpenings = 0;
        CDialog::SetModalObserver([this, index, end, during](CDialog& d) {
            if (d.GetTemplateId() != D_SetOutputMode::IDD) return;
            auto& dialog = static_cast<D_SetOutputMode&>(d);
            ++dialogOpenings;
            panelBusyInDialog = CurrentPanel() ? CurrentPanel()->m_PanelBusy : -1;
            PickMode(dialog, index);
            if (during) during(dialog);
            guikit::Click(&d, end);
        });
    }
    static bool PickMode(D_SetOutputMode& d, int index) {
        const auto row = [&] {
            const auto at = std::find(d.m_EntryModes.begin(), d.m_EntryModes.end(), index);
            return at == d.m_EntryModes.end() ? -1 : static_cast<int>(at - d.m_EntryModes.begin());
        };
        for (UINT rate = D_SetOutputMode::IDC_RATE50; rate <= D_SetOutputMode::IDC_RATE5994 && row() < 0;
             ++rate)
            if (d.GetDlgItem(static_cast<int>(rate))->IsWindowEnabled())
                guikit::Click(&d, static_cast<int>(rate));
        if (row() < 0) return false;
        guikit::PickRow(&d, D_SetOutputMode::IDC_MODE, row());
        return true;
    }
    // The product-mode-3 dialog answered: module id's output status (delay line, genlock, sync mode,
    // offered mode values) at the board, the entry of the record value `mode` picked, OK.
    void AnswerBrennicSetOutputMode(int id, WORD delay, bool genlock, int sync, std::vector<uint8_t> offered,
                                    int mode) {
        std::vector<uint8_t> status(19, 0);
        status[0] = static_cast<uint8_t>(delay & 0xFF);
        status[1] = static_cast<uint8_t>(delay >> 8);
        status[2] = genlock ? 1 : 0;
        status[3] = static_cast<uint8_t>(sync);
        status[4] = static_cast<uint8_t>(offered.size());
        for (size_t k = 0; k < offered.size() && k < 14; ++k)
            status[5 + k] = offered[k];
        model.SetMemory(id, 0xF9, 0, 0, status);
        dialogOpenings = 0;
        CDialog::SetModalObserver([this, mode](CDialog& d) {
            if (d.GetTemplateId() != D_BrennicSetOutputMode::IDD) return;
            ++dialogOpenings;
            auto& dialog = static_cast<D_BrennicSetOutputMode&>(d);
            const int row = dialog.m_ModeList.FindStringExact(-1, D_BrennicSetOutputMode::ModeName(mode));
            if (row >= 0) guikit::PickRow(&d, D_BrennicSetOutputMode::IDC_MODE, row);
            guikit::Click(&d, IDOK);
        });
    }
    int dialogOpenings = 0, panelBusyInDialog = -1;
    zolemu::ModuleModel model{emu}, twinModel{twinEmu};
    std::optional<FakeClock> clock;
    tsize savedSizes[kOutputModeCount];
};

} // namespace controlwnd_test
