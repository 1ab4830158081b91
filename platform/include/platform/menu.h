// Menus and accelerator tables from templates, reached by command id or by position.
//
// Text form (resources/menus/*.rc):
//   menu 131
//     popup "&Help"
//       item 32837 "&About" [grayed] [checked]
//       separator
//     end
//   end
//   accelerators 131
//     key F11 ctrl alt shift 1323
//   end
// Keys: A-Z, 0-9, F1-F24, Delete, Insert, Escape, Return, Space, Left, Right, Up, Down, Home, End.
#pragma once

#include <QMetaObject>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/wnd.h"

class QMenu;
class QAction;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT kMenuFailed = 0xFFFFFFFF;

struct MenuItemTemplate {
    UINT id = 0;
    std::string text;
    UINT flags = 0; // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
    std::vector<MenuItemTemplate> items;
};

struct MenuTemplate {
    UINT number = 0;
    std::vector<MenuItemTemplate> items;
};

struct AcceleratorEntry {
    UINT vk = 0; // Windows virtual-key code
    bool ctrl = false, alt = false, shift = false;
    UINT id = 0;
};

struct AcceleratorTemplate {
    UINT number = 0;
    std::vector<AcceleratorEntry> entries;
};

bool ParseMenuTemplates(const std::string& text, std::vector<MenuTemplate>* menus,
                        std::vector<AcceleratorTemplate>* accelerators, std::string* error = nullptr);
const MenuTemplate* FindMenuTemplate(UINT number);
const AcceleratorTemplate* FindAcceleratorTemplate(UINT number);
void AddMenuTemplates(const std::vector<MenuTemplate>& menus,
                      const std::vector<AcceleratorTemplate>& accelerators);

class CMenu {
  public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL LoadMenu(UINT number);
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    QMenu* GetQMenu() const { return m_menu; }

    CMenu* GetSubMenu(int position);
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const; // a popup gives kMenuFailed, a separator 0
    std::string GetMenuString(UINT item, UINT flags) const;
    UINT GetMenuState(UINT item, UINT flags) const; // MF_GRAYED | MF_CHECKED | MF_POPUP | MF_SEPARATOR
    UINT EnableMenuItem(UINT item, UINT flags);     // returns the previous state, kMenuFailed if absent
    UINT CheckMenuItem(UINT item, UINT flags);
    BOOL ModifyMenu(UINT item, UINT flags, UINT newId, const char* text);
    BOOL InsertMenu(UINT position, UINT flags, UINT id, const char* text); // position kMenuFailed: at the end
    BOOL AppendMenu(UINT flags, UINT id = 0, const char* text = nullptr);
    BOOL RemoveMenu(UINT item, UINT flags);
    BOOL DeleteMenu(UINT item, UINT flags) { return RemoveMenu(item, flags); }

    // Shows the menu at (x, y) in screen pixels after WM_INITMENUPOPUP and the enable queries of its
    // items to `owner` (each cascade gets both whenever it opens); the chosen
    // command goes to `owner` as WM_COMMAND, or is returned with TPM_RETURNCMD. In tests the
    // choice comes from the user-dialog answerer (request kind PopupMenu, answer result = id).
    UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);

    // WM_INITMENUPOPUP (position `index`) and the enable queries of the items, as before the menu shows.
    void InitPopup(CWnd* owner, UINT index);

  private:
    void WatchCascades(CWnd* owner, std::vector<QMetaObject::Connection>* watches);
    QAction* Find(UINT item, UINT flags, QMenu** in = nullptr) const;
    void Build(QMenu* menu, const std::vector<MenuItemTemplate>& items);
    QMenu* m_menu = nullptr;
    bool m_owned = false;
    std::map<QMenu*, std::unique_ptr<CMenu>> m_subMenus;
};

// An accelerator table by handle, for windows that translate keys in PreTranslateMessage.
using HACCEL = const AcceleratorTemplate*;
// The table of that number, null when there is none; it lives for the whole run.
HACCEL LoadAccelerators(UINT number);
// A WM_KEYDOWN or WM_SYSKEYDOWN whose key, with the modifiers down (GetKeyState), is in the table
// becomes WM_COMMAND (id, 1) sent to `wnd`; returns 1 then, else 0.
int TranslateAccelerator(HWND wnd, HACCEL table, MSG* msg);

// An accelerator table bound to a window: each key sends WM_COMMAND (id, 1) to it.
class CAccelerators {
  public:
    BOOL Load(UINT number);
    BOOL Install(CWnd* wnd);
    // The command of a key, 0 when the table has none (for tests and for keys a window forwards).
    UINT Translate(UINT vk, bool ctrl, bool alt, bool shift) const;

  private:
    std::vector<AcceleratorEntry> m_entries;
};
