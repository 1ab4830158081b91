// The Setup Group dialog's OK: the group table rebuilt from the tree, the output modes checked, the
// system files written to every member and its PC mirror, and the new groups on the Option panel.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "controlwnd/satellite_windows.h"
#include "ctrl_zol/czol_net.h"
#include "imagewnd/image_wnd.h"
#include "layout/module_windows.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "optionpanel/option_panel.h"
#include "params/setup_group.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"
#include "startup/progress_window.h"
#include "startup/startup_trace.h"

namespace {

constexpr int kUpdateCaption = 24; // "Update System Files to Flash!!"
// Smallest size of the System.agi buffer. Shorter images are filled up with zeros.
constexpr size_t kAgiBuffer = 10240;

int MemberCount(int g) {
    return std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
}

// A member of the dialog's link.
bool OnLink(const tgroupmember& e, int link) {
    // A member's linkIndex is one less than the link number used for the tables: linkIndex 0
    // belongs to link 1. The other two tests keep id and sid within the module arrays.
    return e.linkIndex + 1 == link && e.id < kModuleIDs && e.sid < kOutputs;
}

// The group table and the link's B_GroupIndex bytes, put back when the operator says No.
struct SavedGrouping {
    tgroupheader header;
    std::vector<tgroupmember> members;
    BYTE groupIndex[kModuleIDs][kOutputs];

