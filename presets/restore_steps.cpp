// Restore Information steps: progress lines, the backup's group number, TEQ-8000 "Latest" loads and the
// regrouping of the restored module.
#include "restore_steps.h"
#include "moduledb/groups/group_file_load.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/default_module_sys.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "startup/progress_window.h"

namespace {

// Helpers that RestoreInformation calls in turn: progress texts, a first look into the backup's
// Module.sys, the TEQ-8000 "Latest" loads and the move of the module into its restored group. The
// TEQ loads go through one global preset area, so the output mode and the record are taken from it
// before the next load replaces it. B_TEQInNSid ties the sub-IDs of one group to the one that
// stands for them; LoadTEQLatest builds it, and the loading and hiding code relies on it.
constexpr size_t kRestoreReadMax = 30720;
constexpr DWORD kTEQPerOutput = 0x20080101;

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

DWORD Date(int link, int id) {
    unsigned long date = 0;
    G_ZOLNet[link].GetBIOSver(id, &date);
    return static_cast<DWORD>(date);
}

// The output-mode fields of sid (and of every sub-ID sharing its group) from the loaded TEQ preset.
void TakeTEQOutputMode(W_ControlWnd* wnd, tmodule& m, int sid) {
    const int code = G_PresetTEQ8000.header[6];
    // A negative index, meaning no mode was found for the code, becomes 0, the first entry of the
    // tables.
    const int x = std::max(OutputModeIndexOfCode(code), 0);
    for (int s = 0; s < kOutputs; ++s) {
        // sid itself passes in any case. With four sub-IDs in groups 0, 0, 1, 0 and sid 0, sub-IDs
        // 0, 1 and 3 take the mode, and 1 and 3 are marked as following 0.
        if (s != sid && (s >= m.B_SubIdCount || m.B_GroupIndex[s] != m.B_GroupIndex[sid])) continue;
        m.B_OutputMode[s] = x;
        m.B_OutputAspect[s] = G_OutputModeAspect[x];
        m.B_OutputSize[s] = G_OutputModeSize[x];
        if (s != sid) m.B_TEQInNSid[s] = static_cast<BYTE>(sid);
    }
    wnd->m_nOutputModeIndex = x;
}

bool HasClocks(int link, int id, const tmodule& m) {
    const int family = m.I_Style & 0x7F;
    if (family == 15 || family == 16) return true;
    if (m.I_Style != 17) return false;
    if (m.B_SubType == 64 || m.B_SubType == 65) return true;
    // The main board is asked only when type and subtype have not settled the answer. Both dates
    // must be later than 0x20070514; an equal one does not pass.
    unsigned long mbd = 0;
    G_ZOLNet[link].GetMBDBIOSver(id, &mbd);
    return m.MBStyle == 122 && Date(link, id) > 0x20070514u && mbd > 0x20070514u;
}

void HideMemberWindows(int link, int id, int sid) {
    const tmodule& m = G_Module[link][id];
    if (m.I_Style != 19) {
        const int images = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
        for (int k = 0; k < images; ++k)
            if (W_ImageWnd* w = G_pImageWnd[link][id][sid][k]) w->ShowWindow(SW_HIDE);
        // This extra window is kept under output 0, whichever sid is being hidden.
        if (m.I_Style == 18 && (m.B_DVIFullScreen & 1) && (m.B_SubType & 0x80))
            if (W_ImageWnd* w = G_pImageWnd[link][id][0][4]) w->ShowWindow(SW_HIDE);
    } else if (m.B_TEQInNSid[sid] == sid) {
        // Reached only for the sub-ID that stands for its group; one that follows another is left
        // alone here.
        for (auto& w : G_pTEQMeterWnd[link][id][sid])
            if (w) w->ShowWindow(false);
    }
    if ((m.B_Clock[sid].ClockFlags & 1) && HasClocks(link, id, m))
        if (W_ClockWnd* c = G_pClockWnd[link][id][sid]) c->ShowWindow(SW_HIDE);
}

// The selection after a member left group `old`: its first remaining member, else the first member
// of the group the module's sub-ID 0 names.
void MoveSelection(W_ControlWnd* wnd, int link, int id, int old) {
    int group = old;
    // The range test comes first, so an out-of-range group does not index the member counts. If
    // the fallback group is empty too, the selection stays as it is.
    if (old >= kMaxGroups || G_GroupHeader.memberCount[old] <= 0) group = G_Module[link][id].B_GroupIndex[0];
    if (group < kMaxGroups && G_GroupHeader.memberCount[group] > 0) {
        G_V.G_nID = G_GroupMember[group][0].id;
        G_V.G_nSID = G_GroupMember[group][0].sid;
        G_CurGroup.current = static_cast<BYTE>(group);
    }
    if (D_Option* panel = wnd->m_pOption) {
        if (panel->m_GroupCombo.GetSafeHwnd() != nullptr) panel->m_GroupCombo.SetCurSel(G_CurGroup.current);
        // The buttons are numbered from the zero-based ID: ID 3 checks button 1004. SelectModuleID
        // below counts from 1 and gets 4.
        panel->CheckRadioButton(1001, 1015, 1001 + G_V.G_nID);
        panel->CheckRadioButton(1700, 1703, 1700 + G_V.G_nSID);
        panel->SelectModuleID(G_V.G_nID + 1);
    }
    RelayoutControlWindow(wnd, link, G_V.G_nID, 255, 0, 1, 0);
}

} // namespace

