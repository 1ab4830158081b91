/*
 * Finds the group members that can take a custom video mode and carries such a mode through to
 * them. The mode image is sent over the member's own link, and setting the mode updates both the
 * module and the local module table. The new layout takes its output size from that table, so the
 * table must be current before the windows are laid out.
 */
#include "manual_mode_members.h"

#include <string>

#include "controlwnd/control_wnd.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"

namespace {

constexpr DWORD kManualModeFirmware = 0x20100121; // the first firmware with manual modes
constexpr int kZOL8000 = 17;

} // namespace

std::vector<GroupMemberRef> ManualModeMembers() {
    // Each member on its own link, by that link's record and firmware date.
    std::vector<GroupMemberRef> out;
    for (const GroupMemberRef& m : GroupMembers(G_CurGroup.current)) {
        // Starts at 0, so a module whose call leaves the date unset is not taken.
        unsigned long date = 0;
        G_ZOLNet[m.link].GetBIOSver(m.id, &date);
        if (G_Module[m.link][m.id].I_Style == kZOL8000 && date > kManualModeFirmware) out.push_back(m);
    }
    return out;
}

bool WriteManualVModeImage(int link, int id, BYTE* image) {
    std::string name = "KV-ZOL8000-MANUAL-VMODE.inf";
    int length = kManualVModeSize;
    return G_ZOLNet[link].PLOX_ReadWriteFile(id, 0, name.data(), reinterpret_cast<char*>(image), &length,
                                             0) == 1;
}

void SetMemberOutputMode(const GroupMemberRef& m, int mode) {
    if (mode < 0 || mode >= kOutputModeCount) return;
    G_ZOLNet[m.link].ZOL_Setmode(m.id, G_OutputModeCode[mode], static_cast<unsigned char>(m.sid));
    G_Module[m.link][m.id].B_OutputMode[m.sid] = mode;
}

void RelayoutManualModeMembers(const std::vector<GroupMemberRef>& members, bool panel) {
    W_ControlWnd* w = G_pControlWnd;
    if (!w || !w->m_pOption || members.empty()) return;
    const GroupMemberRef& first = members.front();
    // Both marks stand only while the windows are laid out, and the early return above comes
    // before they are set.
    w->m_nModeChangeA = w->m_nModeChangeB = 1;
    w->m_StoredOutputSize = G_Module[first.link][first.id].B_OutputSize[first.sid];
    if (panel) {
        w->m_bPanelLocked = 1;
        w->m_pOption->DisablePanel();
    }
    w->m_pOption->RelayoutGroupWindows();
    w->m_nModeChangeA = w->m_nModeChangeB = 0;
    if (panel) {
        w->m_bPanelLocked = 0;
        w->m_pOption->RefreshPanel();
    }
}
