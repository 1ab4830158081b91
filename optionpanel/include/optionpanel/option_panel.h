// The Option panel: the modeless dialog beside the control window that selects the link, module,
// sub-ID and group.
#pragma once

#include "platform/dialog.h"

class D_Option : public CDialog {
  public:
    static constexpr UINT IDD = 132;
    static constexpr int kGroupCombo = 1019;
    D_Option() : CDialog(IDD, nullptr) {}

    // Created from its template without a parent.
    BOOL Create() { return CDialog::Create(IDD, nullptr); }
    CComboBox* GroupCombo() const { return Control<CComboBox>(kGroupCombo); }

    void DisablePanel();
    void RefreshPanel();
    void SelectModule(int id);
    void SelectModuleID(int idPlusOne);
    void SelectSubID(int sid, int flag);
    void RebuildGroupMenu();
    void ShowChainWindows(int id);

    BYTE m_bLoadingPreset = 0; // 1 while a preset is being loaded
};
