// "Parameter": Screen Alignment opens the signal offset panel, modeless. Nothing opens this dialog.
#pragma once

#include "platform/dialog.h"

class D_SetOffset;

class D_Parameter : public CDialog {
  public:
    static constexpr UINT IDD = 356;
    enum : UINT { IDC_SCREEN_ALIGNMENT = 1032 };

    explicit D_Parameter(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    const MessageMap* GetMessageMap() const override;
    void OnScreenAlignment();

    D_SetOffset* m_pSetOffset = nullptr; // the panel it opened
};
