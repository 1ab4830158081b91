// "Setting Window Size Ratio": the input aspect W : H (1 to 99 each) of one image; Apply and OK fit the
// image's window to it inside the output and send it, Cancel puts aspect and window back.
#pragma once

#include "platform/dialog.h"

class W_ImageWnd;

class D_WindowSizeRatio : public CDialog {
  public:
    static constexpr UINT IDD = 145;
    enum : UINT { IDC_W = 1004, IDC_H = 1005, IDC_APPLY = 1050 };

    explicit D_WindowSizeRatio(W_ImageWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;

    void OnApply();
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);

    int m_W = 0, m_H = 0;

  private:
    // Reads both boxes whole; outside 1 to 99 the warning, and false.
    bool ReadRatio(int& w, int& h);
    bool Apply();

    W_ImageWnd* const m_pImageWnd;
    int m_SavedX = 0, m_SavedY = 0;
    double m_SavedRates[4] = {};
};
