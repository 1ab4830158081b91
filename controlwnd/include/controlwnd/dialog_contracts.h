// Modal dialogs of other subsystems that the control window's commands open by name: each opening is
// recorded as a contract call ("D_TEQAlarm 1 2 0 0") and answered by the opener installed by the
// subsystem that owns the dialogs (or by a test); without one the dialog counts as cancelled.
#pragma once

#include <string>

#include "controlwnd/contract_calls.h"
#include "platform/win_gui_types.h"

struct DialogResult {
    int result = IDCANCEL; // IDOK, IDCANCEL or the end code
    int choice = 255;      // the dialog's one choice the caller reads (TEQ Alarm: "All TEQ - Group")
};

using DialogOpener = DialogResult (*)(const std::string& call);
inline DialogOpener G_DialogOpener = nullptr;

template <class... A> DialogResult OpenDialogByName(const char* name, A... args) {
    RecordContractCall(name, args...);
    return G_DialogOpener ? G_DialogOpener(ContractCalls().back()) : DialogResult{};
}
