// Help > Restore Module Information (33034) and Copy Module Preset (33216): the Check Module
// Information dialog with the panel off; Cancel after a restore runs the close sequence and ends the
// program, any other end gives the panel back.
#include <cstdio>
#include <unistd.h>

#include "controlwnd/control_wnd.h"
#include "optionpanel/option_panel.h"
#include "presets/check_module_info.h"
#include "startup/startup_state.h"

namespace {

void RunCheckModuleInfo(W_ControlWnd& wnd, CWnd* parent, int mode) {
    if (wnd.m_pOption) wnd.m_pOption->DisablePanel();
    D_CheckModuleInfo dialog(parent, mode);
    if (dialog.DoModal() == IDCANCEL && dialog.m_bRestored == 1) {
        wnd.m_ExitAfterRestore = 1;
        // OnClose destroys, and so deletes, the window when it gets through.
        const HWND self = wnd.GetSafeHwnd();
        wnd.OnClose();
        if (CWnd* still = CWnd::FromHandle(self)) still->ShowWindow(SW_HIDE);
        std::fflush(nullptr);
        ::_exit(kProgramExitCode);
    }
    if (wnd.m_pOption) wnd.m_pOption->RefreshPanel();
}

} // namespace

void W_ControlWnd::OnRestoreModuleInformation() {
    RunCheckModuleInfo(*this, nullptr, 0);
}

void W_ControlWnd::OnCopyModulePreset() {
    RunCheckModuleInfo(*this, this, 1);
}
