// The panel that a real control window holds, over modules the test adds, with a meter window that
// counts what is asked of it.
#pragma once

#include <memory>

#include "../controlwnd/control_wnd_fixture.h"
#include "common/meter_windows.h"
#include "trace_lines.h"

namespace optionpanel_test {

using controlwnd_test::TopImageOf;

class SelectionTest : public controlwnd_test::ControlWndTest {
  protected:
    static constexpr int kLink = controlwnd_test::kLink;
    void TearDown() override {
        for (auto& id : G_pTEQMeterWnd[kLink])
            for (auto& board : id)
                for (auto& w : board)
                    w.reset();
        ControlWndTest::TearDown();
        std::fill(std::begin(G_LinkInUse), std::end(G_LinkInUse), 0);
        G_IsSystem_agi = 0;
    }
    // Meter windows 0..count-1 of a board of TEQ module id.
    static std::vector<CountingMeter*> Meters(int id, int board, int count) {
        std::vector<CountingMeter*> out;
        for (int k = 0; k < count; ++k) {
            auto w = std::make_unique<CountingMeter>();
            w->m_PresetHeader[10] = static_cast<BYTE>(count);
            out.push_back(w.get());
            G_pTEQMeterWnd[kLink][id][board][k] = std::move(w);
        }
        return out;
    }
    static void Member(int group, int id, int sid) {
        const int k = G_GroupHeader.memberCount[group];
        G_GroupMember[group][k] = MakeGroupMember(BYTE(group), BYTE(id), BYTE(sid), kLink);
        G_GroupHeader.memberCount[group] = static_cast<signed char>(k + 1);
        if (group >= G_GroupHeader.groupCount) G_GroupHeader.groupCount = BYTE(group + 1);
        G_Module[kLink][id].B_GroupIndex[sid] = BYTE(group);
    }
    static bool Visible(int id, int i, int sid = 0) {
        W_ImageWnd* w = G_pImageWnd[kLink][id][sid][i];
        return w && w->IsWindowVisible();
    }
    static D_Option& Panel() { return *G_pControlWnd->m_pOption; }
};

} // namespace optionpanel_test
