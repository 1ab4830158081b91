// "Preset Time": the eight preset index times of a module (hours, minutes, seconds each), sent to the
// module on OK.
#pragma once

#include <string>

#include "platform/dialog.h"

class D_PresetTime : public CDialog {
  public:
    static constexpr UINT IDD = 368;
    static constexpr int kFirstEdit = 1812; // row r: hours 1812 + 3r, minutes 1813 + 3r, seconds 1814 + 3r
    static constexpr int kEdits = 24;

    // `unused` is 0 from the menu command.
    D_PresetTime(CWnd* parent, int link, int moduleId, int unused);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void DoDataExchange(CDataExchange* pDX) override;

    int m_nLink, m_nID, m_nUnused;
    std::string m_strTime[kEdits]; // bound to the edits, two characters at most

  private:
    // Puts an edit's value back inside its column's range.
    void KeepInRange(int id);
};
