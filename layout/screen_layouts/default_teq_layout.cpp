// The TEQ meter windows of a group laid out afresh: rows a quarter of the output high.
#include "layout/default_teq_layout.h"

#include <algorithm>
#include <vector>

#include "audio/analog_meter_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_reset_steps.h"
#include "controlwnd/module_layout_wnd.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "teq_layout_rules.h"

namespace {

// Arranges the analog meter windows of a group's audio modules from left to right in rows.
// LayOutGroupTEQMeters picks the outputs that hold their own meters, LayOutOutput collects the
// windows and label sizes of one output, and TEQDefaultRows turns these into positions without
// touching a window. The positions are then written back, marked as changed and rescaled.
constexpr BYTE kChanged = 0x80;
constexpr int kGap = 8, kLabelFoot = 5;

W_AnalogMeterWnd* MeterWnd(int link, int id, int s, int i) {
    return dynamic_cast<W_AnalogMeterWnd*>(G_pTEQMeterWnd[link][id][s][i].get());
}

void LayOutOutput(int link, int id, int sid) {
    const tsize out = G_Module[link][id].B_OutputSize[sid];
    // The first window's header gives the count for the whole output, so if that slot holds no
    // analog meter window nothing is laid out.
    const W_AnalogMeterWnd* first = MeterWnd(link, id, sid, 0);
    const int windows = first ? std::clamp<int>(first->Header().WindowCount, 0, kTEQMaxWindows) : 0;
    std::vector<W_AnalogMeterWnd*> wnds;
    std::vector<TEQRowLabel> labels;
    for (int i = 0; i < windows; ++i)
        if (W_AnalogMeterWnd* w = MeterWnd(link, id, sid, i)) {
            wnds.push_back(w);
            labels.push_back({w->LabelW(), w->FontSize()});
        }
    // One place comes back per label in the same order, so places[i] belongs to wnds[i]; skipped
    // slots take up no room.
    const std::vector<TEQRowPlace> places = TEQDefaultRows(out.width, out.height, labels);
    for (size_t i = 0; i < wnds.size(); ++i) {
        W_AnalogMeterWnd& w = *wnds[i];
        const TEQRowPlace& p = places[i];
        teq::tlabel& label = w.Label();
        label.X = p.labelX;
        label.Y = p.labelY;
        label.control |= kChanged;
        // The meters move by the distance from the first one to the label: a meter at 120 and a
        // label at 208 give 88.
        if (w.MeterCount() > 0) teq_layout::ShiftMeters(w, p.labelX - w.MeterX(0));
        for (int k = 0; k < w.MeterCount(); ++k) {
            teq::tmeter& meter = w.Meter(k);
            meter.Y = p.meterY;
            meter.H = p.meterH;
            meter.control |= kChanged;
        }
        w.RescaleMeterInfo(out.width, out.height, TRUE);
    }
}

} // namespace

std::vector<TEQRowPlace> TEQDefaultRows(int W, int H, const std::vector<TEQRowLabel>& labels) {
    const int R = H / 4;
    std::vector<TEQRowPlace> out;
    int x = 0, y = 0;
    for (const TEQRowLabel& l : labels) {
        const int h = G_LabelHeightTableOld[std::clamp(l.fontSize, 0, 4)];
        // With W 1000 and labels 400 wide, the first two start at 0 and 408; the third would need
        // 816 + 408 = 1224, so it opens the next row.
        if (x + l.width + kGap > W) {
            y += R, x = 0;
            if (y > H) y = 0;
        }
        out.push_back({x, y + R - h - kLabelFoot, y, R - h - kLabelFoot});
        x += l.width + kGap;
    }
    return out;
}

void LayOutGroupTEQMeters(W_ControlWnd& wnd, int link, int g) {
    if (link < 1 || link >= kLinkSlots) return;
    ForEachMemberEntry(g, [&](int, const tgroupmember& e) {
        const tmodule& m = G_Module[link][e.id];
        // An output that points to another output's meters is passed over, so only the holder's
        // entry lays them out.
        if (m.I_Style != 19 || m.B_TEQInNSid[e.sid] != e.sid) return;
        LayOutOutput(link, e.id, e.sid);
        if (G_ProductMode != 2 && G_ProductMode != 3 && wnd.m_pModuleLayoutWnd)
            wnd.m_pModuleLayoutWnd->SelectModule(link, e.id);
    });
}
