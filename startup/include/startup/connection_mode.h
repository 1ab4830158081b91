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

// Dialogs of other subsystems that these dialogs open: "Others" runs the firmware update in its
// stand-alone mode (parent, mode 1) and Select IP's "Refresh" runs the broadcast search that
// refills G_LinkIP. The subsystems that own them install them; none installed: nothing happens.
using FirmwareUpdateRunner = void (*)(CWnd* parent, int mode);
using BroadcastSearchRunner = void (*)();
extern FirmwareUpdateRunner G_RunFirmwareUpdate;
extern BroadcastSearchRunner G_RunBroadcastSearch;

class D_SetCommMode2 : public CDialog {
  public:
    static constexpr UINT IDD = 270;
    explicit D_SetCommMode2(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

    int m_nMode = 0;
    int m_nFast = 1;
    int m_nCom = 0;
    CButton* m_Others = nullptr;    // 1472
    CComboBox* m_ComList = nullptr; // 2006
    CButton* m_RUV8001 = nullptr;   // 1494
    CButton* m_Ostrell = nullptr;   // 1493
    CButton* m_Fast = nullptr;      // 1628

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
    explicit D_SetIP(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
};

class D_SelectIP : public CDialog {
  public:
    static constexpr UINT IDD = 353;
    explicit D_SelectIP(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

  private:
    void OnRefresh();
    void FillList();
};
