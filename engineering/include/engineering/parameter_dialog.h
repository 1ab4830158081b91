// "Parameter": Screen Alignment opens the signal offset panel, modeless. Nothing opens this dialog.
#pragma once

#include <memory>

#include "platform/dialog.h"

class D_SetOffset;

class D_Parameter : public CDialog {
  public:
    static constexpr UINT IDD = 356;
    enum : UINT { IDC_SCREEN_ALIGNMENT = 1032 };

    explicit D_Parameter(CWnd* parent = nullptr);
    ~D_Parameter() override;
    const MessageMap* GetMessageMap() const override;
    void OnScreenAlignment();

    std::unique_ptr<D_SetOffset> m_pSetOffset; // the panel it opened
};
