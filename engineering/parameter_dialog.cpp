// "Parameter": the signal offset panel, created modeless in mode 0 with no parent.
#include "engineering/parameter_dialog.h"

#include "controlwnd/contract_calls.h"

const MessageMap* D_Parameter::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_Parameter::OnScreenAlignment>(IDC_SCREEN_ALIGNMENT),
                                }};
    return &map;
}

// The signal offset panel is not built yet: its creation (new, Create on template 144, shown and
// raised, the pointer kept) is recorded by name.
void D_Parameter::OnScreenAlignment() {
    RecordContractCall("D_SetOffset", 0, 144);
}
