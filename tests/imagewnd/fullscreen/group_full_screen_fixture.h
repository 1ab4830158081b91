// A control window with group members on link 1 in group 0, for the full-screen tests.
#pragma once

#include <algorithm>
#include <cstring>

#include "../image_wnd_fixture.h"
#include "controlwnd/module_params_fixture.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"

namespace imagewnd_test {

class GroupFullScreenFixture : public controlwnd_test::ModuleParams {
  protected:
    static constexpr int kGroup = 0;

    void TearDown() override {
        ModuleParams::TearDown();
        ResetLinkPictureValues();
        std::fill(std::begin(G_LinkInUse), std::end(G_LinkInUse), 0);
        G_IsSystem_agi = 0;
        ResetGroupTable();
        ResetGroupLayoutState();
    }
    // Module id of that family on link 1, in the group as member (id, 0); the board answers the
    // state query with `state`.
    tmodule& Member(int id, int type, int subType = 0, int state = -1, DWORD bios = 0x20120101) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        tmodule& m = Add(id, type);
        m.B_SubType = static_cast<BYTE>(subType);
        m.B_GroupIndex[0] = kGroup;
        m.B_FullScreenImage[0] = kNoFullScreenImage;
        G_ZOLNet[kLink].m_BIOSver[id] = twin.m_BIOSver[id] = bios;
        G_ZOLNet[kLink].m_MBDBIOSver[id] = twin.m_MBDBIOSver[id] = bios;
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        s.boardState = static_cast<uint8_t>(state < 0 ? subType : state);
        model.SetModule(id, s);
        twinModel.SetModule(id, s);
        SetGroupMember(kGroup, static_cast<BYTE>(id), 0, kLink);
        return m;
    }
    W_ControlWnd& GroupView() {
        G_IsSystem_agi = 1;
        G_LinkInUse[kLink] = 1;
        W_ControlWnd& w = Window();
        G_CurGroup.current = kGroup;
        return w;
    }
    static W_ImageWnd* Wnd(int id, int image) { return G_pImageWnd[kLink][id][0][image]; }
    // The per-window values the link keeps from earlier commands (a hidden window's frame carries them).
    void PrimeTwin() {
        std::memcpy(twin.m_AdjA, G_ZOLNet[kLink].m_AdjA, sizeof twin.m_AdjA);
        std::memcpy(twin.m_AdjB, G_ZOLNet[kLink].m_AdjB, sizeof twin.m_AdjB);
        std::memcpy(twin.m_SourceMap, G_ZOLNet[kLink].m_SourceMap, sizeof twin.m_SourceMap);
    }
};

} // namespace imagewnd_test
