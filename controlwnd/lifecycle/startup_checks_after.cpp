// The start-up checks after the backup comparison: group states that cannot coexist, the TSL address
// table, frame lock and Detect Display Resolution per group, the member-order lists, the connection
// method, the first layout and the image a product-mode-1 window group keeps hidden.
#include <algorithm>
#include <cstdio>

#include "controlwnd/control_wnd.h"
#include "controlwnd/satellite_windows.h"
#include "controlwnd/startup_checks.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"
#include "startup/set_ip_address.h"
#include "startup/tsl_address_table.h"

namespace {

// Second half of the start-up sequence: RunStartupChecks compares with the backup, then
// AfterStartupComparison runs its numbered steps in order on the shared module and group tables.
// The current link, module and output are taken from G_V once, at the top, and the steps work from
// them. GroupCount and MemberCount limit the counts from the group header before they drive a
// loop. Corrections go into the tables first, and the RUV_ANY writes follow if the current link is
// online. CheckConnectionMethod runs near the end and may set G_IPChanged.
constexpr const char* kConnectionWarning =
    "System has detected that the method of connection or setting you are \nusing now is different from the "
    "previous connection. \nIt is highly recommended that you save the new configuration by clicking \n"
    "\"Settings-->System Parameters-->Save System Files to Flash.\"";

// Caps the header's count at kMaxGroups, so a larger stored value cannot drive a loop past the
// group tables.
int GroupCount() {
    return std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
}
// Limits the count at both ends: a negative value gives 0, so member loops simply do not run. The
// group index g is not checked here, so callers must keep it below kMaxGroups.
int MemberCount(int g) {
    return std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
}
// The date starts at 0, so if the query leaves it unset the module counts as older than any
// threshold. Dates are hex digits in year, month, day order, which lets a plain integer comparison
// sort them.
unsigned long BiosOf(int link, int id) {
    unsigned long date = 0;
    G_ZOLNet[link].GetBIOSver(id, &date);
    return date;
}

} // namespace

void W_ControlWnd::RunStartupChecks() {
    CompareWithBackup();
    AfterStartupComparison();
}

