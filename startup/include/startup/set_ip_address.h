// "Set IP Address": the IP address, subnet mask and gateway of a module's network board.
// Mode 0 works on the current module: the 8000-series boards (board class 2 or 3) through their
// "Module.sys" in the PC mirror, older boards through the device command. Mode 1 is the plain
// editor of three addresses that the firmware update passes in and reads back.
#pragma once

#include "platform/dialog.h"

// Set when the address of the board a network link connects to was changed (1) or re-entered
// unchanged (0); the exit sequence reads them.
extern BYTE G_IPChanged;
extern DWORD G_NewLinkIP; // first dotted part most significant

// Where a module kind keeps its network fields in "Module.sys", and how many leading bytes the
// dialog keeps and writes back. gateway -1: none.
struct ModuleSysNetLayout {
    int kept;
    int ip;
    int mask;
    int gateway;
};
ModuleSysNetLayout ModuleSysNetLayoutOf(int type, int subType, int productMode);

class D_SetIPAddress : public CDialog {
  public:
    static constexpr UINT IDD = 337;
    D_SetIPAddress(CWnd* parent, int mode);

    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nMode;
    DWORD m_IPAddress = 0; // mode 0, as shown
    DWORD m_SubnetMask = 0;
    DWORD m_Gateway = 0;
    BYTE m_Address[12] = {}; // mode 1, in and out: IP, mask, gateway, each in dotted order
    int m_bGatewayEnabled = 0;

  private:
    void InitBoard();
    void ApplyToBoard();
};
