// The two "Aspect Auto Detect" dialogs. Both only edit values; the image window's handler stores
// and sends them after OK.
#pragma once

#include "platform/dialog.h"

// One image's detection on or off, with the aspect SD-SDI and composite sources get (HD-SDI sources
// always 16 : 9); writes the module record on OK when anything was touched (`m_Changed`).
class D_AspectAutoDetect : public CDialog {
  public:
    static constexpr UINT IDD = 367;
    enum : UINT {
        IDC_ENABLE = 1785,
        IDC_HD_TEXT = 1930,
        IDC_SD_4_3 = 1931,
        IDC_SD_16_9 = 1932,
        IDC_HD = 1934
    };

    D_AspectAutoDetect(CWnd* parent, int link, int moduleID, int output, int unused, int image);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    const MessageMap* GetMessageMap() const override;

    void OnEnable();

    const int m_Link, m_ModuleID, m_Output, m_Image;
    DWORD m_BIOSDate = 0;
    int m_Changed = 0;

  private:
    void CheckStoredAspect();
};

// Product mode 3: the module's detection on or off, its aspect mode (0 "Custom", 1 "4 : 3", 2 "16 : 9",
// 3 "Auto Detect") and the custom ratio W : H, 1 to 20 each; the opener fills the four members and
// reads them back after OK.
class D_BrennicAspectAutoDetect : public CDialog {
  public:
    static constexpr UINT IDD = 486;
    enum : UINT { IDC_ENABLE = 1785, IDC_MODE = 2211, IDC_W = 2175, IDC_H = 2176 };
    static constexpr int kMaxRatio = 20, kMaxQuotient = 6;

    explicit D_BrennicAspectAutoDetect(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

    void OnEnable();
    void OnModeChange();
    void OnRatioChange();

    BYTE m_RatioW = 1, m_RatioH = 1, m_Enable = 0, m_Mode = 0;

  private:
    void EnableRatio();
    void ShowRatio();
};
