// Command routing: the enable query and the command through OnCmdMsg, update entries of the map,
// and CCmdUI on menu items.
#include <QAction>
#include <QMenu>

#include "bridge.h"
#include "wnd_impl.h"

void CCmdUI::Enable(BOOL on) {
    // Kept even without a menu, because RouteCommand asks with no menu and reads only this flag.
    m_bEnabled = on;
    if (m_pMenu) m_pMenu->EnableMenuItem(m_nID, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

void CCmdUI::SetCheck(int check) {
    if (m_pMenu) m_pMenu->CheckMenuItem(m_nID, MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(const char* text) {
    if (m_pMenu) {
        // ModifyMenu sets the item's state along with its text, so the grayed and checked bits are
        // read first and passed back in.
        const UINT state = m_pMenu->GetMenuState(m_nID, MF_BYCOMMAND);
        m_pMenu->ModifyMenu(m_nID, MF_BYCOMMAND | (state & (MF_GRAYED | MF_CHECKED)), m_nID, text);
    }
}

bool RouteCommand(CWnd* wnd, WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // Menus send code 0 and accelerators code 1 without a control handle; the rest are notifications.
    if (lParam != 0 || HIWORD(wParam) > 1) return wnd->OnCmdMsg(id, int(HIWORD(wParam)), nullptr, nullptr);
    // The handle is kept because the update handler may destroy the window; afterwards only the
    // handle can be tested, not wnd.
    const HWND self = wnd->GetSafeHwnd();
    CCmdUI ui;
    ui.m_nID = id;
    wnd->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    if (!IsWindow(self)) return true;
    if (!ui.m_bEnabled) return true; // a disabled command is not carried out
    return wnd->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

// Searches the window's own map first and then its bases; the first entry that fits ends the
// search, so a derived class overrides its base.
BOOL CWnd::OnCmdMsg(UINT id, int code, void* extra, void*) {
    using message_map_detail::kRangeEntry;
    using message_map_detail::kUpdateEntry;
    const CurrentMessage* current = CurrentMessageOf(this);
    // RouteCommand passes on only CN_COMMAND, so an accelerator's code 1 and the control's handle
    // are taken from the message being handled, provided it is for the same id. Otherwise wParam
    // is rebuilt, with a negative code turned to 0.
    const bool fromMessage = current && current->message == WM_COMMAND && LOWORD(current->wParam) == id;
    const WPARAM wParam = fromMessage ? current->wParam : MAKEWPARAM(id, code < 0 ? 0 : unsigned(code));
    const LPARAM lParam = fromMessage ? current->lParam : 0;
    for (const MessageMap* map = GetMessageMap(); map; map = map->base)
        for (const auto& e : map->entries) {
            if (e.message != WM_COMMAND || !e.Covers(id)) continue;
            if (code == CN_UPDATE_COMMAND_UI) {
                if (e.code != kUpdateEntry) continue;
                auto* ui = static_cast<CCmdUI*>(extra);
                // Set before the call, so that what the handler writes there stands.
                ui->m_bHandled = true;
                e.call(*this, id, reinterpret_cast<LPARAM>(ui));
                return TRUE;
            }
            // Update entries answer queries only and must not run as commands.
            if (e.code == kUpdateEntry) continue;
            bool match = false;
            // A range entry takes commands but no control notifications.
            if (e.code == kRangeEntry)
                match = code == CN_COMMAND;
            else if (code == CN_COMMAND)
                match = e.code == 0 || e.code == HIWORD(wParam); // menu, accelerator (code 1), button click
            else
                match = e.code == UINT(code);
            if (!match) continue;
            e.call(*this, wParam, lParam);
            return TRUE;
        }
    return FALSE;
}

void UpdateMenuItems(CWnd* owner, CMenu* popup) {
    if (!owner || !popup) return;
    const HWND self = owner->GetSafeHwnd();
    // Read once; the loop's second test stops a failed count from being used as a huge number of
    // items.
    const UINT count = popup->GetMenuItemCount();
    for (UINT i = 0; i < count && count != kMenuFailed; ++i) {
        const UINT id = popup->GetMenuItemID(int(i));
        // Separators have id 0 and submenus the failure value; neither is a command to ask about.
        if (id == 0 || id == kMenuFailed) continue;
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = i;
        ui.m_pMenu = popup;
        owner->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        // A handler may have destroyed the owner, and the next turn would call into it.
        if (!IsWindow(self)) return;
    }
}
