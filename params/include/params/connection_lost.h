// The notice that a link to the modules is gone: an IP connection that ended (kind 1) or a serial
// module that cannot be reached (kind 2). Shown modally, without a parent, until OK.
#pragma once

#include <string>

#include "platform/dialog.h"

class D_ConnectionLost : public CDialog {
  public:
    static constexpr UINT IDD = 290;

    D_ConnectionLost(CWnd* parent, int kind, int link, int id);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int m_Kind;     // 1 IP connection ended, 2 serial module unreachable; others keep the template's texts
    int m_nCom;     // link index (the COM port number of a serial link)
    int m_nID;      // module ID, 0..14
    CStatic m_Text; // 1320
};
