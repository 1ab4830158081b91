// Communication Modes: how the modules are reached, kept in the program INI.
#include "startup/connection_mode.h"

#include <arpa/inet.h>

#include <cstdlib>

#include "firmware/update_bios.h"
#include "moduledb/tables/globals.h"
#include "platform/ddx.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "startup/startup_trace.h"

// Lets the user choose how modules are reached and at which addresses, and keeps the choices in
// the AllDVI section of the INI. D_SetCommMode2 holds the mode, port and Fast preference in
// members until OnOK stores them and publishes the globals, while G_SerialOptions changes with
// each click on an option box. D_SetIP and D_SelectIP both fill G_LinkIP, which the rest of the
// program reads by link number. An address is a DWORD with its first part in the top byte, and 0
// means no address.
int G_UseFastDetect = 0;
BYTE G_UserCOM = 0;
BYTE G_SerialOptions = 0;
BroadcastSearchRunner G_RunBroadcastSearch = nullptr;

namespace {

const char* kSection = "AllDVI";

// A key's text as an integer, or the default when the key is absent or empty.
int ReadInt(const char* key, int def) {
    const std::string text = GetProfileText(G_InitialDataIni, kSection, key);
    // Only missing or empty text gives the default; text that does not start with a number reads
    // as 0.
    return text.empty() ? def : std::atoi(text.c_str());
}

void WriteInt(const char* key, int value) {
    WritePrivateProfileString(kSection, key, std::to_string(value).c_str(), G_InitialDataIni.c_str());
}

} // namespace

namespace {

// The dotted address in the environment variable, 0 when it holds none.
DWORD AddressFromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    in_addr a{};
    return text && inet_pton(AF_INET, text, &a) == 1 ? ntohl(a.s_addr) : 0;
}

} // namespace

DWORD DefaultModuleIP() {
    const DWORD ip = AddressFromEnvironment("QUILLON_DEFAULT_MODULE_IP");
    return ip ? ip : kDefaultModuleIP;
}

// Unlike the first address this one has no built-in fallback: 0 means there is no second board.
DWORD DefaultSecondModuleIP() {
    return AddressFromEnvironment("QUILLON_DEFAULT_MODULE_IP2");
}

D_SetCommMode2::D_SetCommMode2(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_SetCommMode2::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_SetCommMode2::OnSerialAuto>(IDC_SERIAL_AUTO),
                                    OnCommand<&D_SetCommMode2::OnSerialUser>(IDC_SERIAL_USER),
                                    OnCommand<&D_SetCommMode2::OnIPUser>(IDC_IP_USER),
                                    OnCommand<&D_SetCommMode2::OnIPAuto>(IDC_IP_AUTO),
                                    OnCommand<&D_SetCommMode2::OnComSelect>(IDC_COM_LIST, CBN_SELCHANGE),
                                    OnCommand<&D_SetCommMode2::OnFast>(IDC_FAST),
                                    OnCommand<&D_SetCommMode2::OnOstrell>(IDC_OSTRELL),
                                    OnCommand<&D_SetCommMode2::OnRUV8001>(IDC_RUV8001),
                                    OnCommand<&D_SetCommMode2::OnOthers>(IDC_OTHERS),
                                }};
    return &map;
}

void D_SetCommMode2::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OTHERS, m_Others);
    DDX_Control(pDX, IDC_COM_LIST, m_ComList);
    DDX_Control(pDX, IDC_RUV8001, m_RUV8001);
    DDX_Control(pDX, IDC_OSTRELL, m_Ostrell);
    DDX_Control(pDX, IDC_FAST, m_Fast);
}

void D_SetCommMode2::DisableSerialChoices() {
    m_ComList.EnableWindow(FALSE);
    m_Ostrell.EnableWindow(FALSE);
    m_RUV8001.EnableWindow(FALSE);
    m_Fast.EnableWindow(FALSE);
}

