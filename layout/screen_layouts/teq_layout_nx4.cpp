// "TEQ Layout N x 4": the meter windows of every TEQ member of the current group flow left to
// right into rows a quarter of the output high, one cursor across all members.
#include <algorithm>

#include "audio/analog_meter_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/module_layout_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"
#include "presets/latest_container.h"
#include "teq_layout_rules.h"

namespace {

using namespace teq_layout;

// Start value of the last rewritten module. If it is still there at the end, there is nothing to
// wait for.
constexpr int kNoModule = 99;
constexpr int kWaitProbes = 20, kProbeTimeout = 1500, kSettleMs = 1000;

W_AnalogMeterWnd* MeterWnd(int link, int id, int s, int i) {
    // An empty slot or a window of another class gives null, which callers test.
    return dynamic_cast<W_AnalogMeterWnd*>(G_pTEQMeterWnd[link][id][s][i].get());
}

int WindowCountOf(int link, int id, int s) {
    // The count is kept in the header of the first window, so an output without that window counts
    // as having none.
    const W_AnalogMeterWnd* first = MeterWnd(link, id, s, 0);
    return first ? std::clamp<int>(first->Header().WindowCount, 0, kTEQMaxWindows) : 0;
}

// One instance is passed through all members, so a member continues in the row where the previous
// one stopped.
struct Cursor {
    int x = 0, y = kMeterMargin;
};

void OlderMember(int link, int id, int n, Cursor& c, DWORD labelDate) {
    const tsize out = G_Module[link][id].B_OutputSize[n];
    const int rowH = out.height / 4;
    for (int i = 0; i < WindowCountOf(link, id, n); ++i) {
        W_AnalogMeterWnd* w = MeterWnd(link, id, n, i);
        if (!w) continue;
        const int fontH = LabelHeight(labelDate, w->FontSize());
        // The test includes the gap of 8 after the label. With a width of 1024, x at 900 and a
        // label of 120 come to 1028, so the window starts a new row.
        if (c.x + w->LabelW() + 8 > out.width) {
            c.y += rowH, c.x = 0;
            // Wraps to the top when the next row would not fit. At a height of 1080 a row is 270,
            // so y runs 0, 270, 540, 810 and then 0 again.
            if (c.y + rowH > out.height) c.y = 0;
        }
        w->Label().X = c.x;
        // The label ends at the bottom of the row and the meters stop 5 above it. With y 270, a
        // row of 270 and a font height of 30, the label is at 510 and the meters end at 505.
        w->Label().Y = c.y + rowH - fontH;
        // All meters move by the offset of the first one, which keeps the distances between them.
        ShiftMeters(*w, c.x - w->MeterX(0));
        for (int k = 0; k < w->MeterCount(); ++k) {
            w->Meter(k).Y = c.y;
            w->Meter(k).H = rowH - fontH - 5;
        }
        c.x += w->LabelW() + 8;
        w->RescaleMeterInfo(out.width, out.height, TRUE);
    }
}

void NewerMember(int link, int id, int n, Cursor& c, DWORD labelDate) {
    const tsize out = G_Module[link][id].B_OutputSize[n];
    const int rowH = out.height / 4;
    W_AnalogMeterWnd* first = MeterWnd(link, id, n, 0);
    // Read once from the first window and applied to all windows of the member.
    const int e16 = first && (first->Label().control & 0x04) ? 16 : 0;
    for (int i = 0; i < WindowCountOf(link, id, n); ++i) {
        W_AnalogMeterWnd* w = MeterWnd(link, id, n, i);
        if (!w) continue;
        const int fontH = LabelHeight(labelDate, w->FontSize());
        const int code = MeterWidthCode(rowH - fontH - 2);
        const bool pair = FirstMeterKind(*w) == kMeterAnalog;
        // An analog window keeps its own code, so the label position below depends on the code it
        // already had.
        if (!pair) SetLabelCode(*w, code);
        if (c.x + w->LabelW() > out.width) {
            c.y += rowH, c.x = 0;
            // The margin is taken off because rows start below it. At a height of 1080 the fourth
            // row then ends at exactly 1080 and still fits.
            if (c.y + rowH - kMeterMargin > out.height) c.y = kMeterMargin;
        }
        // Rounds down to a multiple of 8, so 45 becomes 40. The meters are placed from LabelX()
        // afterwards and follow the rounded value.
        w->Label().X = c.x / 8 * 8;
        teq::tmeter& m0 = w->Meter(0);
        m0.X = w->LabelX() + e16 + 4;
        m0.H = MeterHeight(code) - 16;
        m0.Y = c.y;
        if (w->MeterCount() >= 2 && !pair)
            for (int k = 1; k < w->MeterCount(); ++k) {
                // Measured from the first meter rather than the previous one, so its position has
                // to be final before this loop.
                w->Meter(k).X = m0.X + kMeterSpacing * k;
                w->Meter(k).Y = m0.Y;
                w->Meter(k).H = m0.H;
            }
        // The label goes under the meters, by the height that belongs to its own code, which
        // SetLabelCode may have just changed.
        w->Label().Y = m0.Y + MeterHeight(LabelCode(*w)) + 7;
        c.x += w->LabelW() + 16;
        w->RescaleMeterInfo(out.width, out.height, FALSE);
    }
}

} // namespace

// A TEQ member dated exactly at the rule boundary fits neither rule and is left where it is.
void W_ControlWnd::OnTEQLayoutNx4() {
    ShowWaitCursor();
    const int link = G_V.G_nCom;
    const int g = G_CurGroup.current;
    if (g < 0 || g >= kMaxGroups) return;
    Cursor c;
    int last = kNoModule;
    const int count = std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
    for (int k = 0; k < count; ++k) {
        const tgroupmember& e = G_GroupMember[g][k];
        const int id = e.id, n = e.sid;
        if (id >= kModuleIDs || n >= kOutputs) continue;
        tmodule& m = G_Module[link][id];
        if (m.I_Style != 19) continue;
        const DWORD F = ModuleBIOSDate(link, id), labelDate = ModuleOSDDate(link, id);
        const bool layoutWnd = G_ProductMode != 2 && G_ProductMode != 3 && m_pModuleLayoutWnd;
        // The older rule also asks that the output is its own entry in B_TEQInNSid; an older
        // member that points elsewhere is left alone. The newer rule has no such condition.
        if (F < kRuleDate && m.B_TEQInNSid[n] == n) {
            OlderMember(link, id, n, c, labelDate);
            if (layoutWnd) m_pModuleLayoutWnd->SelectModule(link, id);
        } else if (F > kRuleDate) {
            NewerMember(link, id, n, c, labelDate);
            // Written after the new positions are set and before the module is told to load the
            // file of that name.
            WriteLatestPreset(kLatestOneOutput, link, id, n);
            char name[] = "Latest";
            G_ZOLNet[link].RUV_ModuleLoadFile(m.B_GroupIndex[n], k, name);
            if (layoutWnd) m_pModuleLayoutWnd->SelectModule(link, id);
            // Overwritten by each newer member, so only the last of them is waited for.
            last = id;
        }
    }
    // The last module rewritten comes back with its sub-type (any answer while simulating).
    if (last != kNoModule && ProbeWait(link, last, kWaitProbes, kProbeTimeout, 1, false)) Sleep(kSettleMs);
}
