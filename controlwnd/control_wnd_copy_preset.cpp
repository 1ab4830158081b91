// Help > Copy Module Preset: the Check Module Information dialog in its copy mode; a completed copy
// ended with Cancel ends the program.
#include <cstdio>
#include <cstdlib>

#include "controlwnd/control_wnd.h"
#include "controlwnd/dialog_contracts.h"
#include "optionpanel/option_panel.h"
#include "startup/startup_state.h"

namespace {
constexpr int kCopyModulePreset = 1;
} // namespace

void W_ControlWnd::OnCopyModulePreset() {
    if (m_pOption) m_pOption->DisablePanel();
    // The dialog's choice is its restore-done flag.
    const DialogResult r = OpenDialogByName("D_CheckModuleInfo", kCopyModulePreset);
    if (r.result == IDCANCEL && r.choice == 1) {
        m_ExitAfterRestore = 1;
        RecordContractCall("OnClose");
        ShowWindow(SW_HIDE);
        std::fflush(nullptr);
        std::exit(kProgramExitCode);
    }
    if (m_pOption) m_pOption->RefreshPanel();
}