    explicit SavedGrouping(int link)
        : header(G_GroupHeader),
          members(&G_GroupMember[0][0], &G_GroupMember[0][0] + kMaxGroups * kMaxGroupMembers) {
        // Covers the modules of one link, so Restore has to be given the same link as the
        // constructor.
        for (int id = 0; id < kModuleIDs; ++id)
            std::memcpy(groupIndex[id], G_Module[link][id].B_GroupIndex, kOutputs);
    }
    void Restore(int link) const {
        G_GroupHeader = header;
        std::copy(members.begin(), members.end(), &G_GroupMember[0][0]);
        for (int id = 0; id < kModuleIDs; ++id)
            std::memcpy(G_Module[link][id].B_GroupIndex, groupIndex[id], kOutputs);
    }
};

// The rebuilt table already holds this output.
bool InTable(const tgroupmember& e) {
    for (int g = 0; g < kMaxGroups; ++g)
        for (int k = 0; k < MemberCount(g); ++k) {
            // The group is left out of the comparison: an output found in any group counts as
            // placed.
            const tgroupmember& t = G_GroupMember[g][k];
            if (t.linkIndex == e.linkIndex && t.id == e.id && t.sid == e.sid) return true;
        }
    return false;
}

// Members the tree does not show (groups past its 60 nodes, other links) keep their group: appended
// unchanged after the rebuild, unless a node placed that output in a shown group. Returns how many.
int CarryUnshownMembers(const SavedGrouping& before, int link, int* groupCount) {
    int carried = 0;
    const int groups = std::min<int>(before.header.groupCount, kMaxGroups);
    for (int g = 0; g < groups; ++g) {
        const int count = std::clamp<int>(before.header.memberCount[g], 0, kMaxGroupMembers);
        for (int k = 0; k < count; ++k) {
            // The snapshot is one flat row of entries, so group g starts at g * kMaxGroupMembers.
            const tgroupmember& e = before.members[g * kMaxGroupMembers + k];
            // For this link the tree decides: an output missing from a shown group was moved away,
            // and one past the nodes may have been placed in a shown group. Members of other links
            // pass this test and are carried.
            if (OnLink(e, link) && (g < D_SetupGroup::kGroupNodes || InTable(e))) continue;
            const int at = MemberCount(g);
            if (at >= kMaxGroupMembers) continue;
            G_GroupMember[g][at] = e;
            G_GroupHeader.memberCount[g] = static_cast<signed char>(at + 1);
            *groupCount = std::max(*groupCount, g + 1);
            ++carried;
        }
    }
    G_GroupHeader.groupCount = static_cast<BYTE>(std::max<int>(G_GroupHeader.groupCount, *groupCount));
    return carried;
}

// "Group 1, 3" of the groups whose members do not share one output mode; empty when all do.
std::string GroupsOfMixedModes(int link) {
    std::string text;
    for (int g = 0; g < G_GroupHeader.groupCount && g < kMaxGroups; ++g) {
        if (MemberCount(g) < 2) continue;
        const tgroupmember& first = G_GroupMember[g][0];
        // The first member sets the mode the others are compared with. If it is on another link
        // the group is not checked.
        if (!OnLink(first, link)) continue;
        const int mode = G_Module[link][first.id].B_OutputMode[first.sid];
        for (int k = 1; k < MemberCount(g); ++k) {
            const tgroupmember& e = G_GroupMember[g][k];
            if (!OnLink(e, link) || G_Module[link][e.id].B_OutputMode[e.sid] == mode) continue;
            text += " " + std::to_string(g + 1) + ",";
            break;
        }
    }
    if (text.empty()) return text;
    // Removes the last comma: " 1, 3," becomes "Group 1, 3".
    text.pop_back();
    return "Group" + text;
}

void SetStatus(D_Progress* progress, const std::string& text, bool clearSecond = false) {
    if (progress && progress->m_Status) progress->m_Status->SetWindowText(text);
    if (clearSecond && progress && progress->m_Second) progress->m_Second->SetWindowText("");
}

// System.agi of the new table to the module through the sub-ID, and its L bytes to the PC mirror.
void WriteSystemAgi(int link, int id, int sid) {
    const tmodule& m = G_Module[link][id];
    std::vector<BYTE> image;
    BuildSystemAgiImage(link, id, image);
    // Guarantees that the two length bytes read next exist, even if the image came back empty.
    image.resize(std::max(image.size(), kAgiBuffer), 0);
    // The first two bytes hold the length in the module's own byte order. 0x12 0x34 reads as
    // 0x3412 (13330) for little-endian styles and as 0x1234 (4660) for the others.
    const int length =
        SystemAgiIsLittleEndian(m.I_Style) ? image[0] | (image[1] << 8) : (image[0] << 8) | image[1];
    // The length is taken from the data, so it is limited to the buffer. It is passed by address
    // and the call may change it, which is why the mirror below works from length again.
    int sent = std::min<int>(length, static_cast<int>(image.size()));
    char name[] = "System.agi";
    G_ZOLNet[link].PLOX_ReadWriteFile(id, 0, name, reinterpret_cast<char*>(image.data()), &sent,
                                      static_cast<unsigned char>(sid));
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(m.I_Style), static_cast<BYTE>(id), static_cast<BYTE>(sid), &folder);
    std::ofstream mirror(folder + "System.agi", std::ios::binary | std::ios::trunc);
    // A mirror file that cannot be opened is passed over, and the module's flash is still written.
    if (mirror)
        mirror.write(reinterpret_cast<const char*>(image.data()),
                     std::min<int>(length, static_cast<int>(image.size())));
    // Has to follow the transfer above, since it commits the file already sent to the module.
    G_ZOLNet[link].PLOX_WriteTempFileToFlash(id, 1, static_cast<unsigned char>(sid));
}

bool HasClockWindows(int link, int id) {
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    // Families 15 and 16 are settled here, without asking the module for its MBD date.
    if (family == 15 || family == 16) return true;
    unsigned long mbd = 0;
    G_ZOLNet[link].GetMBDBIOSver(id, &mbd);
    return m.I_Style == 17 && m.MBStyle == 'z' && ModuleBIOSDate(link, id) > 0x20070514u &&
           mbd > 0x20070514ul;
}

// The member's windows on the canvas hidden: meter windows, image windows and its clock.
void HideMemberWindows(int link, int id, int sid) {
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == 19) {
        // With older firmware a sub-ID has meter windows of its own if B_TEQInNSid points back to
        // itself. One that points to another sub-ID has none to hide here.
        const bool ownSet = ModuleBIOSDate(link, id) >= 0x20080101u || m.B_TEQInNSid[sid] == sid;
        if (ownSet) ForEachMeterWindow(link, id, sid, [](W_AnalogMeterWnd& w) { w.ShowWindow(SW_HIDE); });
    } else {
        const int images = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
        for (int i = 0; i < images; ++i)
            if (W_ImageWnd* w = G_pImageWnd[link][id][sid][i]) w->ShowWindow(SW_HIDE);
        // Image window 4 of a cascading module can be open without being counted in B_ImageCount,
        // so the loop above may miss it.
        if (m.I_Style == 18 && (m.B_DVIFullScreen & 1) && (m.B_SubType & 0x80))
            if (W_ImageWnd* w = G_pImageWnd[link][id][0][4]) w->ShowWindow(SW_HIDE);
    }
    if ((m.B_Clock[sid].ClockFlags & 1) && HasClockWindows(link, id))
        if (W_ClockWnd* c = G_pClockWnd[link][id][sid]) c->ShowWindow(SW_HIDE);
}

} // namespace

