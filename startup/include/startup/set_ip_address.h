// "Set IP Address": the IP address, subnet mask and gateway of a module's network board.
// Mode 1 is the plain editor of three addresses that the firmware update passes in and reads back.
// Mode 0 (the current module's board, through its Module.sys or a device command) needs the link
// objects and is not offered yet: DoModal returns -1 for it.
#pragma once

#include "platform/dialog.h"

class D_SetIPAddress : public CDialog {
  public:
    static constexpr UINT IDD = 337;
    D_SetIPAddress(CWnd* parent, int mode);

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nMode;
    BYTE m_Address[12] = {}; // mode 1, in and out: IP, mask, gateway, each in dotted order
    int m_bGatewayEnabled = 0;
};
