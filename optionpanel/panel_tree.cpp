// The hidden tree of the panel and its two right-click menus; nothing fills its item table, so the
// handlers work on empty handles.
#include "optionpanel/option_panel.h"
#include "platform/input.h"
#include "selection_support.h"

using namespace selection;

namespace {

// A right click is hit-tested to choose one of these submenu positions in m_Menu, while expand and
// collapse walk the current group's members and use their IDs as indexes into m_TreeModuleItem.
constexpr int kTreeModuleMenu = 2, kTreeProcessMenu = 3, kTreeMenu = 4;

} // namespace

void D_Option::OnTreeRightClick(NMHDR*, LRESULT* result) {
    POINT cursor{};
    GetCursorPos(&cursor);
    // The hit test needs client coordinates, but the popup is placed in screen coordinates, so
    // both points are kept.
    POINT at = cursor;
    m_Tree.ScreenToClient(&at);
    m_hTreeHit = m_Tree.HitTest(at);
    int popup = kTreeMenu;
    if (m_hTreeHit) {
        m_Tree.SelectItem(m_hTreeHit);
        popup = kTreeProcessMenu;
        // Empty entries are skipped; a hit without a match keeps the process menu.
        for (HTREEITEM item : m_TreeModuleItem)
            if (item && item == m_hTreeHit) popup = kTreeModuleMenu;
    }
    if (CMenu* menu = m_Menu.GetSubMenu(popup))
        menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
    if (result) *result = 0;
}

void D_Option::OnTreeExpand() {
    const int g = G_CurGroup.current;
    for (int k = 0; k < Members(g); ++k) {
        const int id = G_GroupMember[g][k].id;
        // The bound keeps the ID inside the item table; null handles are passed over.
        if (id < 60 && m_TreeModuleItem[id]) m_Tree.Expand(m_TreeModuleItem[id], TVE_EXPAND);
    }
}

void D_Option::OnTreeCollapse() {
    const int g = G_CurGroup.current;
    for (int k = 0; k < Members(g); ++k) {
        const int id = G_GroupMember[g][k].id;
        if (id < 60 && m_TreeModuleItem[id]) m_Tree.Expand(m_TreeModuleItem[id], TVE_COLLAPSE);
    }
}
