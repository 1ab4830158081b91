// "Parameter": the signal offset panel, created modeless in mode 0 with no parent.
#include "engineering/parameter_dialog.h"

#include "adjust/set_offset.h"

const MessageMap* D_Parameter::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_Parameter::OnScreenAlignment>(IDC_SCREEN_ALIGNMENT),
                                }};
    return &map;
}

D_Parameter::D_Parameter(CWnd* parent) : CDialog(IDD, parent) {}

D_Parameter::~D_Parameter() = default;

// The panel in its offset mode, modeless and without parent; a second press raises the one open.
void D_Parameter::OnScreenAlignment() {
    if (!m_pSetOffset || !m_pSetOffset->GetSafeHwnd()) {
        m_pSetOffset = std::make_unique<D_SetOffset>(nullptr, 0);
        m_pSetOffset->Create(D_SetOffset::IDD, nullptr);
    }
    m_pSetOffset->ShowWindow(SW_SHOW);
    m_pSetOffset->BringWindowToTop();
}
