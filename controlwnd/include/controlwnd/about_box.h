// The About box: three texts and the splash logo, 160 pixels wide, on its left half.
#pragma once

#include <memory>

#include "platform/dc.h"
#include "platform/dialog.h"

class D_About : public CDialog {
  public:
    static constexpr UINT IDD = 195;
    enum : UINT { IDC_TEXT1 = 1745, IDC_TEXT2 = 1746, IDC_TEXT3 = 1747 };
    static constexpr int kLogoWidth = 160;
    explicit D_About(CWnd* parent);
    ~D_About() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;

    std::string m_Text1747, m_Text1746, m_Text1745;
    int m_nLogoWidth = kLogoWidth;
    int m_nLogoHeight = 0;
    int m_bLogoLoaded = 0;
    // Where the logo lands in the client area; meaningful while m_bLogoLoaded is 1.
    POINT LogoOrigin() const;
    bool HasPicture() const { return m_pPicture != nullptr; }

  private:
    void OnPaint();
    void OnDestroy();
    std::unique_ptr<CDC> m_pMemDC;
    std::unique_ptr<CBitmap> m_pBitmap;
    std::unique_ptr<CBitmap> m_pPicture; // the loaded logo
};
