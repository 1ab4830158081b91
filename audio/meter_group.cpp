// The taking-part members of the current group and their selected meter windows.
#include "meter_group.h"

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

namespace {

// The hex digits read as year, month and day, so comparing the numbers compares the dates.
constexpr DWORD kRuleGate = 0x20080101;

} // namespace

MeterRule MemberMeterRule(int link, int id, int sid) {
    const tmodule& m = G_Module[link][id];
    if (m.I_Style != 19) return MeterRule::None;
    const DWORD date = ModuleBIOSDate(link, id);
    // A sub-ID takes part under the old rule only when its entry names itself; if entry 2 holds 0,
    // sub-ID 2 is left out.
    if (date < kRuleGate) return m.B_TEQInNSid[sid] == sid ? MeterRule::Old : MeterRule::None;
    return date > kRuleGate ? MeterRule::New : MeterRule::None;
}

// The pointers are borrowed from G_pTEQMeterWnd, so use the list only while those windows exist.
std::vector<GroupMeter> SelectedGroupMeters() {
    std::vector<GroupMeter> out;
    int member = 0;
    ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int sid) {
        const MeterRule rule = MemberMeterRule(link, id, sid);
        // Counted before the rule check, so a member that takes no part still uses up a place: if
        // the second of three is left out, the others have places 0 and 2.
        const int place = member++;
        if (rule == MeterRule::None) return;
        for (auto& slot : G_pTEQMeterWnd[link][id][sid])
            if (auto* w = dynamic_cast<W_AnalogMeterWnd*>(slot.get()); w && w->m_bSelected == 1)
                out.push_back({w, rule == MeterRule::Old, place});
    });
    return out;
}

bool CurrentLinkInGroupMode() {
    // The range checks must come first, as they guard the array index.
    return G_V.G_nCom >= 0 && G_V.G_nCom < kLinkSlots && G_LinkInUse[G_V.G_nCom];
}

// The panel selects within the current link: a window of another link is left to the operator.
void SelectInPanel(const W_AnalogMeterWnd& w, bool subIDToo) {
    D_Option* panel = G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
    if (!panel || w.m_nLink != G_V.G_nCom) return;
    panel->SelectModuleID(w.m_nID + 1);
    if (subIDToo) panel->SelectSubID(w.m_nSid, 1);
}
