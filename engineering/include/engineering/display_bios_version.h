// The "Display BIOS Version" dialog: every found module's site and version text, and the HYD boards
// of the connected ZOL-8000.
#pragma once

#include "platform/dialog.h"

class D_DisplayBIOSVersion : public CDialog {
  public:
    static constexpr UINT IDD = 185;
    explicit D_DisplayBIOSVersion(CWnd* parent);

    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

    CListCtrl* m_List = nullptr; // 1124
    int m_bInitialized = 0;

  private:
    void OnSize(UINT type, int cx, int cy);
    void OnExport();
    void AddHYDRows(int& row);
    void Place(int cx, int cy);
};
