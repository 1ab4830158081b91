// The second half of the panel bracket: the controls enabled, checked and captioned again for the
// current link, module ID and sub-ID.
#include <cstring>
#include <string>

#include "controlwnd/control_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/text_helpers.h"
#include "optionpanel/option_panel.h"
#include "panel_rules.h"
#include "platform/ansi_code_page.h"
#include "platform/image_list.h"
#include "platform/tagwright.h"
#include "startup/detection_state.h"

using namespace panel_rules;

namespace {

// Rebuilds the option panel for the current selection. RefreshPanel has DisablePanel switch the
// controls off, then turns them on again in steps: label statics, ID radios, one path chosen by
// module type, and RefreshTail. The steps write to the same controls and the last write wins, so
// their order is part of the result. They share G_V for the selection, G_CurGroup for the group
// and m_PanelBusy, which stays 1 when the refresh stops early.
bool SelectionValid() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs &&
           G_V.G_nSID >= 0 && G_V.G_nSID < kOutputs;
}

bool CurrentGroupEmpty() {
    // The range test comes first so that a group number of kMaxGroups or more counts as empty
    // instead of being used as an index.
    const int g = G_CurGroup.current;
    return g >= kMaxGroups || G_GroupHeader.memberCount[g] <= 0;
}

} // namespace

void D_Option::RefreshPanel() {
    // A locked panel is left exactly as it stands; the test must precede DisablePanel, which would
    // already change it.
    if (G_pControlWnd && G_pControlWnd->m_bPanelLocked == 1) return;
    DisablePanel();
    // From here to the selection test, a return leaves the panel disabled and m_PanelBusy at 1.
    if (m_PlayIdle == 0) return;
    if (G_IsSystem_agi && CurrentGroupEmpty()) return;
    if (!SelectionValid()) return;
    m_PanelBusy = 0;
    const int link = G_V.G_nCom, id = G_V.G_nID;
    tmodule& m = Current();
    const DWORD fw = G_ZOLNet[link].m_BIOSver[id];

    RefreshLabelStatics(static_cast<int>(fw));
    RefreshIDRadios();
    EnableItem(kLinkCombo, G_LinkInUse[link] != 1);
    EnableItem(kAudioButton, false);
    EnableItem(kSetCOMA, (m.I_Style & 0x80) || (m.I_Style == 17 && G_ProductMode != 2) || m.I_Style == 19 ||
                             (m.I_Style == 18 && (m.B_SubType & 0x40)));
    // DisablePanel covers rows 5 to 8 in full only for a module with eight images, so they are
    // switched off here for the others before the type steps enable what applies.
    for (int n = 5; n <= 8; ++n) {
        EnableItem(LabelSwitchId(n), false);
        EnableItem(ImageNameId(n), false);
        EnableItem(WindowSwitchId(n), false);
        EnableItem(RaiseButtonId(n), false);
    }
    // This type returns before RefreshTail, so RefreshRUV8001 applies the full-screen rule, the
    // switch colours and the ID icons itself.
    if (m.I_Style == 20) {
        RefreshRUV8001();
        return;
    }
    EnableItem(kAdjustment, true);
    if (OlderFamily(m) || !ValidType(m)) {
        for (int s = 0; s < kOutputs; ++s)
            EnableItem(kFirstSubIDRadio + s, false);
        if (OlderFamily(m)) RefreshOlderFamilies();
    } else {
        RefreshImageControls(static_cast<int>(fw));
        RefreshTypeButtons(static_cast<int>(fw));
    }
    RefreshTail();
}

void D_Option::RefreshLabelStatics(int fw) {
    const tmodule& m = Current();
    const int count = ImageCount(m, 0);
    // The firmware arrives as an int and is compared as a DWORD, so a version with the top bit set
    // does not turn negative and fail the test.
    const bool bitmapKinds = (static_cast<DWORD>(fw) > 0x20060101u && Family(m) == 15) || m.I_Style == 17;
    for (int i = 0; i < count; ++i) {
        // Bit 0 is the on state; the higher bits choose the bitmap label. Flags 4 give a bitmap
        // for family 15 but text for type 17, which looks at bit 1 alone; flags 3 give an enabled
        // bitmap for both.
        const int flags = m.B_Image[0][i].I_Flags;
        const bool bitmap =
            bitmapKinds && ((Family(m) == 15 && (flags & 0xFE)) || (m.I_Style == 17 && (flags & 2)));
        ShowDlgItem(ImageNameId(i + 1), bitmap ? SW_HIDE : SW_SHOW);
        JRP_ShowStatic(bitmap ? 1 : 0, i);
        if (bitmap && (flags & 1)) JRP_EnableStatic(1, i);
        TraceDataEx(0, bitmap ? "Enable" : bitmapKinds ? "disable1" : "disable", 0, nullptr, 0);
    }
}

