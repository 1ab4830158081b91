// Start-up steps that belong to subsystems not built yet. Each is declared here with its contract;
// the subsystem that owns it replaces the definition in later_steps.cpp.
#pragma once

#include "platform/dialog.h"

// Detection results: the number of modules found on every link.
extern int G_ModuleCount;
// Per link index the ID of the board the link connects to.
extern int G_ConnectToPcID[15];

// Detection results by link: the links that hold modules (99 = none), their number, the highest
// link index probed, and per link the module IDs found in detection order.
extern int G_LinkList[11];
extern int G_LinkCount;
extern int G_LinkScanCount;
extern int G_FoundCount[11];
extern int G_FoundID[11][15];
// Whether modules of the older families (8, 9, 11) and of the others were found.
extern int G_HasOldFamilyModule;
extern int G_HasNewFamilyModule;

// The detection and synchronisation dialog (template 136). Mode 0 (start-up): opens the links of
// the chosen connection mode, identifies the modules, synchronises their files with the PC
// mirror, fills the module tables and G_ModuleCount, and reports; IDOK lets start-up go on,
// IDCANCEL ends it.
class D_ConfigurationReport : public CDialog {
  public:
    static constexpr UINT IDD = 136;
    D_ConfigurationReport(CWnd* parent, int mode);
    INT_PTR DoModal() override;
    int m_nMode;
};

// The main control window " Control Window" with its satellite windows, created and shown; null
// when it could not be created.
CWnd* CreateControlWindow();
