// "NTP  Properties" (dialog 419) as the Setting Clock dialog runs it: modal over its parent, reading
// and writing the parent's NTP gateway, server and update interval, reading its group flag and source;
// on OK the values are also written into "Module.sys" of the NTP-capable modules whose clock source
// is NTP.
#pragma once

#include "platform/dialog.h"
#include "platform/win_gui_types.h"

class NTPPropertiesParent {
  public:
    virtual ~NTPPropertiesParent() = default;
    virtual CWnd* NTPParentWindow() = 0;
    virtual BYTE* NTPGateway() = 0;  // 4 bytes, first octet first
    virtual BYTE* NTPServer() = 0;   // 4 bytes
    virtual WORD& NTPInterval() = 0; // minutes
    virtual int NTPGroupFlag() const = 0;
    virtual int NTPSource() const = 0;
};

class D_NTPProperties : public CDialog {
  public:
    static constexpr UINT IDD = 419;
    enum : UINT {
        IDC_SERVER = 1471,
        IDC_GATEWAY = 1472,
        IDC_SERVER_TEXT = 1496,
        IDC_GATEWAY_TEXT = 1937,
        IDC_DAY = 1989,
        IDC_HOUR = 1990,
        IDC_MINUTE = 1991,
    };

    explicit D_NTPProperties(NTPPropertiesParent& parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

    void OnIntervalChange();

    DWORD m_ServerAddress = 0, m_GatewayAddress = 0;

  private:
    void FillMinutes(bool fromOne, int select);
    // Writes the parent's values into the module's "Module.sys", its record left as it was.
    void Upload(int link, int id, int sid);

    NTPPropertiesParent& m_Parent;
};

// Runs the dialog modally on `parent` and returns IDOK or IDCANCEL.
INT_PTR RunNTPProperties(NTPPropertiesParent& parent);