void RestoreCaption(W_ControlWnd* wnd, const std::string& caption) {
    // The window and its text line may each be missing; the caption is then dropped.
    if (wnd->m_pProgress && wnd->m_pProgress->m_Status) wnd->m_pProgress->m_Status->SetWindowText(caption);
}

void RestoreSubCaption(W_ControlWnd* wnd, const std::string& text) {
    if (wnd->m_pProgress && wnd->m_pProgress->m_Second) wnd->m_pProgress->m_Second->SetWindowText(text);
}

void RestoreProgressRange(W_ControlWnd* wnd, int count) {
    if (wnd->m_pProgress && wnd->m_pProgress->m_Progress) {
        wnd->m_pProgress->m_Progress->SetRange32(0, count);
        wnd->m_pProgress->m_Progress->SetPos(0);
    }
}

void RestoreProgressPosition(W_ControlWnd* wnd, int position) {
    if (wnd->m_pProgress && wnd->m_pProgress->m_Progress) wnd->m_pProgress->m_Progress->SetPos(position);
}

RestoreModuleSys ReadRestoreModuleSys(const tmodule& m, int sid, const std::string& path) {
    RestoreModuleSys out;
    // Filled with zeros at full size, so the fixed offsets below can be read even when the file is
    // short or did not open.
    std::vector<BYTE> data(kRestoreReadMax, 0);
    std::ifstream in(path, std::ios::binary);
    out.opened = static_cast<bool>(in);
    size_t n = 0;
    if (in) {
        in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
        n = static_cast<size_t>(in.gcount());
    }
    const int type = m.I_Style;
    if ((type & 0x7F) == 15) {
        out.group = data[60];
    } else if (type == 17) {
        // Product mode 3 takes group 0 without looking at the file.
        out.group = G_ProductMode == 3 ? 0 : data[18];
    } else if (type == 18) {
        out.group = data[10];
        if ((m.B_SubType & 0x80) == 0) {
            BYTE block[kModuleSysSizeOstrell + 1] = {};
            SetDefaultModuleBlock_Ostrell(block, m.B_SubType);
            // The file is laid over the factory block, so a file too short to reach byte 10 or 46
            // yields the factory value there. sizeof block limits the copy for a longer one.
            std::copy(data.begin(), data.begin() + static_cast<long>(std::min(n, sizeof block)), block);
            out.group = block[10];
            out.reflash = block[46];
        }
    } else if (type == 19) {
        // One group byte per output: sid 2 reads byte 77. The clamp keeps the offset among those
        // bytes.
        out.group = data[75 + static_cast<size_t>(std::clamp(sid, 0, kOutputs - 1))];
    }
    return out;
}

