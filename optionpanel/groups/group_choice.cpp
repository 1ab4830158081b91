// The group choice: SelectGroup (the program's entry) and the group combo (the operator's), with the
// hide, show and window-group passes over the members' windows.
#include <string>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/swap_state.h"
#include "controlwnd/system_walks.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/swap_pending.h"
#include "optionpanel/option_panel.h"
#include "platform/user_dialogs.h"
#include "selection_support.h"
#include "startup/detection_state.h"

using namespace selection;

namespace {

// Which entry runs a pass: the two differ in a few rules.
enum class Entry { SelectGroup, Combo };

// The combo handler leaves out the clause of the type-17 sub-types 0x40 and 0x41.
bool ClockCapableFor(int link, int id, Entry entry) {
    // For these sub-types the combo entry wants style 0x7A and both BIOS dates later than
    // 0x20070514; an equal date fails. Other modules get the same answer for both entries.
    const tmodule& m = G_Module[link][id];
    if (entry == Entry::Combo && m.I_Style == 17 && (m.B_SubType == 0x40 || m.B_SubType == 0x41))
        return m.MBStyle == 0x7A && BIOSDate(link, id) > 0x20070514u &&
               G_ZOLNet[link].m_MBDBIOSver[id] > 0x20070514u;
    return IsClockCapable(link, id);
}

// Calls f(link, id, sid) for each member of group g, on the member's own link.
template <class F> void ForEachMember(int g, F f) {
    // The return inside the lambda skips only an empty slot; the walk goes on with the next
    // member.
    ForEachGroupMember(g, [&](int link, int id, int sid) {
        if (G_Module[link][id].I_Style == kEmptyStyle) return;
        f(link, id, sid);
    });
}

// The window concerned is image 5 of output 0, whichever output the member names. Both the hide
// and the show pass call this, so neither leaves it visible.
void HideCascadeInWindow(int link, int id) {
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == 18 && (m.B_DVIFullScreen & 1) && (m.B_SubType & 0x80))
        ShowWnd(G_pImageWnd[link][id][0][5], false);
}

// Must run while g is still the group on screen, before the current group and module change.
// Clocks are tested with IsClockCapable for both entries here, whereas ShowPass uses the entry's
// own rule.
void HidePass(int g, Entry entry) {
    ForEachMember(g, [&](int link, int id, int sid) {
        const tmodule& m = G_Module[link][id];
        if (m.I_Style == 19) {
            // From this firmware date on, SelectGroup hides the meters of each type-19 member.
            // Otherwise only a member whose B_TEQInNSid entry names its own sub-ID is handled.
            if (entry == Entry::SelectGroup && BIOSDate(link, id) >= kTEQNewFirmware)
                ShowMeters(link, id, sid, false);
            else if (m.B_TEQInNSid[sid] != 255 && m.B_TEQInNSid[sid] == sid)
                ShowMeters(link, id, sid, false);
        } else {
            for (int i = 0; i < Images(m, sid); ++i)
                ShowWnd(G_pImageWnd[link][id][sid][i], false);
            HideCascadeInWindow(link, id);
        }
        if (IsClockCapable(link, id) && (m.B_Clock[sid].ClockFlags & 1))
            ShowWnd(G_pClockWnd[link][id][sid], false);
    });
}

// Sets each image window to shown or hidden, but only ever turns meters and clocks on, so it
// relies on HidePass having run for the previous group.
void ShowPass(int g, Entry entry) {
    const bool full = InFullScreenGroup(g);
    ForEachMember(g, [&](int link, int id, int sid) {
        const tmodule& m = G_Module[link][id];
        if (m.I_Style == 19) {
            if (m.B_TEQInNSid[sid] == sid) ShowMeters(link, id, sid, true);
        } else {
            for (int i = 0; i < Images(m, sid); ++i) {
                const timage& im = m.B_Image[sid][i];
                // Outside a full-screen group an open image is shown; inside one only the
                // full-screen flag counts, even for an image that is not open.
                ShowWnd(G_pImageWnd[link][id][sid][i], (im.I_IsOpen && !full) || (full && im.I_IsFullScreen));
            }
            HideCascadeInWindow(link, id);
        }
        const DWORD flags = m.B_Clock[sid].ClockFlags;
        // Bit 0 enables the clock and bit 1 allows it in full screen: flags 1 show it only in a
        // normal group, flags 3 in both.
        if (ClockCapableFor(link, id, entry) && (flags & 1) && (!full || (flags & 2)))
            ShowWnd(G_pClockWnd[link][id][sid], true);
    });
}