void W_ControlWnd::AfterStartupComparison() {
    // Link and ID index G_Module on the next line, so both must already name a valid slot when
    // this method is called.
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    tmodule& cur = G_Module[link][id];

    // 1, 2. Circular mode needs two modules and excludes full screen.
    if (G_ModuleCount < 2) {
        // Clearing the flags before the loop below means that, with fewer than two modules, no
        // group is found circular and no full-screen warning appears.
        std::fill(std::begin(G_GroupCircular), std::end(G_GroupCircular), 0);
        if (m_pOption) m_pOption->UpdateTitle();
    }
    for (int g = 0; g < GroupCount(); ++g) {
        // Bit 0 alone decides whether the group is circular; the other bits are ignored.
        if (!(G_GroupCircular[g] & 1) || G_GroupFullScreen[g] != 1) continue;
        char text[96];
        std::snprintf(text, sizeof text, "Group %d : Not support Fullscreen funtion in the Circular mode.",
                      g + 1);
        MessageBox(this, text, "WARNING", MB_ICONEXCLAMATION);
        // Full screen is the setting that gives way; the circular flag stays as it was.
        ExitGroupFullScreen(g);
    }

    // 3. The chain windows of a circular group.
    TraceDataEx(0, "W_ControlWnd Mid", 0, nullptr, 0);
    // The group is taken from output 0, whichever output is current. An index of kMaxGroups or
    // more is rejected before it can index G_GroupCircular.
    const BYTE curGroup = cur.B_GroupIndex[0];
    if (curGroup < kMaxGroups && (G_GroupCircular[curGroup] & 1) && m_pOption)
        m_pOption->ShowChainWindows(id);

    // 4. TSL addresses, when the link's master takes them.
    // (A link that is not online would only wait out each command's time-out.)
    const bool online = G_ZOLNet[link].IsOnline() != 0;
    const int master = G_ConnectToPcID[link];
    if (online && master >= 0 && master < kModuleIDs) {
        const int type = G_Module[link][master].I_Style;
        // The master's type decides, not the current module's. The mask drops the top bit, so 15
        // and 143 both pass, while 18 must match exactly.
        if ((type & 0x7F) == 15 || type == 18) {
            // Keep this order: the address index is rebuilt from the tables before the setup is
            // sent.
            RebuildSystemTSLAddressIndex();
            SendTSLAddressSetup(link);
        }
    }

    // 5. The current module's top windows.
    if (cur.I_Style == 18)
        if (W_ImageWnd* w = StoredImageWnd(link, id, 0, cur.B_WndTop_ZOL4x[0], "top image")) w->BringToTop(0);
    const int cg = G_CurGroup.current;
    if (cur.I_Style == 19 && cg < kMaxGroups && BiosOf(link, id) > 0x20080101u)
        for (int m = 0; m < MemberCount(cg); ++m) {
            const tgroupmember& e = G_GroupMember[cg][m];
            // linkIndex counts from 0 and link from 1, so a member with linkIndex 0 belongs to
            // link 1. Members on other links are passed over.
            if (e.id == id && e.sid < kOutputs && e.linkIndex + 1 == link)
                ForEachMeterWindow(link, id, e.sid, [](W_AnalogMeterWnd& w) { w.m_Wnd.BringWindowToTop(); });
        }
    // Type 20 raises window 0 of the current output, whereas type 18 above looks in output 0 for
    // the window named by B_WndTop_ZOL4x. A null result raises nothing.
    if (cur.I_Style == 20)
        if (W_ImageWnd* w = StoredImageWnd(link, id, sid, 0, "image")) w->BringWindowToTop();

    // 6. Frame lock in full-screen mode: the group's majority.
    for (int g = 0; g < GroupCount(); ++g) {
        // Members vote on one common value. Votes of 1, 1 and 0 give 1; a tie such as 1 and 0
        // gives 0.
        int ones = 0, zeros = 0;
        std::vector<const tgroupmember*> qualifying;
        for (int m = 0; m < MemberCount(g); ++m) {
            const tgroupmember& e = G_GroupMember[g][m];
            if (e.id >= kModuleIDs || e.sid >= kOutputs) continue;
            const tmodule& r = G_Module[link][e.id];
            if ((r.I_Style & 0x7F) != 15 || r.I_Style == kEmptyStyle) continue;
            if (BiosOf(link, e.id) >= 0x20080114u && r.BoardVariant == 1) {
                qualifying.push_back(&e);
                (r.B_FullScreenFrameLock[e.sid] == 1 ? ones : zeros)++;
            } else {
                // A family-15 member with older firmware or another board variant votes 0 but is
                // not put in the list, so its own setting is not written.
                ++zeros;
            }
        }
        if (ones + zeros == 0) continue;
        const BYTE value = ones > zeros ? 1 : 0;
        for (const tgroupmember* e : qualifying) {
            // The table takes the group's value even when the link is offline; only the send below
            // depends on it.
            G_Module[link][e->id].B_FullScreenFrameLock[e->sid] = value;
            BYTE byte = value;
            if (online) G_ZOLNet[link].RUV_ANY(e->id, 21, &byte, 0);
        }
    }

    // 7. The TEQ-8000 cells of the module layout window.
    m_bStartingUp = 0;
    if (m_pModuleLayoutWnd && G_ProductMode != 2 && G_ProductMode != 3) {
        for (int l = 1; l <= G_LinkScanCount && l < kLinkSlots; ++l) {
            if (!G_ZOLNet[l].IsOnline()) continue;
            ForEachFoundModule(l, [&](int found) {
                if (G_Module[link][found].I_Style == 19) m_pModuleLayoutWnd->SelectModule(link, found);
            });
        }
    }

    // 8. Groups left half in full screen.
    std::vector<int> inconsistent;
    for (int g = 0; g < GroupCount(); ++g) {
        if (G_GroupFullScreenCount[g] == 0) continue;
        bool anyFull = false;
        for (int m = 0; m < MemberCount(g); ++m) {
            const tgroupmember& e = G_GroupMember[g][m];
            if (e.id < kModuleIDs && e.sid < kOutputs && G_Module[link][e.id].B_FullScreen[e.sid] != 0)
                anyFull = true;
        }
        // A full-screen group is consistent when its count equals its member count, its flag is 1
        // and at least one member is really full screen. With 4 members and a count of 3 it is
        // restored.
        if (G_GroupFullScreenCount[g] != MemberCount(g) || G_GroupFullScreen[g] != 1 || !anyFull)
            inconsistent.push_back(g);
    }
    // The groups are collected first so that one message covers them all.
    if (!inconsistent.empty()) {
        MessageBox(
            this,
            "Found invisible windows due to other module from the same group is still in the full screen "
            "mode.\nThe " +
                G_ProgramName + " is now restoring the default display.",
            "WARNING", MB_ICONEXCLAMATION);
        for (int g : inconsistent) {
            // OnSetDefaultLayout takes no group argument, so the group is selected in the panel
            // before the call.
            if (m_pOption) m_pOption->SelectGroup(g);
            OnSetDefaultLayout();
        }
        if (m_pOption) m_pOption->SelectGroup(G_CurGroup.current);
    }

    // 9. Member-order lists: one byte per member in the 15 bytes of the group's name entry.
    bool repack = false;
    for (int g = 0; g < GroupCount() && g < kGroupNameCount; ++g) {
        const int count = MemberCount(g);
        // The low seven bits hold the list length and the top bit is separate. Limiting the length
        // to the entry size keeps the search below inside the entry.
        const int listed = std::min(G_GroupNameLen[g] & 0x7F, kGroupNameSize);
        bool complete = (G_GroupNameLen[g] & 0x7F) == count;
        for (int m = 0; m < count && complete; ++m) {
            const tgroupmember& e = G_GroupMember[g][m];
            // One byte holds the output in the high half and the low four ID bits in the low half:
            // output 2 with ID 5 gives 2 * 16 + 5 = 37.
            const char code = static_cast<char>(e.sid * 16 + (e.id & 15));
            // Presence is tested, not position, so a list in a different order from the member
            // table survives as long as it holds each member.
            complete = std::find(G_GroupName[g], G_GroupName[g] + listed, code) != G_GroupName[g] + listed;
        }
        if (complete) continue;
        // An incomplete list is rewritten in member-table order, which discards its previous
        // order. Members beyond the entry size are left out.
        const int kept = std::min(count, kGroupNameSize);
        for (int m = 0; m < kept; ++m)
            G_GroupName[g][m] =
                static_cast<char>(G_GroupMember[g][m].sid * 16 + (G_GroupMember[g][m].id & 15));
        // The top bit is carried over: an old length byte of 0x83 with 4 members becomes 0x84.
        G_GroupNameLen[g] = static_cast<BYTE>((G_GroupNameLen[g] & 0x80) | kept);
        repack = true;
    }
    if (repack) PackGroupNames();

    // 10. Detect Display Resolution off from the first group that mixes in another type.
    for (int g = 0; g < GroupCount(); ++g) {
        // The flag is not set back to 1 here. Once a member of another type clears it, the
        // remaining groups are handled as well, while uniform groups before that point are left
        // alone.
        for (int m = 0; m < MemberCount(g) && m_bUniformGroups; ++m) {
            const tgroupmember& e = G_GroupMember[g][m];
            if (e.id < kModuleIDs && G_Module[link][e.id].I_Style != 17) m_bUniformGroups = 0;
        }
        if (m_bUniformGroups) continue;
        for (int m = 0; m < MemberCount(g); ++m) {
            const tgroupmember& e = G_GroupMember[g][m];
            if (e.id >= kModuleIDs) continue;
            tmodule& r = G_Module[link][e.id];
            // Setting bit 0x20 is what turns the detection off. Members that already have it are
            // skipped, which saves a needless write.
            if (r.I_Style != 17 || (r.BrennicOptions() & 0x20)) continue;
            r.BrennicOptions() |= 0x20;
            if (online) G_ZOLNet[link].RUV_ANY(e.id, 24, r.B_ExtOutput, 0);
        }
    }

    // 11. The connection method against the group file.
    CheckConnectionMethod();

    // 12. The first layout.
    RelayoutControlWindow(this, link, id, 255, 0, 0, sid);

    // 13. Product mode 1: a window group whose full screen lies behind keeps the image of the third
    // layer entry hidden, as the Full Screen (To Back) command left it.
    if (G_ProductMode == 1 && cur.I_Style != kEmptyStyle && sid >= 0 && sid < kOutputs &&
        BiosOf(link, id) >= 0x20111025u) {
        // This comes after the first layout, so nothing later in this method can show the window
        // again. The group is that of the current output, but the window is looked up in output 0.
        const BYTE g = cur.B_GroupIndex[sid];
        if (g < kMaxGroups && G_GroupLayoutFullScreen[g] == 1 && cur.B_FullScreenToBack[sid] != 0)
            if (W_ImageWnd* w = StoredImageWnd(link, id, 0, cur.B_LayerOrder[2], "hidden image"))
                w->ShowWindow(SW_HIDE);
    }
    TraceDataEx(0, "W_ControlWnd End", 0, nullptr, 0);
}

