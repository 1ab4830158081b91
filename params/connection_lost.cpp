// The connection-lost notice.
#include "params/connection_lost.h"

#include <cstdio>

#include "moduledb/tables/globals.h"
#include "platform/ddx.h"

D_ConnectionLost::D_ConnectionLost(CWnd* parent, int kind, int link, int id)
    : CDialog(IDD, parent), m_Kind(kind), m_nCom(link), m_nID(id) {}

void D_ConnectionLost::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1320, m_Text);
}

BOOL D_ConnectionLost::OnInitDialog() {
    CDialog::OnInitDialog();
    // Kind 1 reports a dropped IP link, kind 2 a failed COM connection; with another kind the
    // template's own text and title remain.
    if (m_Kind == 1) {
        // With several links the operator is told which one: its address on a line of its own.
        std::string text = "IP connection terminated, please try again.";
        // The link is range-checked before it indexes the address table, and an empty address adds
        // no second line.
        if (m_nCom >= 1 && m_nCom < kLinkSlots && !G_LinkAddressText[m_nCom].empty())
            text += "\n" + G_LinkAddressText[m_nCom];
        m_Text.SetWindowText(text);
        SetWindowText("WARNING");
    } else if (m_Kind == 2) {
        char text[64];
        // Module IDs count from 0 inside and from 1 on screen: m_nID 0 is shown as "ID 1".
        std::snprintf(text, sizeof text, "Can not Connect to COM %d ID %d", m_nCom, m_nID + 1);
        m_Text.SetWindowText(text);
        SetWindowText("WARNING");
    }
    return TRUE;
}