void WindowGroupPass(int g, Entry entry) {
    for (int k = 0; k < Members(g); ++k) { // the bound is read again each round
        const tgroupmember& gm = G_GroupMember[g][k];
        const int link = GroupMemberLink(gm);
        // This loop reads the member table directly instead of through ForEachMember, so it has to
        // check link, ID and sub-ID before indexing.
        if (!ValidLink(link) || gm.id >= kModuleIDs || gm.sid >= kOutputs) continue;
        const int id = gm.id, sid = gm.sid;
        const tmodule& m = G_Module[link][id];
        for (int i = 0; i < Images(m, sid); ++i) {
            const bool open = m.B_Image[sid][i].I_IsOpen != 0;
            bool show = open;
            // SelectGroup: in product mode 1 the third entry of the layer list stays hidden, and in
            // product mode 3 every image.
            if (entry == Entry::SelectGroup)
                show = open && (G_ProductMode == 0 || G_ProductMode == 2 ||
                                (G_ProductMode == 1 && i != m.B_LayerOrder[2]));
            ShowWnd(G_pImageWnd[link][id][sid][i], show);
        }
        // The stored image number is used only if full screen is on and it lies in range; a
        // missing window is passed over.
        const int fs = m.B_FullScreenImage[sid];
        if (m.B_FullScreen[sid] && fs >= 0 && fs < kImagesPerOutput)
            if (W_ImageWnd* w = G_pImageWnd[link][id][sid][fs]) w->RaiseInLayerOrder(0);
    }
}

// The member that becomes current: in a full-screen group the first non-TEQ member with an image in
// full screen, else the first member. Its link, ID and sub-ID.
GroupMemberRef ChooseCurrentModule(int g) {
    // Starts from the current module, so a group without usable members leaves the selection as it
    // is.
    GroupMemberRef chosen{G_V.G_nCom, G_V.G_nID, G_V.G_nSID};
    bool found = false;
    if (InFullScreenGroup(g))
        ForEachMember(g, [&](int link, int id, int sid) {
            const tmodule& m = G_Module[link][id];
            // The walk cannot be stopped early, so the found flag turns the remaining visits into
            // no-ops and keeps the first match.
            if (found || m.I_Style == 19) return;
            for (int i = 0; i < Images(m, sid) && !found; ++i)
                if (m.B_Image[sid][i].I_IsFullScreen) {
                    chosen = {link, id, sid};
                    found = true;
                }
        });
    if (!found)
        ForEachMember(g, [&](int link, int id, int sid) {
            if (found) return;
            chosen = {link, id, sid};
            found = true;
        });
    return chosen;
}

// The kind of pass depends on the group index of the current module's output, so
// MakeGroupMemberCurrent has to run first.
void VisibilityPasses(int g, Entry entry) {
    if (IsWindowGroup(G_Module[G_V.G_nCom][G_V.G_nID].B_GroupIndex[Output(G_V.G_nSID)]))
        WindowGroupPass(g, entry);
    else
        ShowPass(g, entry);
}

// Marks the image windows for repainting with their background erased. Type 17 goes through the
// layer list from its last entry to its first, the other types by image index; type 19 is left
// out.
void InvalidateImages(int link, int id, int sid) {
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == 19) return;
    // Layer list entries are data, so the index and the window pointer are both checked before
    // use.
    auto erase = [&](int i) {
        if (i >= 0 && i < kImagesPerOutput)
            if (W_ImageWnd* w = G_pImageWnd[link][id][sid][i]) w->Invalidate(TRUE);
    };
    if (m.I_Style == 17) {
        for (int k = kImagesPerOutput - 1; k >= 0; --k)
            erase(m.B_LayerOrder[k]);
        return;
    }
    for (int i = 0; i < Images(m, sid); ++i)
        erase(i);
}

