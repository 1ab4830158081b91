// The bracket of every commit of a mouse gesture: the panel disabled and the size steps untracked
// until the commit ends, on every way out.
#pragma once

#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "optionpanel/option_panel.h"

class CommitScope {
  public:
    explicit CommitScope(W_ImageWnd& wnd) : m_Wnd(wnd) {
        if (D_Option* panel = Panel()) panel->DisablePanel();
        wnd.m_IsSizeTracking = 0;
    }
    ~CommitScope() {
        m_Wnd.m_IsSizeTracking = 1;
        if (D_Option* panel = Panel()) panel->RefreshPanel();
    }
    CommitScope(const CommitScope&) = delete;
    CommitScope& operator=(const CommitScope&) = delete;

  private:
    D_Option* Panel() const { return m_Wnd.m_pParent ? m_Wnd.m_pParent->m_pOption : nullptr; }
    W_ImageWnd& m_Wnd;
};
