// Moving the module or output chosen by the right click into group g of the "Set to" popup: the checks,
// the group table, the files that follow the module, the series, Software.inf, the new selection and
// the closing warning.
#include <cstdio>
#include <cstring>
#include <string>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_work_areas.h"
#include "move_to_group_support.h"
#include "optionpanel/option_panel.h"
#include "platform/user_dialogs.h"
#include "selection_support.h"
#include "startup/detection_state.h"
#include "teq_meter_sets.h"

using namespace selection;
using namespace move_group;

namespace {

constexpr char kManualVModeFile[] = "KV-ZOL8000-MANUAL-VMODE.inf";

// The text is cut at 255 characters, which bounds the result whatever length the two mode names
// have.
std::string Format(const char* pattern, int a, const std::string& b, int c, const std::string& d) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b.c_str(), c, d.c_str());
    return text;
}

// Sub-IDs of a module while their presence bits are set, in order.
template <class F> void ForEachPresentSid(const tmodule& m, F f) {
    // Stops at the first clear bit and does not skip over it: a mask of binary 1011 visits 0 and 1
    // but not 3.
    for (int s = 0; s < kOutputs && (m.B_SubIdMask & (1 << s)); ++s)
        f(s);
}

// The board a sub-ID's meters are held under; a sub-ID without one is its own host.
int BoardOf(const tmodule& m, int s) {
    // The stored number counts as a board only below kOutputs. If sub-ID 2 holds 0, its board is
    // 0; if it holds an out-of-range value, its board is 2.
    const int b = m.B_TEQInNSid[s];
    return b < kOutputs ? b : s;
}

// Takes the lowest present sub-ID that belongs to the group and returns its board, which may be a
// different number. kNoBoard means that the module has no output in that group, and callers test
// for it before using the result as an index.
int FirstBoardIn(const tmodule& m, int group) {
    int board = kNoBoard;
    ForEachPresentSid(m, [&](int s) {
        if (board == kNoBoard && m.B_GroupIndex[s] == group) board = BoardOf(m, s);
    });
    return board;
}

// Hides the images whether open or not, but the clock only when its flag bit 0 is set.
void HideOutputWindows(int link, int id, int sid) {
    const tmodule& m = G_Module[link][id];
    for (int i = 0; i < Images(m, sid); ++i)
        ShowWnd(G_pImageWnd[link][id][sid][i], false);
    if (IsClockCapable(link, id) && (m.B_Clock[sid].ClockFlags & 1))
        ShowWnd(G_pClockWnd[link][id][sid], false);
}

void TraceTEQBoards(const tmodule& m) {
    char line[96];
    std::snprintf(line, sizeof line, "B_TEQInNSid %d %d %d %d iGroup %d %d %d %d ", m.B_TEQInNSid[0],
                  m.B_TEQInNSid[1], m.B_TEQInNSid[2], m.B_TEQInNSid[3], m.B_GroupIndex[0], m.B_GroupIndex[1],
                  m.B_GroupIndex[2], m.B_GroupIndex[3]);
    TraceDataEx(0, line, 0, nullptr, 0);
}

// The member (ID, sub-ID) a selection in the group takes: a TEQ member is selected by its board.
void SelectFirstMember(int link, int group) {
    // An empty group or an out-of-range first entry leaves the selection as it was, so a caller
    // can't count on G_V having changed.
    if (Members(group) == 0) return;
    const tgroupmember& gm = G_GroupMember[group][0];
    if (gm.id >= kModuleIDs || gm.sid >= kOutputs) return;
    G_V.G_nID = gm.id;
    G_V.G_nSID = gm.sid;
    const tmodule& m = G_Module[link][gm.id];
    if (m.I_Style == 19) G_V.G_nSID = BoardOf(m, gm.sid);
}

