// Image windows on a control window over modules on an emulated board and its twin, for crop mode,
// Restore and the image swap.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "../image_wnd_fixture.h"
#include "controlwnd/module_params_fixture.h"
#include "controlwnd/swap_state.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/swap_pending.h"

namespace imagewnd_test {

using Frames = std::vector<std::vector<uint8_t>>;

class CropSwap : public controlwnd_test::ModuleParams {
  protected:
    static constexpr int kGroup = 0;
    void TearDown() override {
        ModuleParams::TearDown();
        ResetLinkPictureValues();
        std::fill(std::begin(G_LinkInUse), std::end(G_LinkInUse), 0);
        std::fill(std::begin(G_SwapPending), std::end(G_SwapPending), 0);
        G_SetSwapWndFromWnd = G_SetSwapWndToIDWnd = kSwapSourceNone;
        G_IsSystem_agi = 0;
        ResetGroupTable();
        ResetGroupLayoutState();
    }
    // Module id of that type on link 1 (and on the twin), member (id, 0) of group 0.
    tmodule& Member(int id, int type, int images = 4, int subType = 0, DWORD bios = 0x20120101) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        tmodule& m = Add(id, type, 1, images);
        m.B_SubType = static_cast<BYTE>(subType);
        m.B_GroupIndex[0] = kGroup;
        m.B_FullScreenImage[0] = kNoFullScreenImage;
        for (timage& im : m.B_Image[0])
            im.I_InputSize = {2000, 2000, 0, 0, 1.0};
        G_ZOLNet[kLink].m_BIOSver[id] = twin.m_BIOSver[id] = bios;
        G_ZOLNet[kLink].m_MBDBIOSver[id] = twin.m_MBDBIOSver[id] = bios;
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        s.boardState = static_cast<uint8_t>(subType);
        model.SetModule(id, s);
        twinModel.SetModule(id, s);
        SetGroupMember(kGroup, static_cast<BYTE>(id), 0, kLink);
        return m;
    }
    // The control window over link 1: one module, or with `group` the group canvas of its members.
    W_ControlWnd& View(bool group = false) {
        if (group) {
            G_IsSystem_agi = 1;
            G_LinkInUse[kLink] = 1;
        }
        W_ControlWnd& w = Window();
        if (group) G_CurGroup.current = kGroup;
        guikit::ProcessEvents(20);
        emu.ClearRecords();
        return w;
    }
    static W_ImageWnd* Wnd(int id, int image) { return G_pImageWnd[kLink][id][0][image]; }
    static void Send(W_ImageWnd* w, UINT command) {
        w->SendMessage(WM_COMMAND, command, 0);
        guikit::ProcessEvents();
    }
    // How often the first frame of `call` reached the board.
    int Count(const std::function<void(CZOL_Net&)>& call) {
        const Frames one = FramesOf(call), got = Settled(emu);
        return one.empty() ? -1 : static_cast<int>(std::count(got.begin(), got.end(), one.front()));
    }
    // The board received frames beginning with these data bytes (command and sub-command), how often.
    int CountData(std::vector<uint8_t> head) {
        Settled(emu);
        int n = 0;
        for (const auto& f : emu.Frames())
            if (f.data.size() >= head.size() && std::equal(head.begin(), head.end(), f.data.begin())) ++n;
        return n;
    }
    // Image i of module id shows the OSD line "CAM" at the top-left cell of its window.
    static void ShowOSD(int id, int i) {
        timage& im = G_Module[kLink][id].B_Image[0][i];
        im.I_Flags |= 1;
        im.OSDString[0] = "CAM";
    }
    // How often the board was told to move the OSD of image i of module id to the text cell of its
    // window (column and row of tenths of the window, after the output's OSD origin).
    int OSDPositions(int id, int i) {
        const tmodule& m = G_Module[kLink][id];
        const timage& im = m.B_Image[0][i];
        RECT r{};
        ModuleRateToRect(kLink, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, m.B_OutputSize[0].width, m.B_OutputSize[0].height, &r);
        const int x =
            r.left + 2 * m.B_InputOffset[0][0] + im.I_LabelValues[0] * int((r.right - r.left) * 0.1);
        const int y = r.top + m.B_InputOffset[0][1] + im.I_LabelValues[1] * int((r.bottom - r.top) * 0.1);
        return Count([&](CZOL_Net& t) { t.PLOX_Set_OSDPos1(id, i, x, y); });
    }
    static RECT Rect(CWnd* w) {
        RECT r{};
        w->GetWindowRect(&r);
        w->GetParent()->ScreenToClient(&r);
        return r;
    }
    static std::vector<LONG> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
    static std::vector<double> Goal(const timage& im) {
        return {im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate};
    }
};

} // namespace imagewnd_test
