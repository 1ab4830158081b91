// "VGA Router ": the modeless router panel of a module of families 8, 9 and 11. Only the fade level
// send is here so far; the panel's window (template 213) comes with the router layout.
#pragma once

#include "platform/dialog.h"

class D_VGARouter : public CDialog {
  public:
    D_VGARouter(CWnd* parent, int link, int moduleId);

    // Sends the module's router fade level on the panel's link.
    void SendFadeLevel();

    int m_Link, m_ModuleID;
};
