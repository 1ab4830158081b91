// Menu calls of the menu state refresh: by command id anywhere in the menu, or by position in a
// submenu reached by a path of positions from the menu bar.
#pragma once

#include <initializer_list>

#include "platform/menu.h"

class MenuOps {
  public:
    explicit MenuOps(CMenu* bar) : m_bar(bar) {}

    // The submenu at a path of positions; null when the path does not lead to one.
    CMenu* Sub(std::initializer_list<int> path) const {
        CMenu* m = m_bar;
        for (int p : path) {
            if (!m) return nullptr;
            m = m->GetSubMenu(p);
        }
        return m;
    }

    void Grey(UINT id, bool grey = true) { Keep(m_bar->EnableMenuItem(id, MF_BYCOMMAND | Flag(grey))); }
    void Enable(UINT id, bool on = true) { Grey(id, !on); }
    void Check(UINT id, bool on = true) {
        Keep(m_bar->CheckMenuItem(id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)));
    }
    void Uncheck(UINT id) { Check(id, false); }
    void Rename(UINT id, const char* text) {
        Keep(m_bar->ModifyMenu(id, MF_BYCOMMAND | MF_STRING, id, text));
    }

    // By position in the submenu at `path` (an empty path: the menu bar).
    void GreyAt(std::initializer_list<int> path, int pos, bool grey = true) {
        if (CMenu* m = Sub(path)) Keep(m->EnableMenuItem(UINT(pos), MF_BYPOSITION | Flag(grey)));
    }
    void EnableAt(std::initializer_list<int> path, int pos, bool on = true) { GreyAt(path, pos, !on); }
    void CheckAt(std::initializer_list<int> path, int pos, bool on) {
        if (CMenu* m = Sub(path))
            Keep(m->CheckMenuItem(UINT(pos), MF_BYPOSITION | (on ? MF_CHECKED : MF_UNCHECKED)));
    }
    // Replaces the entry at a position by a plain command entry.
    void ReplaceAt(std::initializer_list<int> path, int pos, UINT id, const char* text) {
        if (CMenu* m = Sub(path)) Keep(m->ModifyMenu(UINT(pos), MF_BYPOSITION | MF_STRING, id, text));
    }

    int Last() const { return m_last; }

  private:
    static UINT Flag(bool grey) { return grey ? MF_GRAYED : MF_ENABLED; }
    void Keep(UINT r) { m_last = int(r); }
    CMenu* m_bar;
    int m_last = 0;
};

// Paths in menu 131.
namespace menu131 {
constexpr int kSettings = 1, kSpecialLayout = 2, kHelp = 3;
constexpr int kSystemParameter = 14, kGroupParameter = 16, kModuleParameter = 18;
} // namespace menu131
