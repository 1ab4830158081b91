// The connection-lost notice.
#include "params/connection_lost.h"

#include <cstdio>

#include "platform/ddx.h"

D_ConnectionLost::D_ConnectionLost(CWnd* parent, int kind, int link, int id)
    : CDialog(IDD, parent), m_Kind(kind), m_nCom(link), m_nID(id) {}

void D_ConnectionLost::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1320, m_Text);
}

BOOL D_ConnectionLost::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_Kind == 1) {
        m_Text.SetWindowText("IP connection terminated, please try again.");
        SetWindowText("WARNING");
    } else if (m_Kind == 2) {
        char text[64];
        std::snprintf(text, sizeof text, "Can not Connect to COM %d ID %d", m_nCom, m_nID + 1);
        m_Text.SetWindowText(text);
        SetWindowText("WARNING");
    }
    return TRUE;
}
