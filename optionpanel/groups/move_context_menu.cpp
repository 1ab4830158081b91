// The panel's right click: the "Set to" menu over an ID or sub-ID radio of a member of the current
// group, else the "option" popup.
#include <cstdio>

#include "move_to_group_support.h"
#include "optionpanel/option_panel.h"
#include "selection_support.h"

using namespace selection;

namespace {

constexpr int kRadiosPerRow = 5;

// A control that does not exist gives an all-zero rectangle. InBox then asks for x >= 0 and x <
// -12, which no point meets, so a missing box can't be hit.
RECT ClientRectOf(const CWnd& panel, int id) {
    RECT r{};
    if (CWnd* item = panel.GetDlgItem(id)) {
        item->GetWindowRect(&r);
        panel.ScreenToClient(&r);
    }
    return r;
}

// Inside a box, less its caption strip and its right and bottom margins.
bool InBox(const RECT& r, const POINT& p) {
    return p.x >= r.left && p.x < r.right - 12 && p.y >= r.top + 16 && p.y <= r.bottom - 8;
}

// Moving is offered just when the group configuration is active, the link is in use and the
// current group is not a full-screen one. Otherwise the click falls through to the option popup.
bool InGroupMode(int link) {
    return G_IsSystem_agi == 1 && G_LinkInUse[link] == 1 && !InFullScreenGroup(G_CurGroup.current);
}

// These modules can have their outputs in different groups, so the sub-ID box works for them. With
// other styles a click there ends in the option popup.
bool PerOutputGroups(const tmodule& m) {
    return m.I_Style == 19 || (m.I_Style == 20 && m.B_SubType != 0);
}

} // namespace

// Only stores which module or output was clicked, in m_MoveID and m_MoveSubID, and opens the menu.
// MoveModuleToGroup reads both fields later.
void D_Option::OnContextMenu(CWnd*, CPoint point) {
    if (m_PanelBusy == 1) return;
    const int link = G_V.G_nCom;
    if (!ValidModule(link, G_V.G_nID)) return;
    const RECT idBox = ClientRectOf(*this, kSelectIDBox), idRadio = ClientRectOf(*this, kFirstIDRadio);
    const RECT sidBox = ClientRectOf(*this, kSubIDBox), sidRadio = ClientRectOf(*this, kFirstSubIDRadio);
    POINT p{point.x, point.y};
    ScreenToClient(&p);
    const int cur = G_CurGroup.current;
    const int w = idRadio.right - idRadio.left, h = idRadio.bottom - idRadio.top;
    const int sw = sidRadio.right - sidRadio.left;
    auto circular = [this] {
        DisablePanel();
        move_group::ErrorBox("Can not move module in the Circular mode!!");
        RefreshPanel();
    };
    // The menu is a member and keeps its state between clicks, so the entries of the existing
    // groups are enabled again before the current one is grayed. Without that, a group that was
    // current earlier would stay grayed.
    auto openMoveMenu = [&](const char* text) {
        m_pPopup = m_Menu.GetSubMenu(1);
        CMenu* setTo = SetToMenu();
        if (!m_pPopup || !setTo) return;
        for (int k = 0; k < G_GroupHeader.groupCount; ++k)
            setTo->EnableMenuItem(UINT(k), MF_BYPOSITION | MF_ENABLED);
        setTo->EnableMenuItem(UINT(cur), MF_BYPOSITION | MF_GRAYED);
        m_pPopup->ModifyMenu(0, MF_BYPOSITION | MF_POPUP, 0, text);
        m_pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    };

    if (InBox(idBox, p) && InGroupMode(link)) {
        if (G_GroupCircular[cur] & 1) {
            circular();
            return;
        }
        // With radios 40 wide and 20 high, a point 90 right and 25 down gives row 1 and column 2,
        // so 1 * 5 + 2 = 7, shown as ID8. Division rounds toward zero, so a point just left of the
        // grid would still give column 0; the left and top tests catch it.
        const int id =
            w > 0 && h > 0 ? ((p.y - idRadio.top) / h) * kRadiosPerRow + (p.x - idRadio.left) / w : -1;
        // The box is larger than the radio grid: a point outside it names no module.
        if (p.x >= idRadio.left && p.y >= idRadio.top && id >= 0 && id < kModuleIDs) {
            const tmodule& m = G_Module[link][id];
            // Modules that move output by output are left out here, as the sub-ID box serves them;
            // the others are looked up under sub-ID 0.
            const bool member =
                !((m.I_Style == 19 && m.B_SubIdCount >= 1) || (m.I_Style == 20 && m.B_SubType != 0)) &&
                IsInGroup(BYTE(cur), link, BYTE(id), 0);
            if ((m.I_Style == 17 && (m.B_SubType & 0x10)) || G_ProductMode == 2 || !member) return;
            m_MoveID = static_cast<BYTE>(id);
            // 255 tells MoveModuleToGroup that the whole module moves and not one output.
            m_MoveSubID = 255;
            char text[32];
            std::snprintf(text, sizeof text, "Set ID%d to", id + 1);
            openMoveMenu(text);
            return;
        }
    } else if (InBox(sidBox, p) && InGroupMode(link)) {
        if (G_GroupCircular[cur] & 1) {
            circular();
            return;
        }
        // The sub-ID radios are read as a single row, so x alone decides: width 30 and a distance
        // of 70 give 2, shown as Sid3.
        const int sid = sw > 0 ? (p.x - sidRadio.left) / sw : -1;
        if (PerOutputGroups(G_Module[link][G_V.G_nID]) && p.x >= sidRadio.left && p.y >= sidRadio.top &&
            sid >= 0 && sid < kOutputs) {
            if (!IsInGroup(BYTE(cur), link, BYTE(G_V.G_nID), BYTE(sid))) return;
            m_MoveSubID = static_cast<BYTE>(sid);
            m_MoveID = static_cast<BYTE>(G_V.G_nID);
            char text[32];
            std::snprintf(text, sizeof text, "Set ID%d Sid%d To", G_V.G_nID + 1, sid + 1);
            openMoveMenu(text);
            return;
        }
    }
    // Reached from outside both boxes, outside group mode, or from inside a box but off its
    // radios.
    if (CMenu* option = m_Menu.GetSubMenu(0))
        option->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}
