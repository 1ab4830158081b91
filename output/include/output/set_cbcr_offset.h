// "set Cb Cr Offset" (dialog 336): the factory offsets of the colour-difference path of window 0 or 2
// of a family 8, 9 or 11 module, each item sent at once; OK has the module store them in flash.
#pragma once

#include "platform/common_controls.h"
#include "platform/controls.h"
#include "platform/dialog.h"

class D_SetCbCrOffset : public CDialog {
  public:
    static constexpr UINT IDD = 336;
    enum : UINT { IDC_IMAGE1 = 1019, IDC_IMAGE3 = 1021 };
    static constexpr int kItems = 6, kFirstItem = 9, kStart = 100;
    // Per item (9 Cb offset .. 14 R offset): its scroll bar and value text.
    static constexpr UINT kBars[kItems] = {1461, 1462, 1463, 1464, 1465, 1466};
    static constexpr UINT kTexts[kItems] = {1458, 1459, 1460, 1467, 1468, 1469};

    explicit D_SetCbCrOffset(CWnd* parent = nullptr);

    const MessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnImage1();
    void OnImage3();

    int m_Window = 0;
    int m_Value[kItems] = {};
    std::string m_Text;
    CButton m_Image3, m_Image1;
    CScrollBar m_Bar[kItems];
    CRichEditCtrl m_ValueText[kItems];
};
