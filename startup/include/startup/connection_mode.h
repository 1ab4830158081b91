// The connection choice at start-up: Communication Modes, Set IP and Select IP.
#pragma once

#include "platform/dialog.h"

// Set by Communication Modes OK.
extern int G_UseFastDetect;  // 1: the serial scan probes COM 1 to 10 in parallel
extern BYTE G_UserCOM;       // 0-based COM index of mode 3
extern BYTE G_SerialOptions; // 0, 1 "Ostrell-4x1v (RS232)", 0x81 "RUV8001"

// The address Set IP shows when "S_Use_IP1" has no text: 192.168.0.100.
constexpr DWORD kDefaultModuleIP = 0xC0A80064;
// The address Set IP shows then: $QUILLON_DEFAULT_MODULE_IP (dotted) when set and valid, else
// kDefaultModuleIP.
DWORD DefaultModuleIP();
// Set IP's second address when the program INI holds none: QUILLON_DEFAULT_MODULE_IP2 when it is a
// dotted address, else 0 (none).
DWORD DefaultSecondModuleIP();

// Select IP's "Refresh" runs the broadcast search that refills G_LinkIP. The subsystem that owns it
// installs it; none installed: nothing happens.
using BroadcastSearchRunner = void (*)();
extern BroadcastSearchRunner G_RunBroadcastSearch;

class D_SetCommMode2 : public CDialog {
  public:
    static constexpr UINT IDD = 270;
    enum : UINT {
        IDC_SERIAL_AUTO = 1293,
        IDC_IP_USER = 1294,
        IDC_SERIAL_USER = 1295,
        IDC_IP_AUTO = 1302,
        IDC_OTHERS = 1472,
        IDC_OSTRELL = 1493,
        IDC_RUV8001 = 1494,
        IDC_FAST = 1628,
        IDC_COM_LIST = 2006,
    };
    explicit D_SetCommMode2(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // While set, each activation of the application restores the dialog; the Update BIOS dialog clears
    // it while an update runs.
    BYTE m_RestoreOnActivate = 0;
    int m_nMode = 0;
    int m_nFast = 1;
    int m_nCom = 0;
    CButton m_Others;
    CComboBox m_ComList;
    CButton m_RUV8001;
    CButton m_Ostrell;
    CButton m_Fast;

  private:
    void OnSerialAuto();
    void OnSerialUser();
    void OnIPUser();
    void OnIPAuto();
    void OnComSelect();
    void OnFast();
    void OnOstrell();
    void OnRUV8001();
    void OnOthers();
    void ApplyFastRule(bool optionSet);
    void DisableSerialChoices();
};

class D_SetIP : public CDialog {
  public:
    static constexpr UINT IDD = 271;
    enum : UINT { IDC_IP1 = 1288, IDC_IP2 = 1278 };
    explicit D_SetIP(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
};

class D_SelectIP : public CDialog {
  public:
    static constexpr UINT IDD = 353;
    enum : UINT { IDC_IP_LIST = 1668, IDC_REFRESH = 1032 };
    explicit D_SelectIP(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

  private:
    void OnRefresh();
    void FillList();
};
