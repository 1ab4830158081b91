// The start-up splash: the picture of "BMPLOGO.bmp", centred on the first monitor.
#pragma once

#include <memory>

#include "platform/dc.h"
#include "platform/dialog.h"

// The displayed size of a splash bitmap of the given size: tall pictures are shown 400 wide, very
// wide ones 300 high, others as they are.
SIZE SplashDisplaySize(int width, int height);

class D_Splash : public CDialog {
  public:
    static constexpr UINT IDD = 326;
    explicit D_Splash(CWnd* parent = nullptr);
    ~D_Splash() override;

    BOOL Create() { return CDialog::Create(IDD, nullptr); }
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

    std::unique_ptr<CBitmap> m_pPicture;
    std::unique_ptr<CDC> m_pMemDC;
    std::unique_ptr<CBitmap> m_pBitmap;
    int m_nWidth = 0;
    int m_nHeight = 0;

  private:
    void OnPaint();
    void OnDestroy();
};
