// "Custom Resolution": the ten manual video modes ("KV-ZOL8000-MANUAL-VMODE.inf") of the current
// module listed, one edited at a time, or all cleared on every ZOL-8000 of the current group.
#pragma once

#include "moduledb/preset/preset_work_areas.h"
#include "platform/dialog.h"

class D_CustomResolution : public CDialog {
  public:
    static constexpr UINT IDD = 452;
    enum : UINT { IDC_LIST = 2168, IDC_EDIT = 2170, IDC_CLEAR = 2195 };

    explicit D_CustomResolution(CWnd* parent);

    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;
    void OnEdit();
    void OnClear();

    BYTE m_Image[kManualVModeSize] = {}; // the image being edited (big-endian)
    BYTE m_bChanged = 0, m_bCurrentAffected = 0, m_bEdited = 0, m_bTested = 0;
    int m_nSavedMode = 0; // the current module's output-mode list index before editing

  private:
    void FillList();
};