BOOL D_SetCommMode2::OnInitDialog() {
    // The base call comes first because it runs DoDataExchange, which binds the control members
    // used below.
    CDialog::OnInitDialog();
    m_RestoreOnActivate = 0;

    m_nMode = ReadInt("S_Use_nCommMode", 0);
    m_nFast = ReadInt("S_Use_Fast", 1);
    G_SerialOptions = static_cast<BYTE>(ReadInt("S_Use_Ostrell", 0));
    m_nCom = ReadInt("S_Use_nCOM", 0);

    // m_nCom is the position in this list, counted from 0, and not the number shown: the first
    // entry, "1", is position 0.
    for (int i = 1; i <= 10; ++i)
        m_ComList.AddString(std::to_string(i));
    m_ComList.SetCurSel(m_nCom);

    bool known = true;
    switch (m_nMode) {
    case 0:
        CheckDlgButton(IDC_SERIAL_AUTO, BST_CHECKED);
        m_ComList.EnableWindow(FALSE);
        break;
    case 1:
        CheckDlgButton(IDC_IP_USER, BST_CHECKED);
        DisableSerialChoices();
        break;
    case 2:
        CheckDlgButton(IDC_IP_AUTO, BST_CHECKED);
        DisableSerialChoices();
        break;
    case 3:
        CheckDlgButton(IDC_SERIAL_USER, BST_CHECKED);
        m_Fast.EnableWindow(FALSE);
        break;
    default:
        known = false;
        break;
    }
    // A stored mode outside 0 to 3 leaves every mode button unchecked, and the Fast and option
    // boxes are then not set from the INI either.
    if (known) {
        if (m_nFast == 1)
            m_Fast.SetCheck(BST_CHECKED);
        else
            m_nFast = 0;
        if (G_SerialOptions & 0x01) {
            m_RUV8001.SetCheck(BST_UNCHECKED);
            m_Ostrell.SetCheck(BST_CHECKED);
            m_Fast.SetCheck(BST_UNCHECKED);
            m_Fast.EnableWindow(FALSE);
        }
        // This test must follow the one for 0x01. RUV8001 is stored as 0x81, which has both bits,
        // so the block above first checks Ostrell and this one then moves the check to RUV8001. A
        // plain 0x01 stops at Ostrell.
        if (G_SerialOptions & 0x80) {
            m_RUV8001.SetCheck(BST_CHECKED);
            m_Ostrell.SetCheck(BST_UNCHECKED);
            m_Fast.SetCheck(BST_UNCHECKED);
            m_Fast.EnableWindow(FALSE);
        }
    }
    BringWindowToTop();
    return TRUE;
}