// Loads "Latest" once for each group the module's sub-IDs belong to, then writes the result to the
// module and its flash. Returns false if the group table lists no fitting member; the caller
// passes that on so that LoadTEQLatestAtModule makes up for it.
bool LoadTEQLatest(W_ControlWnd* wnd, int link, int id) {
    tmodule& m = G_Module[link][id];
    const DWORD fw = Date(link, id);
    const int outputs = std::clamp<int>(m.B_SubIdCount, 0, kOutputs);
    // 0xFF equals no sub-ID, so outputs beyond B_SubIdCount fail the test in the member loop.
    std::fill(std::begin(m.B_TEQInNSid), std::end(m.B_TEQInNSid), BYTE(0xFF));
    for (int i = 0; i < outputs; ++i) {
        int j = 0;
        // Finds the first sub-ID with the same group, at the latest i itself: groups 2, 0, 2, 0
        // give 0, 1, 0, 1.
        while (j < i && m.B_GroupIndex[j] != m.B_GroupIndex[i])
            ++j;
        m.B_TEQInNSid[i] = static_cast<BYTE>(j);
    }
    bool loaded = false;
    for (int g = 0; g < std::min<int>(G_GroupHeader.groupCount, kMaxGroups); ++g) {
        for (int e = 0; e < std::min<int>(G_GroupHeader.memberCount[g], kMaxGroupMembers); ++e) {
            const tgroupmember& member = G_GroupMember[g][e];
            const int s = member.sid;
            // Only the sub-ID standing for its group loads, so a shared preset is read once.
            // linkIndex counts from 0 and link from 1.
            if (member.linkIndex + 1 != link || member.id != id || s >= kOutputs || m.B_TEQInNSid[s] != s)
                continue;
            char ext[16];
            std::snprintf(ext, sizeof ext, ".GP%d", m.B_GroupIndex[s] + 1);
            // This order is fixed: the load fills the shared area, and the two calls after it read
            // from there.
            LoadPresetFile(link, id, s, wnd->m_WorkFolder + "Latest" + ext, 1);
            TakeTEQOutputMode(wnd, m, s);
            UpdataLoadIDImageData_TEQ8000(link, id, s);
            loaded = true;
        }
    }
    if (fw >= 0x20061031u) {
        char line[128];
        std::snprintf(line, sizeof line, "B_TEQInNSid %d %d %d %d iGroup %d %d %d %d ", m.B_TEQInNSid[0],
                      m.B_TEQInNSid[1], m.B_TEQInNSid[2], m.B_TEQInNSid[3], m.B_GroupIndex[0],
                      m.B_GroupIndex[1], m.B_GroupIndex[2], m.B_GroupIndex[3]);
        Trace(line);
    }
    wnd->WriteLatestPreset(fw < 0x20061030u ? 1 : 5, link, id, 0);
    // Comes after WriteLatestPreset, so that the flash write follows the new preset.
    G_ZOLNet[link].PLOX_WriteTempFileToFlash(id, 1, static_cast<BYTE>(G_V.G_nSID));
    return loaded;
}

void LoadTEQLatestAtModule(W_ControlWnd* wnd, int link, int id, const std::string& backup, bool loaded) {
    tmodule& m = G_Module[link][id];
    const DWORD fw = Date(link, id);
    // Uses the sub-ID selected now, which the regrouping just before may have moved.
    const int sid = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    const int group = m.B_GroupIndex[sid];
    // An array rather than a literal, because the calls take a writable name.
    char latest[] = "Latest";
    if (fw < kTEQPerOutput) {
        LoadFileInGroup(link, group, latest, 1);
    } else if (group < kMaxGroups) {
        const int count = std::min<int>(G_GroupHeader.memberCount[group], kMaxGroupMembers);
        for (int i = 0; i < count; ++i) {
            const tgroupmember& e = G_GroupMember[group][i];
            if (e.linkIndex + 1 == link && e.id == id && e.sid == sid) {
                // The module is addressed by its position i in the group's member list, not by its
                // ID, hence the search.
                G_ZOLNet[link].RUV_ModuleLoadFile(group, i, latest);
                break;
            }
        }
    }
    if (loaded) return;
    std::string path = backup + "Latest";
    // Before kTEQPerOutput the file name carries the one-based group, so group 0 reads
    // "Latest.GP1"; later firmware uses plain "Latest".
    if (fw < kTEQPerOutput) path += ".GP" + std::to_string(group + 1);
    LoadPresetFile(link, id, sid, path, 1);
    TakeTEQOutputMode(wnd, m, sid);
    UpdataLoadIDImageData_TEQ8000(link, id, sid);
}

void RegroupRestoredModule(W_ControlWnd* wnd, int link, int id, const BYTE oldGroups[kOutputs]) {
    const tmodule& m = G_Module[link][id];
    for (int g = 0; g < std::min<int>(G_GroupHeader.groupCount, kMaxGroups); ++g) {
        // The member count is read anew on each pass, because a move in the body changes it.
        for (int e = 0; e < std::min<int>(G_GroupHeader.memberCount[g], kMaxGroupMembers); ++e) {
            // Copied by value: the remove and set calls below change the table this entry came
            // from.
            const tgroupmember member = G_GroupMember[g][e];
            const int s = member.sid;
            if (member.linkIndex + 1 != link || member.id != id || s >= kOutputs) continue;
            const int now = m.B_GroupIndex[s], old = oldGroups[s];
            // An entry already in the new group is skipped, so a member moved from group 1 to 3 is
            // not moved again when the loop reaches 3.
            if (g == now || now == old) continue;
            // A group number outside the table is traced, and the member stays in its old group.
            if (now >= kMaxGroups) {
                Trace("Restore ID " + std::to_string(id + 1) + ": group " + std::to_string(now) +
                      " not taken");
                continue;
            }
            HideMemberWindows(link, id, s);
            RemoveGroupMember(static_cast<BYTE>(old), static_cast<BYTE>(id), static_cast<BYTE>(s), 1);
            SetGroupMember(static_cast<BYTE>(now), static_cast<BYTE>(id), static_cast<BYTE>(s), link);
            // Needs both table changes done, since it picks the selection from the member counts
            // as they now stand.
            MoveSelection(wnd, link, id, old);
            if (g == old) --e; // the entries after it moved up
        }
    }
}
