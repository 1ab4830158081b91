// "Y Delay" (dialog 342): the luminance delay (0-255) of the current module per format group of the
// signals its images receive (NTSC/SDI, PAL/SDI, HD), sent at every change; Cancel puts back and
// re-sends the values of the opening.
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"

struct tmodule;

class D_YDelay : public CDialog {
  public:
    static constexpr UINT IDD = 342;
    enum : UINT {
        IDC_SIGNALS = 1162,
        IDC_GROUP = 1557,
        IDC_VALUE = 1555,
        IDC_BAR = 1554,
        IDC_DEFAULT = 1556,
        IDC_DEFAULT_ALL = 1558,
    };
    static constexpr int kGroups = 3, kDefaultDelay = 5, kNotListed = 99;

    explicit D_YDelay(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    void OnCancel() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnSelchangeGroup();
    void OnDefault();
    void OnDefaultAll();

    std::string m_Text;
    int m_Remembered = 0;
    BYTE m_Backup[20] = {};
    BYTE m_Listed[20] = {}; // the groups in the combo box, in list order; kNotListed after them
    BYTE m_ListedCount = 0;
    BYTE m_Selected = 0;
    bool m_DefaultAllSent = false; // every group went to the module since the opening

    CButton m_Cancel, m_Default;
    CComboBox m_Group;
    CStatic m_Signals;
    CRichEditCtrl m_Value;
    CScrollBar m_Bar;

  private:
    tmodule& Module() const;
    int SelectedGroup() const { return m_Listed[m_Selected]; }
    void Send(int group, int value);
    void Show(int value);
    int m_nLink = 0, m_nID = 0;
};