// Every member of the group shows its windows as the group now stands.
void ShowGroupMembers(int link, int group) {
    // In a full-screen group a clock needs flag bit 1 besides bit 0 to be shown; elsewhere bit 0
    // is enough.
    const bool full = InFullScreenGroup(group);
    for (int k = 0; k < Members(group); ++k) {
        const tgroupmember& gm = G_GroupMember[group][k];
        if (gm.id >= kModuleIDs || gm.sid >= kOutputs) continue;
        const int id = gm.id, sid = gm.sid;
        const tmodule& m = G_Module[link][id];
        if (m.I_Style == 19) {
            // Meters are shown once, through the sub-ID that is its own board. If sub-ID 1 is held
            // under board 0, the entry for 1 is passed over.
            if (BoardOf(m, sid) == sid) ShowMeters(link, id, sid, true);
        } else {
            for (int i = 0; i < Images(m, sid); ++i)
                ShowWnd(G_pImageWnd[link][id][sid][i], m.B_Image[sid][i].I_IsOpen != 0);
            // Must follow the loop above, which may just have shown image 4 because it is open.
            if (m.I_Style == 18 && (m.B_SubType & 0x80)) ShowWnd(G_pImageWnd[link][id][sid][4], false);
        }
        const DWORD flags = m.B_Clock[sid].ClockFlags;
        if (IsClockCapable(link, id) && (flags & 1) && (!full || (flags & 2)))
            ShowWnd(G_pClockWnd[link][id][sid], true);
    }
}

// Unlike the canvas-only relayout of a whole group, this handles a single output and then repaints
// those of its image windows that really exist.
void RelayoutOutput(int link, int id, int sid) {
    Relayout(link, id, 1, 0, 1, sid);
    const tmodule& m = G_Module[link][id];
    for (int i = 0; i < Images(m, sid); ++i)
        if (W_ImageWnd* w = G_pImageWnd[link][id][sid][i]; w && IsWindow(w->GetSafeHwnd())) w->Invalidate();
}

} // namespace