LRESULT D_SetCommMode2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATEAPP && m_RestoreOnActivate) {
        StartupTrace("D_SetCommMode2::WM_ACTIVATEAPP ...");
        ShowWindow(SW_RESTORE);
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// Fast follows the serial options: off and disabled while one is set (or in mode 3), else the
// preference and enabled.
void D_SetCommMode2::ApplyFastRule(bool optionSet) {
    // m_nFast is left alone here, so the preference outlives the option: with m_nFast at 1,
    // ticking an option clears the box, and unticking it in mode 0 checks it again. SetCheck sends
    // no click, so OnFast does not run.
    if (optionSet || m_nMode == 3) {
        m_Fast.SetCheck(BST_UNCHECKED);
        m_Fast.EnableWindow(FALSE);
    } else {
        if (m_nFast == 1) m_Fast.SetCheck(BST_CHECKED);
        m_Fast.EnableWindow(TRUE);
    }
}

void D_SetCommMode2::OnSerialAuto() {
    m_nMode = 0;
    m_ComList.EnableWindow(FALSE);
    m_Ostrell.EnableWindow(TRUE);
    m_RUV8001.EnableWindow(TRUE);
    // Bit 0x01 covers both options, since Ostrell is stored as 0x01 and RUV8001 as 0x81.
    if (G_SerialOptions & 0x01) {
        m_Fast.SetCheck(BST_UNCHECKED);
        m_Fast.EnableWindow(FALSE);
    } else {
        if (m_nFast == 1) m_Fast.SetCheck(BST_CHECKED);
        m_Fast.EnableWindow(TRUE);
    }
}

void D_SetCommMode2::OnSerialUser() {
    m_nMode = 3;
    m_Fast.SetCheck(BST_UNCHECKED);
    m_Fast.EnableWindow(FALSE);
    m_ComList.EnableWindow(TRUE);
    m_Ostrell.EnableWindow(TRUE);
    m_RUV8001.EnableWindow(TRUE);
    m_ComList.SetCurSel(m_nCom);
}

void D_SetCommMode2::OnIPUser() {
    m_nMode = 1;
    DisableSerialChoices();
}

void D_SetCommMode2::OnIPAuto() {
    m_nMode = 2;
    DisableSerialChoices();
}

void D_SetCommMode2::OnComSelect() {
    m_nCom = m_ComList.GetCurSel();
}

void D_SetCommMode2::OnFast() {
    m_nFast = m_Fast.GetCheck();
}

void D_SetCommMode2::OnOstrell() {
    // The two option boxes exclude each other, so each handler clears the other box before it
    // stores its own value. Both may be off, which stores 0.
    m_RUV8001.SetCheck(BST_UNCHECKED);
    const bool on = m_Ostrell.GetCheck() == BST_CHECKED;
    G_SerialOptions = on ? 1 : 0;
    ApplyFastRule(on);
}

void D_SetCommMode2::OnRUV8001() {
    m_Ostrell.SetCheck(BST_UNCHECKED);
    const bool on = m_RUV8001.GetCheck() == BST_CHECKED;
    G_SerialOptions = on ? 0x81 : 0;
    ApplyFastRule((G_SerialOptions & 0x80) != 0);
}

void D_SetCommMode2::OnOthers() {
    D_UpdataBIOS dialog(this, 1);
    dialog.DoModal();
    StartupTrace("D_UpdataBIOS.DoModal() OK....");
}

void D_SetCommMode2::OnOK() {
    WriteInt("S_Use_nCommMode", m_nMode);
    WriteInt("S_Use_Fast", m_nFast);
    WriteInt("S_Use_Ostrell", G_SerialOptions);
    WriteInt("S_Use_nCOM", m_nCom);
    G_CommMode = m_nMode;
    // Fast detection is forced off for a port chosen by the user, yet the preference itself was
    // saved above and returns with another mode. G_UserCOM changes only in mode 3.
    if (m_nMode == 3) {
        G_UseFastDetect = 0;
        G_UserCOM = static_cast<BYTE>(m_nCom);
    } else {
        G_UseFastDetect = m_nFast;
    }
    CDialog::OnOK();
}

// ---- Set IP

D_SetIP::D_SetIP(CWnd* parent) : CDialog(IDD, parent) {}

BOOL D_SetIP::OnInitDialog() {
    CDialog::OnInitDialog();
    const std::string ip1 = GetProfileText(G_InitialDataIni, kSection, "S_Use_IP1");
    Control<CIPAddressCtrl>(IDC_IP1)->SetAddress(ip1.empty() ? DefaultModuleIP()
                                                             : static_cast<DWORD>(std::atoi(ip1.c_str())));
    const std::string ip2 = GetProfileText(G_InitialDataIni, kSection, "S_Use_IP2");
    // The environment's address is used only while the key is empty. A saved "0" is a real answer,
    // no second board, and leaves the field blank.
    if (const DWORD second =
            ip2.empty() ? DefaultSecondModuleIP() : static_cast<DWORD>(std::atoi(ip2.c_str())))
        Control<CIPAddressCtrl>(IDC_IP2)->SetAddress(second);
    // The template greys IP 2, yet it is the only place the second board's address is entered.
    GetDlgItem(IDC_IP2)->EnableWindow(TRUE);
    BringWindowToTop();
    return TRUE;
}

void D_SetIP::OnOK() {
    DWORD ip1 = 0, ip2 = 0;
    // Blank parts would be taken as 0: IP 1 must be whole.
    if (Control<CIPAddressCtrl>(IDC_IP1)->GetAddress(ip1) != 4) {
        MessageBox(nullptr, "IP address error!! Check again!!", G_ProgramName, MB_ICONEXCLAMATION);
        GetDlgItem(IDC_IP1)->SetFocus();
        // Returning without the base OnOK keeps the dialog open, with nothing saved.
        return;
    }
    if (Control<CIPAddressCtrl>(IDC_IP2)->IsBlank())
        ip2 = 0;
    else
        Control<CIPAddressCtrl>(IDC_IP2)->GetAddress(ip2);
    // One board is one link: IP 2 naming the board of IP 1 is no second board.
    if (ip2 == ip1) ip2 = 0;
    WriteInt("S_Use_IP1", static_cast<int>(ip1));
    G_LinkIP[1] = ip1;
    WriteInt("S_Use_IP2", static_cast<int>(ip2));
    G_LinkIP[2] = ip2;
    CDialog::OnOK();
}

// ---- Select IP

D_SelectIP::D_SelectIP(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_SelectIP::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(), {OnCommand<&D_SelectIP::OnRefresh>(IDC_REFRESH)}};
    return &map;
}