void D_SetupGroup::OnOK() {
    // Without an edit the dialog just closes: no warning, no rebuilt table and nothing written to
    // a module.
    if (!m_bChanged) {
        CDialog::OnOK();
        return;
    }
    // 1.
    if (MessageBox(
            this,
            "This action will be removing relevant settings and preset files of the module!! Press OK to "
            "continue...",
            "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    // 2.
    const int link = std::clamp(G_V.G_nCom, 0, kLinkSlots - 1);
    // Must come before the table is cleared, as both the way back on No and the carried members
    // depend on it.
    const SavedGrouping before(link);
    G_GroupHeader = {};
    std::memset(G_GroupMember, 0, sizeof G_GroupMember);
    ResetGroupTable();
    // 3.
    int n = 0;
    for (int g = 0; g < kGroupNodes; ++g) {
        if (!m_Tree.ItemHasChildren(m_GroupNode[g])) continue;
        // Ends as the number of the last group with a module, not as a count of filled groups.
        // With modules in groups 1 and 3 it is 3, and the empty group 2 keeps its place.
        n = g + 1;
        // Tree order becomes member order, so the sorted insertion after a move also decides where
        // the member stands in its group.
        for (HTREEITEM c = m_Tree.GetChildItem(m_GroupNode[g]); c; c = m_Tree.GetNextSiblingItem(c)) {
            const SetupGroupNode* record = FindNode(c);
            if (!record) continue;
            SetGroupMember(static_cast<BYTE>(g), record->id, record->sid, link);
            G_Module[link][record->id].B_GroupIndex[record->sid] = static_cast<BYTE>(g);
        }
    }
    if (const int carried = CarryUnshownMembers(before, link, &n))
        StartupTrace("Setup Group: " + std::to_string(carried) + " members not shown kept in their groups");
    // 4.
    bool defaultResolution = false;
    // Reads the rebuilt table, so it comes after the carry-over. It also comes before the first
    // write to a module, which is what makes No reversible.
    const std::string mixed = GroupsOfMixedModes(link);
    if (!mixed.empty()) {
        const std::string ask = "The Resolution of some modules are differently in the " + mixed +
                                "!! \n Are you continuing?( \"Yes\" : Set default Resolution 1024x768@60Hz)";
        if (MessageBox(this, ask, "WARNING", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            // Puts the table and the group bytes back but leaves the tree as edited. The dialog
            // stays open and OK can be tried again.
            before.Restore(link);
            return;
        }
        defaultResolution = true;
    }
    W_ControlWnd* main = G_pControlWnd;
    D_Option* panel = main ? main->m_pOption : nullptr;
    // 5.
    D_Progress* progress = main ? main->OpenProgress(kUpdateCaption, "") : nullptr;
    int total = 0;
    for (int g = 0; g < G_GroupHeader.groupCount && g < kMaxGroups; ++g)
        total += MemberCount(g);
    if (progress) {
        progress->ShowWindow(SW_SHOW);
        progress->m_Progress->SetRange32(0, total);
        progress->m_Progress->SetPos(0);
    }
    // 6.
    for (int g = 0; g < G_GroupHeader.groupCount && g < kMaxGroups; ++g) {
        G_CurGroup.current = static_cast<BYTE>(g);
        if (panel) panel->m_GroupCombo.SetCurSel(g);
        // All modes of the group are set to 0 before its first member is uploaded, so no upload
        // sees a half-changed group.
        if (defaultResolution) {
            SetStatus(progress, "Setting default resolution 1024x768@60Hz!!", true);
            for (int k = 0; k < MemberCount(g); ++k) {
                const tgroupmember& e = G_GroupMember[g][k];
                if (OnLink(e, link)) G_Module[link][e.id].B_OutputMode[e.sid] = 0;
            }
        }
        for (int k = 0; k < MemberCount(g); ++k) {
            const tgroupmember e = G_GroupMember[g][k];
            if (!OnLink(e, link)) continue;
            const tmodule& m = G_Module[link][e.id];
            char t[64];
            if (m.I_Style == 19 || m.I_Style == 20)
                std::snprintf(t, sizeof t, " / Group:%d ID:%d Subid:%d ", g + 1, e.id + 1, e.sid + 1);
            else
                std::snprintf(t, sizeof t, " / Group:%d ID:%d ", g + 1, e.id + 1);
            // m_GroupChanged has entries for the tree's groups alone, so the index is tested
            // first. Carried groups past the nodes have no flag.
            if (g < kGroupNodes && m_GroupChanged[g]) {
                SetStatus(progress, "Clear IP: " + G_LinkAddressText[link] + t + " Preset Files!!");
                if (main) main->DeleteUnusedPresetFiles(e.id, e.sid);
            }
            // Placed after the preset clearing, which is therefore done for each sub-ID, while the
            // system files below are written once per module.
            if (m.I_Style == 19 && e.sid >= 1) continue; // a TEQ module is written once, through sub-ID 0
            SetStatus(progress,
                      "Update Module IP: " + G_LinkAddressText[link] + t + " System Files to Flash!!");
            // The new resolution is applied before the two uploads, so they follow the change.
            if (defaultResolution) ApplyOutputResolutionChange(link, e.id, e.sid);
            UploadModuleSys(link, e.id, e.sid, kModuleSysUploadMirror);
            WriteSystemAgi(link, e.id, e.sid);
            if (progress) {
                progress->m_Progress->SetPos(progress->m_Progress->GetPos() + 1);
                // The loop does not return to the message queue, so the window is painted at once
                // to show progress.
                progress->UpdateWindow();
            }
        }
        if (defaultResolution) {
            SetStatus(progress, "Reset Group " + std::to_string(g + 1) + " ");
            if (main) main->OnGroupReset();
        }
    }
    // 7.
    if (main) main->CloseProgress();
    // 8.
    G_CurGroup.groupsInUse = 0;
    G_IsSystem_agi = 0;
    if (panel) panel->ClearGroups();
    // n already takes in groups raised by carried members, because CarryUnshownMembers updates it
    // through its pointer.
    G_GroupHeader.groupCount = static_cast<BYTE>(n);
    // 255 stands for no group. The loop below replaces it with the first group that has a member
    // on this link.
    G_CurGroup.current = 255;
    if (panel) panel->RebuildGroupMenu();
    G_CurGroup.groupsInUse = 1;
    G_SystemAgiState = 0;
    G_NewConfiguration = 1;
    G_IsSystem_agi = 1;
    // 9.
    for (int g = 0; g < n; ++g) {
        if (panel) panel->m_GroupCombo.AddString(std::to_string(g + 1));
        for (int k = 0; k < MemberCount(g); ++k) {
            const tgroupmember& e = G_GroupMember[g][k];
            if (!OnLink(e, link)) continue;
            // Later groups find the value already set and leave it alone. If groups 1 and 2 hold
            // nothing on this link but group 3 does, the current group becomes index 2.
            if (G_CurGroup.current == 255) G_CurGroup.current = static_cast<BYTE>(g);
            HideMemberWindows(link, e.id, e.sid);
        }
    }
    // 10. With no group left nothing is selected.
    if (panel) {
        const int g = G_CurGroup.current;
        // 255 is no valid index into the member table, so the selection is skipped while the panel
        // is still refreshed.
        if (g != 255) {
            panel->SelectGroup(g);
            // SelectModuleID gets the number counted from 1, so table id 0 is passed as 1.
            panel->SelectModuleID(G_GroupMember[g][0].id + 1);
        }
        panel->RefreshPanel();
    }
    // Closes the dialog last, after the uploads and the panel update have finished with its tree
    // records and change flags.
    CDialog::OnOK();
}