// Compares the group file's link kinds with the present communication mode. It returns at the
// first mismatch, so at most one message appears; modes other than 1, 2 and 3 are not checked.
void W_ControlWnd::CheckConnectionMethod() {
    const int link = G_V.G_nCom;
    if (G_CommMode == 3) {
        if (G_IPChanged) return;
        for (int g = 0; g < GroupCount(); ++g)
            for (int m = 0; m < MemberCount(g); ++m) {
                const tgroupmember& e = G_GroupMember[g][m];
                // In mode 3 a member must be of kind 0 and on this link. On link 2, linkIndex 1
                // passes and linkIndex 0 brings the warning.
                if (e.linkKind == 1 || (e.linkKind == 0 && e.linkIndex + 1 != link)) {
                    MessageBox(this, kConnectionWarning, "WARNING", MB_ICONEXCLAMATION);
                    return;
                }
            }
        return;
    }
    if (G_CommMode != 1 && G_CommMode != 2) return;
    // The present address is recorded and the flag cleared before the search, so G_IPChanged
    // afterwards reflects this run alone.
    G_NewLinkIP = G_LinkIP[link];
    G_IPChanged = 0;
    for (int g = 0; g < GroupCount(); ++g)
        for (int m = 0; m < MemberCount(g); ++m) {
            const tgroupmember& e = G_GroupMember[g][m];
            if (e.linkKind == 0) {
                MessageBox(this, kConnectionWarning, "WARNING", MB_ICONEXCLAMATION);
                return;
            }
            // The first byte goes into the top bits, so bytes 1, 2, 3, 4 become 0x01020304, the
            // form compared with G_LinkIP. The cast keeps the shift by 24 from overflowing a
            // signed int.
            const DWORD ip = static_cast<DWORD>(e.ip[0]) << 24 | e.ip[1] << 16 | e.ip[2] << 8 | e.ip[3];
            // The master of this link: a member of another link with the same ID is not it.
            if (e.linkKind == 1 && e.linkIndex + 1 == link && e.id == G_ConnectToPcID[link] &&
                ip != G_LinkIP[link]) {
                G_IPChanged = 1;
                MessageBox(this,
                           "Master IP address has been changed. \nUpon exiting the " + G_ProgramName +
                               " program, the configuration file (system.agi) will be saved to all module's "
                               "flash memory and back-up all information.!!",
                           "WARNING", MB_ICONEXCLAMATION);
                return;
            }
        }
}