// The first address opens selected: the row shown highlighted is the one OK takes.
void D_SelectIP::FillList() {
    if (G_CommMode != 1 && G_CommMode != 2) return;
    auto* list = Control<CListBox>(IDC_IP_LIST);
    for (int i = 1; i <= 10; ++i) {
        const DWORD a = G_LinkIP[i];
        // Empty slots get no row, so a row's position can be lower than its slot number suggests;
        // OnOK has to count the same way.
        if (!a) continue;
        list->AddString(std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
                        std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF));
    }
    if (list->GetCount() > 0) list->SetCurSel(0);
}

BOOL D_SelectIP::OnInitDialog() {
    CDialog::OnInitDialog();
    FillList();
    return TRUE;
}

void D_SelectIP::OnRefresh() {
    const CWaitCursor wait;
    // FillList only appends, so the old rows must go first. It runs after the search to show
    // G_LinkIP as it then stands; without a search runner the same table is simply listed again.
    Control<CListBox>(IDC_IP_LIST)->ResetContent();
    if (G_RunBroadcastSearch) G_RunBroadcastSearch();
    FillList();
}

void D_SelectIP::OnOK() {
    const int s = Control<CListBox>(IDC_IP_LIST)->GetCurSel();
    // List position n stands for G_LinkIP[n + 1]: the list holds the non-zero entries in order.
    DWORD chosen = 0;
    if (s >= 0) {
        int position = -1;
        // Repeats the walk of FillList to turn a row back into a slot. With slots 1 and 3 filled
        // and row 1 selected, slot 1 is position 0, slot 2 is zero and does not advance the count,
        // and slot 3 is position 1, the match.
        for (int i = 1; i <= 10; ++i)
            if (G_LinkIP[i] && ++position == s) {
                chosen = G_LinkIP[i];
                break;
            }
    }
    // The chosen address becomes the one link, in slot 1, which is why it was copied out before
    // the table is overwritten. With no row selected all slots end up 0, and the INI keeps its
    // previous address.
    G_LinkIP[1] = chosen;
    for (int i = 2; i <= 14; ++i)
        G_LinkIP[i] = 0;
    if (G_LinkIP[1]) WriteInt("S_Use_IP1", static_cast<int>(G_LinkIP[1]));
    CDialog::OnOK();
}
