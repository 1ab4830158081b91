// "Set Module Ouput Position (To Display)": marks, per link and module, the modules whose output goes
// to the display (G_ModuleOutputPosition). Nothing opens this dialog.
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"

class D_SetModuleOutputPosition : public CDialog {
  public:
    static constexpr UINT IDD = 316;
    enum : UINT {
        IDC_LIST = 1143,
        IDC_COM = 1415,
        IDC_ID = 1416,
        IDC_CLEAR = 1421,
        IDC_ADD = 1032,
        IDC_REMOVE = 1422
    };

    explicit D_SetModuleOutputPosition(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    void OnClear();
    void OnAdd() { Mark(1); }
    void OnRemove() { Mark(0); }
    void OnComChange();
    void RefreshList();

    CListCtrl m_List;
    int m_nCom = -1, m_nID = -1; // the positions chosen in the two lists

  private:
    void Mark(int value);
    void FillIDs();
};
