// Three dialogs of Settings > Module Parameter that set module-wide input options of the current
// module: "Pattern" (the test pattern), "Flip Image" (the computer inputs' flips) and "Line Lock".
// Each reads the record when it opens; OK writes the record and sends; Cancel changes nothing.
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"

class D_Pattern : public CDialog {
  public:
    static constexpr UINT IDD = 494;
    enum : UINT { IDC_ENABLE = 1785, IDC_COLOR_BAR = 1931, IDC_CROSS_HATCH = 1932 };

    explicit D_Pattern(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  private:
    void EnableRadios();
};

class D_FlipImage : public CDialog {
  public:
    static constexpr UINT IDD = 497;
    enum : UINT { IDC_FIRST_HORIZONTAL = 2254, IDC_FIRST_VERTICAL = 2258 };

    explicit D_FlipImage(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

  private:
    int Computers() const; // 2 on sub-type 0, else 4
};

class D_LineLock : public CDialog {
  public:
    static constexpr UINT IDD = 424;
    enum : UINT { IDC_FIRST_PROCESS = 1333 };
    static constexpr int kNarrower = 160, kOKLeft = 60, kCancelLeft = 100;

    explicit D_LineLock(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CButton m_Process[4];
};
