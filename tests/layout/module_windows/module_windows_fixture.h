// A control window over modules of link 1 on an emulated board and its twin: the board answers the
// signal query from a script as well as the files, memory and probes of its model.
#pragma once

#include <vector>

#include "../../controlwnd/module_params_fixture.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/image_geometry.h"
#include "zolemu/status_answers.h"

namespace module_windows_test {

using controlwnd_test::kLink;

class ModuleWindows : public controlwnd_test::ModuleParams {
  protected:
    void SetUp() override {
        ModuleParams::SetUp();
        emu.SetHandler([this](const zolemu::ReceivedFrame& f) {
            if (auto r = status.Answer(f)) return r;
            return store.Answer(f);
        });
        twinEmu.SetHandler([this](const zolemu::ReceivedFrame& f) {
            if (auto r = twinStatus.Answer(f)) return r;
            return twinStore.Answer(f);
        });
    }
    void TearDown() override {
        G_NoSignalSizeReferto = 1;
        ModuleParams::TearDown();
    }
    // Module id of that type on both links, its board answering the signal query with `codes`.
    tmodule& Signalled(int id, int type, BYTE subType, std::vector<uint8_t> codes, int W = 1920,
                       int H = 1080) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        G_ZOLNet[kLink].m_BoardClass[id] = twin.m_BoardClass[id] = 1;
        zolemu::StatusModule s;
        s.style = static_cast<uint8_t>(type);
        s.signal = std::move(codes);
        status.SetModule(id, s);
        twinStatus.SetModule(id, s);
        zolemu::ModuleSetup ms;
        ms.style = static_cast<uint8_t>(type);
        model.SetModule(id, ms);
        twinModel.SetModule(id, ms);
        tmodule& m = Add(id, type);
        m.B_SubType = subType;
        for (tsize& o : m.B_OutputSize)
            o = {W, H};
        Aspect(m, W, H);
        G_ZOLNet[kLink].m_BIOSver[id] = twin.m_BIOSver[id] = 0x20120101;
        return m;
    }
    static void Aspect(tmodule& m, int W, int H) {
        const bool wide = W * 9 == H * 16;
        for (taspect& a : m.B_OutputAspect)
            a = wide ? taspect{16, 9} : W * 4 == H * 5 ? taspect{5, 4} : taspect{4, 3};
    }
    // Module id's sub-ID sid as the next member of group g.
    static void Member(int g, int id, int sid = 0) {
        const int k = G_GroupHeader.memberCount[g];
        tgroupmember& e = G_GroupMember[g][k];
        e.linkIndex = kLink - 1;
        e.id = static_cast<BYTE>(id);
        e.sid = static_cast<BYTE>(sid);
        e.type = static_cast<BYTE>(G_Module[kLink][id].I_Style);
        G_GroupHeader.memberCount[g] = static_cast<signed char>(k + 1);
        if (G_GroupHeader.groupCount <= g) G_GroupHeader.groupCount = static_cast<BYTE>(g + 1);
    }
    static W_ImageWnd& Wnd(int id, int i, int sid = 0) { return *G_pImageWnd[kLink][id][sid][i]; }
    static SIZE DefaultSize(int id, int i, int sid = 0) {
        return SIZE{Wnd(id, i, sid).m_DefaultWidth, Wnd(id, i, sid).m_DefaultHeight};
    }
    // The control window's client rectangle on the screen, snapped to output 0 of module id.
    static RECT Snapped(int id) {
        RECT r{};
        G_pControlWnd->GetClientRect(&r);
        G_pControlWnd->ClientToScreen(&r);
        const taspect& a = G_Module[kLink][id].B_OutputAspect[0];
        SnapRectToGrid30(kHandleBottomRight, a.x, a.y, &r, G_ScreenWidth, G_ScreenHeight);
        return r;
    }

    zolemu::StatusAnswers status, twinStatus;
};

} // namespace module_windows_test
