// "Set Safe Area" (dialog 312): the simple safe-area overlay of one image: the L1 and L2 frames, each
// a ratio of the picture with its own switch, and the 4:3 markers. Every change is sent at once; Cancel
// sends the values of the opening again.
#pragma once

#include <string>

#include "platform/common_controls.h"
#include "platform/controls.h"
#include "platform/dialog.h"

struct timage;

class D_SetSafeArea : public CDialog {
  public:
    static constexpr UINT IDD = 312;
    enum : UINT {
        IDC_L1_ENABLE = 1384,
        IDC_L2_ENABLE = 1385,
        IDC_L1_LABEL = 2012,
        IDC_L1_BAR = 1380,
        IDC_L1_TEXT = 1378,
        IDC_L2_BAR = 1381,
        IDC_L2_TEXT = 1379,
        IDC_SHOW = 1382,
        IDC_HIDE = 1383,
        IDC_SIZE_RATIO = 2011,
        IDC_LIST1 = 2007,
        IDC_LIST2 = 2008,
        IDC_UPDATE = 1349,
    };

    D_SetSafeArea(CWnd* parent, int link, int id, int image);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnCancel() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnL1Enable();
    void OnL2Enable();
    void SendSafeArea();

    int m_nLink, m_nID, m_nImage;
    int m_nL1 = 0, m_nL2 = 0;
    BYTE m_SavedL1 = 0, m_SavedL2 = 0, m_SavedL1On = 0, m_SavedL2On = 0;
    int m_SavedShow43 = 0;
    std::string m_strValue;

    CComboBox m_List2, m_List1;
    CButton m_L2Enable, m_L1Enable, m_Show;
    CScrollBar m_L2Bar, m_L1Bar;
    CRichEditCtrl m_L2Text, m_L1Text;

  private:
    void OnEnable(bool first);
    timage& Image() const;
};
