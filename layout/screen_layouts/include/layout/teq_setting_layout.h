// "Setting Layout" (dialog 374): the meter windows of the current TEQ output in one row, in the
// quarter of the output height the user picks.
#pragma once

#include "platform/dialog.h"

class D_TEQSettingLayout : public CDialog {
  public:
    explicit D_TEQSettingLayout(CWnd* parent);
    ~D_TEQSettingLayout() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    BYTE m_Row = 0; // 0 top quarter .. 3 bottom quarter
    CButton m_Row0;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
};