// The order matters: checks first, then the group table and files, then series and Software.inf,
// and the selection last, since each later step reads what the earlier ones left. g counts from
// zero, and g equal to the group count asks for a new group.
void D_Option::MoveModuleToGroup(int g) {
    const int link = G_V.G_nCom;
    const int id = m_MoveID;
    const int count = G_GroupHeader.groupCount;
    const int cur = G_CurGroup.current;
    if (!ValidModule(link, id) || g < 0 || g > count || cur >= kMaxGroups) return;
    tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    const DWORD fw = BIOSDate(link, id);
    // A whole-module move carries 255, which is no valid index, so the checks work with sub-ID 0
    // in its place.
    const bool whole = m_MoveSubID == 255;
    const int sub = whole ? 0 : m_MoveSubID;
    if (sub >= kOutputs) return;
    // Counted before anything moves; the size rule below depends on the old number.
    const int n = Members(cur);
    auto refuse = [this](const std::string& text) {
        DisablePanel();
        ErrorBox(text);
        RefreshPanel();
    };

    // The group-size rule: a move that would leave the current group empty only from the last group
    // into an earlier one.
    bool ordinary = whole ? (n > 1 || type == 19) && (n - CountTEQMembers(cur, id) > 0 || type != 19) : n > 1;
    // A target led by a family 16 module with at least as many sub-IDs as the current group has
    // members does not count as an ordinary move: three members against a sub-ID count of 4 clears
    // the flag. The exception tested next can still let it through.
    if (g < count && Members(g) > 0) {
        const tgroupmember& first = G_GroupMember[g][0];
        const tmodule& fm = G_Module[link][first.id < kModuleIDs ? first.id : 0];
        if ((fm.I_Style & 0x7F) == 16 && fm.B_SubIdCount >= n) ordinary = false;
    }
    // With three groups, a lone module in the last group (2) may go to 0 or 1, but not to 3: a new
    // group would only replace the one it empties.
    if (!ordinary && !(cur == count - 1 && g < count - 1 && g <= cur)) {
        refuse("Move module Error");
        return;
    }
    if (fw < kMoveFirmware) {
        refuse("Move module Error!! Firmware Version is too old");
        return;
    }

    // The output resolutions of the two groups.
    if (g < count && Members(g) > 0 && G_GroupMember[g][0].id < kModuleIDs &&
        G_GroupMember[g][0].sid < kOutputs) {
        // Sub-ID 0 of a style 19 module may sit in another group, so the mode is taken from its
        // first present output in the current group.
        int srcSid = sub;
        if (type == 19) {
            bool found = false;
            ForEachPresentSid(m, [&](int s) {
                if (!found && m.B_GroupIndex[s] == cur) srcSid = s, found = true;
            });
        }
        const int tId = G_GroupMember[g][0].id, tSid = G_GroupMember[g][0].sid;
        const tmodule& t = G_Module[link][tId];
        const int srcMode = m.B_OutputMode[srcSid], tgtMode = t.B_OutputMode[tSid];
        const std::string text =
            Format("Move module Error(Output Resolution Error, Group%d mode=%s, Group%d mode=%s)!!", g + 1,
                   RefusalModeName(link, tId, tSid), cur + 1, RefusalModeName(link, id, srcSid));
        // Style 20 is compared by width and height, so two different mode numbers of equal size
        // pass. The source size is that of the current group's first member.
        if (type == 20) {
            const tgroupmember& c = G_GroupMember[cur][0];
            const tsize a =
                G_Module[link][c.id < kModuleIDs ? c.id : id].B_OutputSize[c.sid < kOutputs ? c.sid : 0];
            const tsize b = t.B_OutputSize[tSid];
            if (a.width != b.width || a.height != b.height) {
                refuse(text);
                return;
            }
        } else if (type == 17) {
            // Equal mode numbers are not enough for custom modes, because each module has its own
            // table: the two records must match byte for byte too.
            if ((IsCustomMode(srcMode) && IsCustomMode(tgtMode) &&
                 std::memcmp(CustomRecord(tId, tgtMode), CustomRecord(id, srcMode), kManualVModeEntrySize) !=
                     0) ||
                srcMode != tgtMode) {
                refuse(text);
                return;
            }
            if (IsCustomMode(srcMode)) {
                char warning[128];
                std::snprintf(
                    warning, sizeof warning,
                    "ID %d will be written custom resolutions(used ID %d data) to flash. Press OK to "
                    "continue...",
                    id + 1, tId + 1);
                // The panel is disabled while the question is open. Cancel returns before the
                // group table has been touched, so nothing has to be undone.
                DisablePanel();
                const int answer =
                    MessageBox(G_pControlWnd, warning, "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION);
                if (answer != IDOK) {
                    RefreshPanel();
                    return;
                }
                // The target module's whole table replaces the one held for the moving module, and
                // not just the record in use.
                BYTE* table = G_ManualVModeImage[id];
                if (tId != id) std::memcpy(table, G_ManualVModeImage[tId], kManualVModeSize);
                // The four header bytes are the size and then the CRC, high byte first: a size of
                // 0x0204 would be stored as 02 04. The CRC covers what follows the header, so it
                // has to be computed after the copy above.
                table[0] = kManualVModeSize >> 8;
                table[1] = kManualVModeSize & 0xFF;
                const WORD crc = CRC16(table + 4, kManualVModeSize - 4);
                table[2] = static_cast<BYTE>(crc >> 8);
                table[3] = static_cast<BYTE>(crc & 0xFF);
                std::string name = kManualVModeFile;
                int length = kManualVModeSize;
                // The file is transferred first and then committed to flash by the next call; the
                // order can't be swapped.
                G_ZOLNet[link].PLOX_ReadWriteFile(id, 0, name.data(), reinterpret_cast<char*>(table), &length,
                                                  0);
                G_ZOLNet[link].PLOX_WriteTempFileToFlash(id, 2, 0);
                RefreshPanel();
            }
        } else if (srcMode != tgtMode) {
            refuse(text);
            return;
        }
    }

    // The group count.
    if (cur == count - 1 && cur != 0 && !ordinary) RemoveLastGroup();
    // The count is read from the header again, because RemoveLastGroup may just have changed it
    // while the local count keeps the old value.
    if (g == G_GroupHeader.groupCount) {
        if (G_GroupHeader.groupCount >= kGroupLimit) {
            refuse("Can't New Group");
            return;
        }
        AddGroup();
    }
    G_SystemAgiLoaded = 1;

    // Three cases follow: the style 19 outputs of this group together, a module moved through its
    // output 0, and one output of a module with several.
    const bool multi = m.B_SubIdCount > 1;
    if (type == 19 && (whole || !multi)) {
        // Both boards are looked up before the loop rewrites the group indexes. Afterwards the
        // outputs of the two groups could no longer be told apart.
        int source = FirstBoardIn(m, cur), target = FirstBoardIn(m, g);
        // The lower board number survives. With source 1 and target 2 the swap gives source 2 and
        // target 1, so the outputs of both groups end up under board 1 and the meters of 2 are
        // merged into it.
        if (source != kNoBoard && target != kNoBoard && source < target) std::swap(source, target);
        if (G_pControlWnd) G_pControlWnd->DeleteGroupPresetFiles(cur, id, 0);
        ForEachPresentSid(m, [&](int s) {
            if (m.B_GroupIndex[s] == cur) {
                RemoveGroupMemberEx(BYTE(cur), BYTE(g), BYTE(id), BYTE(s));
                m.B_GroupIndex[s] = static_cast<BYTE>(g);
                // Without a target board the moved outputs keep their present one, as there is
                // nothing in the new group to join.
                if (target != kNoBoard) m.B_TEQInNSid[s] = static_cast<BYTE>(target);
            } else if (m.B_GroupIndex[s] == g && target != kNoBoard) {
                // Outputs already in the target group need no table move, but they must follow if
                // the swap changed the surviving board.
                m.B_TEQInNSid[s] = static_cast<BYTE>(target);
            }
        });
        // The module has left the group being shown, so its ID can't be picked there any more.
        EnableDlgItem(kFirstIDRadio + id, FALSE);
        if (G_pControlWnd && source < kOutputs) G_pControlWnd->DeleteGroupPresetFiles(cur, id, source);
        // With no board in the target group there is nothing to merge into, so the source meters
        // are just hidden; they stay assigned to the moved outputs.
        if (target == kNoBoard)
            ShowMeters(link, id, source, false);
        else if (source != kNoBoard && source != target)
            teq_sets::MergeMeterSets(link, id, source, target);
        if (fw > kMoveFirmware) TraceTEQBoards(m);
    } else if (whole || !multi) {
        // Gets both group numbers because the names of the files that survive end in the group
        // number.
        MoveOutput0Files(link, id, cur, g);
        RemoveGroupMemberEx(BYTE(cur), BYTE(g), BYTE(id), 0);
        m.B_GroupIndex[0] = static_cast<BYTE>(g);
        EnableDlgItem(kFirstIDRadio + id, FALSE);
        // The windows are hidden even if the target becomes the current group; ShowGroupMembers
        // brings them back in that case.
        HideOutputWindows(link, id, 0);
        if (m.I_Style == 18 && (m.B_SubType & 0x80) && (m.B_DVIFullScreen & 1))
            ShowWnd(G_pImageWnd[link][id][0][4], false);
    } else {
        // Read before the membership changes, so RegroupTEQMeters is given the board that held the
        // output before the move.
        const int host = m.B_TEQInNSid[sub];
        if (type == 19) {
            if (G_pControlWnd)
                G_pControlWnd->DeleteGroupPresetFiles(cur, id,
                                                      fw <= kTEQSharedMeters ? BoardOf(m, sub) : sub);
        } else {
            DeleteOutputFiles(link, id, sub);
        }
        RemoveGroupMemberEx(BYTE(cur), BYTE(g), BYTE(id), BYTE(sub));
        if (type == 19 && fw < kTEQSharedMeters) {
            // The group index still holds the old group during this call, as it is assigned only
            // afterwards; the new group is passed separately.
            RegroupTEQMeters(id, host < kOutputs ? host : sub, sub, g);
            if (fw > kMoveFirmware) TraceTEQBoards(m);
        }
        m.B_GroupIndex[sub] = static_cast<BYTE>(g);
        EnableDlgItem(kFirstIDRadio + id, FALSE);
        if (type == 19 && fw > kTEQSharedMeters)
            ShowMeters(link, id, sub, false);
        else
            HideOutputWindows(link, id, sub);
        // If the output that moved was the selected one, the selection follows it for now. The
        // selection step further down decides again which group stays in view.
        if (G_V.G_nID == id && G_V.G_nSID == sub) {
            SelectFirstMember(link, g);
            LayoutWindowSelect(link, G_V.G_nID);
            RefreshPanel();
        }
    }

    // Both groups changed, so both series are rebuilt from the member table before the names are
    // packed and the Software.inf files written. An earlier write would miss the new membership.
    SetSeriesFromMembers(cur);
    SetSeriesFromMembers(g);
    PackGroupNames();
    WriteMembersSoftwareInf(link);

    // The new selection.
    if (Members(cur) > 0) {
        // The current group still has members and stays in view, with its first member selected.
        SelectFirstMember(link, cur);
        if (type == 19) {
            // A style 19 module that still has outputs in this group keeps the selection, on their
            // board, in preference to the first member.
            int board = kNoBoard;
            ForEachPresentSid(m, [&](int s) {
                if (board == kNoBoard && m.B_GroupIndex[s] == cur) board = BoardOf(m, s);
            });
            if (board < kOutputs) {
                G_V.G_nID = id;
                G_V.G_nSID = board;
            }
        }
        CheckRadioButton(kFirstIDRadio, kFirstIDRadio + 14, kFirstIDRadio + G_V.G_nID);
        CheckRadioButton(kFirstSubIDRadio, kFirstSubIDRadio + 3, kFirstSubIDRadio + G_V.G_nSID);
        m_GroupCombo.SetCurSel(cur);
        SelectGroup(cur);
    } else {
        const int previous = G_V.G_nID;
        // The move emptied the old group, so the view changes to the target. This has to come
        // before the selection and the redraw, which then work on the new current group.
        G_CurGroup.current = static_cast<BYTE>(g);
        SelectFirstMember(link, g);
        LayoutWindowSelect(link, previous);
        LayoutWindowSelect(link, G_V.G_nID);
        RefreshPanel();
        CheckRadioButton(kFirstIDRadio, kFirstIDRadio + 14, kFirstIDRadio + G_V.G_nID);
        CheckRadioButton(kFirstSubIDRadio, kFirstSubIDRadio + 3, kFirstSubIDRadio + G_V.G_nSID);
        ShowGroupMembers(link, g);
        if (G_pControlWnd) G_pControlWnd->RefreshMenuState(link, G_V.G_nID, G_V.G_nSID);
        m_GroupCombo.SetCurSel(g);
        SelectGroup(g);
        if (IsWindowGroup(g) && G_pControlWnd) G_pControlWnd->RelayerGroupBackImage(g);
    }
    RefreshPanel();
    UpdateTitle();

    if (G_LinkInUse[link] == 1) {
        // With the group configuration active, the members of the current group are laid out;
        // without it, the present outputs of each module found on the link are.
        if (G_IsSystem_agi == 1) {
            const int now = G_CurGroup.current;
            for (int k = 0; k < Members(now); ++k) {
                const tgroupmember& gm = G_GroupMember[now][k];
                if (gm.id >= kModuleIDs || gm.sid >= kOutputs) continue;
                const tmodule& mm = G_Module[link][gm.id];
                // An output held under another board has no meter layout of its own to redo.
                if (mm.I_Style == 19 && BoardOf(mm, gm.sid) != gm.sid) continue;
                RelayoutOutput(link, gm.id, gm.sid);
            }
        } else {
            for (int k = 0; k < G_FoundCount[link] && k < kModuleIDs; ++k) {
                const int fid = G_FoundID[link][k];
                if (fid < 0 || fid >= kModuleIDs) continue;
                ForEachPresentSid(G_Module[link][fid], [&](int s) { RelayoutOutput(link, fid, s); });
            }
        }
    }
    TraceGroups();

    // Forgets the pending target, so the values of this click do not carry over into a later move.
    m_MoveID = m_MoveSubID = 255;
    DisablePanel();
    const char* warning = "Configuration had been changed. Please manually update the configuration "
                          "file(System.agi) to the module flash, and backup all information!!";
    if (G_pControlWnd)
        G_pControlWnd->MessageBoxStr(warning, "WARNING", MB_OK | MB_ICONEXCLAMATION);
    else
        MessageBox(this, warning, "WARNING", MB_OK | MB_ICONEXCLAMATION);
    RefreshPanel();
}