// The re-layout of the group's outputs: the members in group mode, else the found modules with
// their consecutive used sub-IDs.
template <class F> void ForEachRelaidOutput(int link, int g, F f) {
    if (G_IsSystem_agi == 1) {
        ForEachMember(g, [&](int mlink, int id, int sid) {
            const tmodule& m = G_Module[mlink][id];
            // A type-19 member is laid out only at the sub-ID that its own B_TEQInNSid entry
            // names.
            if (m.I_Style == 19 && m.B_TEQInNSid[sid] != sid) return;
            f(mlink, id, sid);
        });
        return;
    }
    // The found count is clamped so that it cannot run past the ID list.
    for (int k = 0; k < std::clamp(G_FoundCount[link], 0, kModuleIDs); ++k) {
        const int id = G_FoundID[link][k];
        if (id < 0 || id >= kModuleIDs) continue;
        const tmodule& m = G_Module[link][id];
        // Stops at the first unused sub-ID: mask 1011 in binary gives sub-IDs 0 and 1, but not 3.
        for (int s = 0; s < std::min<int>(m.B_SubIdCount, kOutputs) && (m.B_SubIdMask >> s & 1); ++s)
            f(link, id, s);
    }
}

// No selection is reported as a negative index and becomes group 0.
int SelectedGroupOf(const CComboBox& combo) {
    const int sel = combo.GetCurSel();
    return sel < 0 ? 0 : sel;
}

} // namespace

// Moves the selection to the chosen member and returns the link that is current afterwards;
// callers should use that link, since the group may lie on another one. The choice is made before
// any state changes, because its fallback is the old selection.
int D_Option::MakeGroupMemberCurrent(int g) {
    const int previous = G_V.G_nID;
    const GroupMemberRef chosen = ChooseCurrentModule(g);
    // Called with the old link and ID first, so it must come before the link switch; the second
    // call gets the new pair.
    LayoutWindowSelect(G_V.G_nCom, previous);
    SwitchLinkInGroupView(chosen.link);
    G_V.G_nID = chosen.id;
    G_V.G_nSID = chosen.sid;
    LayoutWindowSelect(G_V.G_nCom, G_V.G_nID);
    RefreshPanel();
    // Radio button IDs are consecutive, so ID 4 checks the fifth button of the range.
    CheckRadioButton(kFirstIDRadio, kFirstIDRadio + 14, kFirstIDRadio + G_V.G_nID);
    CheckRadioButton(kFirstSubIDRadio, kFirstSubIDRadio + 3, kFirstSubIDRadio + G_V.G_nSID);
    return G_V.G_nCom;
}

void D_Option::SelectGroup(int group) {
    if (!ValidLink(G_V.G_nCom)) return;
    DisablePanel();
    // Hides the old group's windows, so it must come before the current group is overwritten.
    HidePass(G_CurGroup.current, Entry::SelectGroup);
    m_GroupCombo.SetCurSel(group & 0xFF);
    // The combo acts as the range check: the group is read back from it, and no selection gives
    // group 0. In single-group mode the result is 0 whatever was asked for.
    G_CurGroup.current = static_cast<BYTE>(G_CurGroup.singleGroup ? 0 : SelectedGroupOf(m_GroupCombo));
    // The combo shows the group that is current.
    m_GroupCombo.SetCurSel(G_CurGroup.current);
    const int g = G_CurGroup.current;
    const int link = MakeGroupMemberCurrent(g);
    VisibilityPasses(g, Entry::SelectGroup);
    // The group comes from a byte, so it is compared with the table size before indexing.
    if (g < kMaxGroups && (G_GroupCircular[g] & 1)) ShowChainWindows(G_V.G_nID);
    MainWindowTitle();
    // With the link in use, the group's outputs are all laid out again; otherwise only output 0 of
    // the current module is.
    if (G_LinkInUse[link] == 1)
        ForEachRelaidOutput(link, g, [&](int mlink, int id, int sid) { Relayout(mlink, id, 1, 0, 0, sid); });
    else
        Relayout(link, G_V.G_nID, 1, 0, 0, 0);
    if (G_pControlWnd) G_pControlWnd->RefreshMenuState(link, G_V.G_nID, G_V.G_nSID);
    UpdateTitle();
}

