// "Background Color" (dialog 496): the output background colour of a product-mode-3 module, RGB 5-6-5,
// the last word of the keying block; three bars on their 5- and 6-bit scales, shown 0 to 255 with a
// swatch. OK stores it and sends the keying block.
#pragma once

#include <string>

#include "platform/common_controls.h"
#include "platform/controls.h"
#include "platform/dialog.h"

class D_BackgroundColor : public CDialog {
  public:
    static constexpr UINT IDD = 496;
    enum : UINT {
        IDC_PREVIEW = 2253,
        IDC_RED_TEXT = 2246,
        IDC_RED_BAR = 2247,
        IDC_GREEN_TEXT = 2249,
        IDC_GREEN_BAR = 2248,
        IDC_BLUE_TEXT = 2252,
        IDC_BLUE_BAR = 2250,
    };
    static constexpr int kColourWord = 8; // of the keying block's nine words

    explicit D_BackgroundColor(CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    void OnOK() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnPaint();

    // The 0 to 255 text of a 5-bit (red, blue) or 6-bit (green) component, rounded; the swatch's value,
    // cut.
    static int Shown(int value, bool sixBits);
    static int Swatch(int value, bool sixBits);

    WORD m_Red = 0, m_Green = 0, m_Blue = 0;
    std::string m_Text;
    CScrollBar m_RedBar, m_GreenBar, m_BlueBar;
    CRichEditCtrl m_RedText, m_GreenText, m_BlueText;
    CStatic m_Preview;

  private:
    RECT PreviewRect() const;
    int m_nLink, m_nID;
};
