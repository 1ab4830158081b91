// A control window over one module on an emulated board and its twin: a Module Parameter command
// is sent to the window, and what reached the board is compared with what the expected library calls
// send on the twin link. Message boxes answer from the test and are recorded.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/meter_windows.h"
#include "common/twin_link.h"
#include "control_wnd_fixture.h"
#include "moduledb/preset/preset_host.h"
#include "platform/clock.h"
#include "platform/user_dialogs.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace controlwnd_test {

class ModuleParams : public ControlWndTest, public TwinLinks {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], 3000));
        SetUserDialogAnswerer([this](const UserDialogRequest& r) {
            boxes.push_back(r);
            return UserDialogAnswer{};
        });
    }
    void TearDown() override {
        SetUserDialogAnswerer(nullptr);
        clock.reset();
        CloseTwinLinks(G_ZOLNet[kLink]);
        for (auto& w : G_pTEQMeterWnd[kLink][0])
            for (auto& p : w)
                p.reset();
        G_ProductMode = 0;
        ControlWndTest::TearDown();
    }

    // Module 0 of that type on both links with the BIOS date; the board answers the state query with
    // `state` (after `misses` answers of another state).
    tmodule& Module(int type, DWORD bios, int images = 4, int outputs = 1) {
        G_ZOLNet[kLink].m_Style[0] = twin.m_Style[0] = static_cast<BYTE>(type);
        tmodule& m = Add(0, type, outputs, images);
        G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = bios;
        G_ZOLNet[kLink].m_MBDBIOSver[0] = twin.m_MBDBIOSver[0] = bios;
        Board([type](zolemu::ModuleSetup& s) { s.style = static_cast<uint8_t>(type); });
        return m;
    }
    // The same change to the module set-up of both boards.
    void Board(const std::function<void(zolemu::ModuleSetup&)>& change) {
        change(setup);
        model.SetModule(0, setup);
        twinModel.SetModule(0, setup);
    }
    W_ControlWnd& Window() {
        W_ControlWnd& w = Make();
        emu.ClearRecords();
        twinEmu.ClearRecords();
        return w;
    }
    // The panel is left busy first, so that PanelRefreshed says whether the command refreshed it.
    void Command(UINT id) {
        if (G_pControlWnd->m_pOption) StalePanel();
        G_pControlWnd->SendMessage(WM_COMMAND, id, 0);
        guikit::ProcessEvents();
    }
    // The parameter word a panel refresh reads of an Ostrell.
    static void OstrellRefreshRead(CZOL_Net& t, int id = 0) {
        char word[2] = {};
        t.RUV_8000_Parameter(id, 4, 1, 7, 0x32C0, 2, word, 0);
    }
    void ExpectSameFrames(const std::function<void(CZOL_Net&)>& expected) {
        expected(twin);
        EXPECT_EQ(Raw(emu), Raw(twinEmu));
    }
    // A meter window of sub-ID sid, index w, with the header's window count, meter counts and byte 141.
    CountingMeter* Meter(int sid, int w, std::vector<int> counts, BYTE extra) {
        auto meter = std::make_unique<CountingMeter>();
        auto& h = meter->m_PresetHeader;
        h[9] = 0;
        h[10] = static_cast<BYTE>(counts.size());
        for (size_t i = 0; i < counts.size(); ++i) {
            h[13 + 2 * i] = static_cast<BYTE>(counts[i] >> 8);
            h[14 + 2 * i] = static_cast<BYTE>(counts[i]);
        }
        h[141] = extra;
        CountingMeter* p = meter.get();
        G_pTEQMeterWnd[kLink][0][sid][w] = std::move(meter);
        return p;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& b : boxes)
            out.push_back(b.caption + ": " + b.text);
        return out;
    }

    zolemu::ModuleSetup setup;
    zolemu::ModuleModel model{emu}, twinModel{twinEmu};
    zolemu::FlashStore store{emu, model}, twinStore{twinEmu, twinModel};
    std::vector<UserDialogRequest> boxes;
    std::unique_ptr<FakeClock> clock = std::make_unique<FakeClock>();
};

} // namespace controlwnd_test
