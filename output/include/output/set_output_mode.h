// "Set Output Mode" (dialog 188): the output resolution and refresh rate of the current output, chosen
// from the mode lists of the module's class; OK checks that the current group supports the mode and
// stores it in the records for the opener to apply. On Ostrell modules the active-video start of the
// opening mode is trimmed live on two scroll bars; Cancel puts it back.
#pragma once

#include <functional>
#include <vector>

#include "output/output_mode_lists.h"
#include "platform/common_controls.h"
#include "platform/controls.h"
#include "platform/dialog.h"

struct tmodule;

class D_SetOutputMode : public CDialog {
  public:
    static constexpr UINT IDD = 188;
    enum : UINT {
        IDC_RATE50 = 1640,
        IDC_RATE5994 = 1644,
        IDC_MODE = 1637,
        IDC_X_TEXT = 1050,
        IDC_Y_TEXT = 1051,
        IDC_X_BAR = 1048,
        IDC_Y_BAR = 1049,
        IDC_DEFAULT = 1484,
        IDC_ALL_DEFAULT = 1485,
    };
    static constexpr int kActiveStartPairs = 60; // per bank of B_CustomOutputModes

    explicit D_SetOutputMode(CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnOK() override;
    void OnCancel() override;
    void OnSelchangeMode();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnDefault();
    void OnAllDefault();

    int m_Mode = 0;
    // m_Mode is a mode a list knows or the operator picked: OK writes only such a mode.
    bool m_ModeChosen = false;
    int m_OrigMode = 0;
    int m_OpenMode = 0;
    int m_Refresh = 0;
    int m_ListClass = 0;
    BYTE m_AltBank = 0;
    BYTE m_OffsetChanged = 0;
    BYTE m_SavedActiveStart[15][240] = {};
    // The mode index of each combo entry, in combo order.
    std::vector<int> m_EntryModes;

    CButton m_AllDefault, m_Default, m_Rate;
    CRichEditCtrl m_YText, m_XText;
    CScrollBar m_XBar, m_YBar;
    CComboBox m_ModeList;

  private:
    void OnRateChanged(UINT id);
    void Fill(int listClass, int rate, bool refill);
    bool LookUp(int listClass, int rate, int mode);
    void RefreshActiveStart();
    void EnableOffsets(BOOL enable, BOOL allDefault);
    void ShowOffsets(int x, int y);
    void ResetOffsets(bool wholeTable);
    int ListClassOfModule() const;
    bool GroupLacks75Hz() const;
    OutputModeFacts Facts(bool refill) const;
    // The pair of B_CustomOutputModes for a mode in the bank of the dialog; null when the mode's device
    // code has none.
    signed char* ActiveStartPair(tmodule& m, int mode) const;
    // Each member of the current group on the dialog's link that is type 18 and passes the member gate.
    void ForEachGatedMember(const std::function<void(int id, tmodule& member)>& visit) const;
    bool RefusedByTeqLabels() const;
    bool RefusedByGroup() const;
    bool RefusedByBIOSDate();
    void WriteMode();
    void LogNewMode() const;
    int ListClass() const { return m_OldBoard ? kListOldBoards : m_ListClass; }
    int Sid() const;
    tmodule& Module() const;
    DWORD Firmware() const;

    int m_nLink, m_nID;
    bool m_OldBoard = false;
    bool m_OffsetsOffered = false; // the offsets were enabled at opening (their tables saved)
};

// The Ostrell gates of the active-start offsets: the dialog's own (the current module) and a group
// member's.
bool OstrellOffsetGate(int type, int subType, DWORD fw);
bool OstrellMemberGate(int type, int subType, DWORD fw);