void D_Option::RefreshIDRadios() {
    const int link = G_V.G_nCom;
    for (int k = 0; k < kModuleIDs; ++k)
        EnableItem(kFirstIDRadio + k, false);
    // In group mode the choice is limited to the members of the current group, and a group that is
    // full screen without being a window group gets no ID radios at all.
    if (G_IsSystem_agi == 1 && G_LinkInUse[link] == 1) {
        const int g = G_CurGroup.current;
        if (g < kMaxGroups && (!FullScreenGroup(g) || WindowGroup(g))) {
            // The clamp keeps a negative or too large member count from running the loop past the
            // group's row.
            const int members = std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
            for (int k = 0; k < members; ++k)
                if (G_GroupMember[g][k].id < kModuleIDs)
                    EnableItem(kFirstIDRadio + G_GroupMember[g][k].id, true);
        }
        EnableItem(kGroupCombo, true);
        SetDlgItemText(kSelectIDBox, "Select ID or Add to Other Group");
        return;
    }
    // Dual monitor is judged by the first module found on the link, not by the current one.
    const bool dualMonitor = G_FoundCount[link] > 0 && G_FoundID[link][0] >= 0 &&
                             G_FoundID[link][0] < kModuleIDs &&
                             G_Module[link][G_FoundID[link][0]].I_IsDualMonitor() == 1;
    if (!dualMonitor && Current().B_FullScreen[0] != 1)
        ForEachFoundModule(link, [&](int id) { EnableItem(kFirstIDRadio + id, true); });
    EnableItem(kGroupCombo, false);
    SetDlgItemText(kSelectIDBox, "Select ID");
}

void D_Option::RefreshRUV8001() {
    const tmodule& m = Current();
    const timage& first = m.B_Image[G_V.G_nSID][0];
    EnableItem(LabelSwitchId(1), true);
    EnableItem(ImageNameId(1), true);
    CheckItem(LabelSwitchId(1), first.I_Flags & 1);
    EnableItem(kAdjustment, true);
    if (first.I_LabelText[0])
        SetDlgItemText(ImageNameId(1),
                       AnsiToText(reinterpret_cast<const char*>(EscapeMenuText(first.I_LabelText, 0))));
    if (m.B_SubType == 1 || m.B_SubType == 3)
        for (int s = 0; s < SubIDCount(m); ++s)
            if (m.B_GroupIndex[s] == G_CurGroup.current) EnableItem(kFirstSubIDRadio + s, true);
    EnableItem(kSaveFile, true);
    EnableItem(kLoadFile, true);
    ApplyFullScreenRule();
    SetSwitchColors(G_V.G_nCom, G_V.G_nID, G_V.G_nSID);
    UpdateWindow();
    SetIDRadioIcons();
}

// In group mode, the first found module of the link whose current output is in full screen keeps
// the image and adjustment controls off.
void D_Option::ApplyFullScreenRule() {
    const int link = G_V.G_nCom;
    if (G_LinkInUse[link] != 1 || Current().B_BoardClass > 1) return;
    const tmodule* found = nullptr;
    ForEachFoundModule(link, [&](int id) {
        // The test on found keeps the first match; later modules of the walk do not replace it.
        if (!found && G_Module[link][id].B_FullScreen[G_V.G_nSID] == 1) found = &G_Module[link][id];
    });
    if (!found) return;
    // Type 19 keeps its label switches; the window and raise buttons below go off for it as well.
    if (found->I_Style != 19)
        for (int i = 0; i < ImageCount(*found, G_V.G_nSID); ++i)
            EnableItem(LabelSwitchId(i + 1), false);
    for (int n = 1; n <= 4; ++n) {
        EnableItem(WindowSwitchId(n), false);
        EnableItem(RaiseButtonId(n), false);
    }
    for (int c : {kAdjustment, kPositionFine, kSizeFine, kImageTrim, kFaderControl})
        EnableItem(c, false);
}

void D_Option::SetIDRadioIcons() {
    // The plain icons are set first, so radios that have left a chain lose their chain icon before
    // the current chain is drawn.
    for (int k = 0; k < kModuleIDs; ++k)
        m_IDRadio[k].SetIcon(LoadIcon(kFirstIDIcon + k));
    const int g = G_CurGroup.current;
    if (!CircularGroup(g)) return;
    CascadeChain chain;
    chain.fill(kNoChainMember);
    if (!GetCircularChain(G_V.G_nID, &chain)) return;
    // The range test drops entries that are not module IDs before they index G_Module and
    // m_IDRadio.
    for (BYTE member : chain)
        if (member < kModuleIDs && G_Module[G_V.G_nCom][member].B_GroupIndex[G_V.G_nSID] == g)
            m_IDRadio[member].SetIcon(LoadIcon(kFirstChainIcon + member));
}
