// "Fader Control" (dialog 192): the fading speed and fade level of the current module, and, in the
// full-screen layout, which image of each slave pair is on top. Every change goes out at once; OK and
// Cancel settle the stacking, Cancel also puts the opening speed back.
#pragma once

#include "platform/common_controls.h"
#include "platform/controls.h"
#include "platform/dialog.h"

struct tmodule;

class D_FaderControl : public CDialog {
  public:
    static constexpr UINT IDD = 192;
    enum : UINT {
        IDC_IMAGE1 = 1019, // to 1022: the top image radios
        IDC_LEVEL_TEXT = 1313,
        IDC_LEVEL_BAR = 1314,
        IDC_SPEED_TEXT = 1145,
        IDC_SPEED = 1144,
    };
    static constexpr int kNoTopImage = 5, kMaxLevel = 32;

    explicit D_FaderControl(CWnd* parent = nullptr);

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    const MessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);

    CScrollBar m_LevelBar;
    CRichEditCtrl m_LevelText, m_SpeedText;
    CSliderCtrl m_Speed;
    std::string m_Text;
    int m_Level = 0;        // the level last applied
    int m_OpeningSpeed = 0; // the speed Cancel puts back

  private:
    tmodule& Module() const;
    void OnImage(int image);
    void ShowLevel(int level);
    // The top image's window raised on the canvas and on the device, and its level in the record.
    void SettleStacking();
    int m_nLink = 0, m_nID = 0;
};
