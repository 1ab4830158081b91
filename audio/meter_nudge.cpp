// The arrow-key nudge of the selected meter windows of the current group: every TEQ member's selected
// window j takes window j of this window's output one step further, unless that would leave the output.
#include <algorithm>

#include "audio/analog_meter_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_layout_wnd.h"
#include "meter_group.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/globals.h"

namespace {

constexpr DWORD kOldRuleBefore = 0x20080101;
enum Direction { kLeft, kUp, kRight, kDown };

} // namespace

void W_AnalogMeterWnd::MoveSelectedMeters(int direction) {
    const tsize out = OutputSize();
    const int ow = out.width, oh = out.height;
    ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int sid) {
        const tmodule& member = G_Module[link][id];
        if (member.I_Style != 19) return;
        for (int j = 0; j < kTEQMaxWindows; ++j) {
            auto* w = dynamic_cast<W_AnalogMeterWnd*>(G_pTEQMeterWnd[link][id][sid][j].get());
            const AnalogMeterWindow* src = G_pTEQMeterWnd[m_nLink][m_nID][m_nSid][j].get();
            if (!w || !w->m_bSelected || !src) continue;
            const bool oldRule = member.B_TEQInNSid[sid] == sid && w->m_MainBIOS < kOldRuleBefore;
            const teq::tlabel& lab = w->Label();
            const int L = !oldRule && (lab.control & 0x04) ? 16 : 0;
            const int step = oldRule ? 8 : 16;
            // The window's top stays on the output: a new-rule window's meters start at line 12.
            const int top = oldRule ? 0 : G_TEQMeterTop;
            const auto* srcWnd = dynamic_cast<const W_AnalogMeterWnd*>(src);
            const int srcCount = srcWnd ? srcWnd->MeterCount() : w->MeterCount();
            const teq::tmeter& s0 = TEQMeter(src->m_MeterInfo.data());
            bool skip = false;
            switch (direction) {
            case kLeft:
                skip = oldRule ? s0.X < 8 : s0.X - L < 20;
                break;
            case kUp:
                skip = s0.Y <= top;
                break;
            case kRight:
                skip = ow < lab.X + lab.W + step;
                break;
            case kDown:
                skip = oh < lab.Y + w->LabelHeight() + 1;
                break;
            default:
                skip = true;
            }
            if (skip) continue;
            for (int k = 0; k < w->MeterCount(); ++k) {
                teq::tmeter& mk = w->Meter(k);
                // Meters past the source window's own move by the step from where they are.
                const teq::tmeter s =
                    k < srcCount ? TEQMeter(src->m_MeterInfo.data() + k * kTEQMeterSize) : teq::tmeter(mk);
                // Records from elsewhere may hold meters left of or above meter 0: none goes below 0.
                if (direction == kLeft) mk.X = meter_math::Field(s.X - step);
                if (direction == kRight) mk.X = s.X + step;
                if (direction == kUp) mk.Y = std::max(int(s.Y) - 1, top);
                if (direction == kDown) mk.Y = s.Y + 1;
            }
            w->SendMeters();
            const teq::tmeter& m0 = w->Meter(0);
            teq::tlabel& wl = w->Label();
            if (oldRule) {
                wl.X = m0.X;
                wl.Y = m0.Y + m0.H + 5;
            } else {
                wl.X = m0.X - L - 4;
                wl.Y = m0.Y + w->BoxHeight() - 9;
            }
            w->SendLabel();
            w->MoveToMeterInfo();
            w->m_Wnd.Invalidate(FALSE);
            if (G_ProductMode != 2 && G_ProductMode != 3 && G_pControlWnd &&
                G_pControlWnd->m_pModuleLayoutWnd)
                G_pControlWnd->m_pModuleLayoutWnd->SelectModule(link, id);
        }
    });
}