void D_Option::OnGroupComboSelChange() {
    if (!ValidLink(G_V.G_nCom)) return;
    DisablePanel();
    const int sel = static_cast<signed char>(m_GroupCombo.GetCurSel());
    // An empty group is refused before anything is hidden, so the old group stays on screen and
    // the combo is put back. The message counts from one: index 2 reads "Group 3". Choosing the
    // current group again is let through even when it is empty.
    if (sel != G_CurGroup.current && Members(sel) == 0) {
        const std::string text = "Group " + std::to_string(sel + 1) + " doesn't exist!!";
        if (G_pControlWnd)
            G_pControlWnd->MessageBoxStr(text, "WARNING", MB_ICONEXCLAMATION);
        else
            MessageBox(this, text, "WARNING", MB_ICONEXCLAMATION);
        m_GroupCombo.SetCurSel(G_CurGroup.current);
        // DisablePanel has already run, so the early exits below it refresh the panel before
        // leaving.
        RefreshPanel();
        return;
    }
    if (sel < 0) {
        RefreshPanel();
        return;
    }
    ShowWaitCursor();
    // The swap belongs to the old module, so it is cancelled while G_V still points there.
    CancelPendingSwap(G_V.G_nCom, G_V.G_nID);
    G_SwapPending[G_V.G_nCom] = 0; // the swap armed on the group canvas
    G_SetSwapWndFromWnd = kSwapSourceNone;

    HidePass(G_CurGroup.current, Entry::Combo);
    G_CurGroup.current = static_cast<BYTE>(sel);
    const int g = sel;
    const int link = MakeGroupMemberCurrent(g);
    VisibilityPasses(g, Entry::Combo);
    if (G_GroupCircular[g] & 1) ShowChainWindows(G_V.G_nID);
    ShowWaitCursor();
    MainWindowTitle();

    // Read again here because MakeGroupMemberCurrent has changed the current module.
    const int id = G_V.G_nID, sid = Output(G_V.G_nSID);
    if (G_LinkInUse[link] != 1) {
        Relayout(link, id, 1, 0, 0, sid);
    } else {
        ForEachRelaidOutput(link, g, [&](int mlink, int mid, int msid) {
            // Each output is laid out first and then invalidated, so the repaint uses the new
            // positions.
            Relayout(mlink, mid, 1, 0, 1, msid);
            InvalidateImages(mlink, mid, msid);
        });
        const tmodule& m = G_Module[link][id];
        // With newer firmware the meters of the member's own sub-ID are moved and brought to the
        // top. The other type-19 branch takes the meters of the sub-ID named by B_TEQInNSid, and
        // shows them after the move.
        if (m.I_Style == 19 && BIOSDate(link, id) > kTEQNewFirmware) {
            ForEachMeter(link, id, sid, [](AnalogMeterWindow& w) {
                w.MoveToMeterInfo();
                w.BringToTop();
            });
        } else if (m.I_Style == 19) {
            ForEachMeter(link, id, m.B_TEQInNSid[sid], [](AnalogMeterWindow& w) {
                w.MoveToMeterInfo();
                w.ShowWindow(true);
            });
        } else {
            Relayout(link, id, 1, 0, 1, sid);
        }
    }
    HideClocksBeforeCurrentInFullScreen();
    if (G_GroupCircular[g] & 1) ShowChainWindows(G_V.G_nID);
    if (G_pControlWnd) G_pControlWnd->RefreshMenuState(link, G_V.G_nID, G_V.G_nSID);
    // The module ID is passed counting from one, the sub-ID counting from zero.
    SelectModuleID(G_V.G_nID + 1);
    SelectSubID(G_V.G_nSID, 1);
    UpdateTitle();
}
