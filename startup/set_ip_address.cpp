// The Set IP Address dialog, editor mode.
#include "startup/set_ip_address.h"

D_SetIPAddress::D_SetIPAddress(CWnd* parent, int mode) : CDialog(IDD, parent), m_nMode(mode) {}

INT_PTR D_SetIPAddress::DoModal() {
    return m_nMode == 1 ? CDialog::DoModal() : -1;
}

BOOL D_SetIPAddress::OnInitDialog() {
    CDialog::OnInitDialog();
    const BYTE* a = m_Address;
    Control<CIPAddressCtrl>(1471)->SetAddress(a[0], a[1], a[2], a[3]);
    Control<CIPAddressCtrl>(1472)->SetAddress(a[4], a[5], a[6], a[7]);
    SetWindowText("New");
    if (m_bGatewayEnabled) {
        Control<CIPAddressCtrl>(1473)->SetAddress(a[8], a[9], a[10], a[11]);
    } else {
        EnableDlgItem(1473, FALSE);
        EnableDlgItem(1938, FALSE);
    }
    return TRUE;
}

void D_SetIPAddress::OnOK() {
    for (int i = 0; i < 3; ++i) {
        BYTE* f = m_Address + 4 * i;
        Control<CIPAddressCtrl>(1471 + i)->GetAddress(f[0], f[1], f[2], f[3]);
    }
    CDialog::OnOK();
}
