// Meter windows of TEQ modules on two emulated links (links 1 and 2, each its own board over loopback
// TCP) on one canvas, the modules members of group 0; what each module received, as frame kinds.
#pragma once

#include <string>
#include <vector>

#include "common/emulator_link.h"
#include "controlwnd/group_walk.h"
#include "guikit/mouse.h"
#include "meter_fixture.h"
#include "moduledb/groups/group_table.h"
#include "platform/input.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace audio_test {

struct MeterBoard {
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
};

class MeterLinks : public MeterTest {
  protected:
    static constexpr uint32_t kWindowBase = 0x10000;
    void SetUp() override {
        MeterTest::SetUp();
        ResetGroupTable();
        G_CurGroup = {};
        G_V = {kLink, kID, 0};
        for (int link = 1; link <= 2; ++link) {
            ASSERT_TRUE(Board(link).emu.Start());
            ASSERT_TRUE(ConnectDataLink(G_ZOLNet[link], Board(link).emu, 3000));
        }
        Canvas(640, 360);
    }
    void TearDown() override {
        for (auto& w : windows) {
            auto& slot = G_pTEQMeterWnd[w->m_nLink][w->m_nID][w->m_nSid][w->m_nIndex];
            if (slot.get() == w.get()) slot.release(); // owned by the fixture
        }
        for (int link = 1; link <= 2; ++link) {
            DisconnectDataLink(G_ZOLNet[link]);
            Board(link).emu.Stop();
        }
        for (const auto& [link, id] : modules) {
            G_Module[link][id] = tmodule{};
            G_ZOLNet[link].m_BIOSver[id] = G_ZOLNet[link].m_OSDBIOSver[id] = 0;
        }
        ResetGroupTable();
        G_CurGroup = {};
        SetTestKeyState(VK_LBUTTON, std::nullopt);
        MeterTest::TearDown();
    }
    MeterBoard& Board(int link) { return link == 1 ? boards[0] : boards[1]; }
    // A TEQ module with a 1920 x 1080 output 0 (sub-ID in use) and its main firmware date.
    void Module(int link, int id, DWORD main) {
        tmodule& m = G_Module[link][id];
        m = tmodule{};
        m.I_Style = 19;
        m.B_OutputSize[0] = {1920, 1080};
        m.B_TEQInNSid[0] = 0;
        G_ZOLNet[link].m_Style[id] = 19;
        G_ZOLNet[link].m_BIOSver[id] = main;
        G_ZOLNet[link].m_OSDBIOSver[id] = 0x20090101;
        Board(link).store.SetStyle(id, 19);
        Board(link).store.SetWindowBase(id, kWindowBase);
        modules.push_back({link, id});
    }
    // Adds the module as a member of group 0, the current group.
    static void Member(int link, int id, int sid = 0) {
        const int k = G_GroupHeader.memberCount[0]++;
        G_GroupMember[0][k].linkIndex = static_cast<BYTE>(link - 1);
        G_GroupMember[0][k].id = static_cast<BYTE>(id);
        G_GroupMember[0][k].sid = static_cast<BYTE>(sid);
    }
    // A registered new-layout window of n bar meters, placed from its records: label at (lx, ly), box
    // code `box`, the meters laid out by the rescale.
    W_AnalogMeterWnd& NewWindow(int link, int id, int index, int n, int lx, int y, int box = 4,
                                BYTE labelControl = 0x80) {
        W_AnalogMeterWnd& w = WindowOn(link, id, 0, index, n, lx + 4, y, 100, lx, 0, 16 * n, labelControl);
        w.Label().BMP_BK_Size = static_cast<BYTE>(box);
        return Register(w);
    }
    // Registers the window, places it from its records and shows it.
    W_AnalogMeterWnd& Register(W_AnalogMeterWnd& w) {
        for (int k = 0; k <= w.m_nIndex; ++k)
            w.Header().MetersPerWindow[k] = w.Header().MetersPerWindow[w.m_nIndex];
        auto& slot = G_pTEQMeterWnd[w.m_nLink][w.m_nID][w.m_nSid][w.m_nIndex];
        if (slot.get() != &w) slot.reset(&w);
        w.InitWindow();
        const tsize out = G_Module[w.m_nLink][w.m_nID].B_OutputSize[w.m_nSid];
        w.RescaleMeterInfo(out.width, out.height, FALSE);
        w.ShowWindow(true);
        return w;
    }
    // What the module received since the last clear, in order: "meters n" and "label".
    std::vector<std::string> Kinds(int link, int id) {
        std::vector<std::string> out;
        for (const auto& f : Board(link).emu.Frames()) {
            if (!f.valid || f.data.empty() || f.raw.size() < 3 || f.raw[2] != (id << 4 | 0x0F)) continue;
            if (f.data[0] == 0x87) out.push_back("meters " + std::to_string(f.data[2]));
            if (f.data[0] == 0x86) out.push_back("label");
        }
        return out;
    }
    void ClearFrames() {
        for (int link = 1; link <= 2; ++link)
            Board(link).emu.ClearRecords();
    }
    // The meter records that reached the module's data area.
    std::vector<uint8_t> Uploaded(int link, int id, int n) {
        return Board(link).model.Memory(id, 8, kWindowBase >> 16, kWindowBase & 0xFFFF, size_t(n) * 17);
    }
    static std::vector<uint8_t> MeterBytes(const W_AnalogMeterWnd& w) {
        return {w.m_MeterInfo.begin(), w.m_MeterInfo.begin() + w.MeterCount() * 17};
    }
    // The window's rectangle in the canvas's client coordinates.
    RECT InCanvas(const W_AnalogMeterWnd& w) {
        RECT r = Placed(w);
        canvas->ScreenToClient(&r);
        return r;
    }
    // Drags the window by (dx, dy) canvas pixels from a point of its client area, with real input.
    // Returns the number of move loops run.
    int Drag(W_AnalogMeterWnd& w, int dx, int dy, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const RECT r = Placed(w);
        const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        guikit::LoopDrive drive({at + QPoint(dx / 2, dy / 2), at + QPoint(dx, dy)});
        guikit::MouseMove(&w.m_Wnd, at);
        guikit::MousePress(&w.m_Wnd, at, Qt::LeftButton, modifiers);
        if (!drive.loops) guikit::MouseRelease(&w.m_Wnd, at);
        guikit::ProcessEvents(20);
        return drive.loops;
    }

    MeterBoard boards[2];
    std::vector<std::pair<int, int>> modules;
};

} // namespace audio_test
