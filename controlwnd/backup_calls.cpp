// The backup and restore of module files as the control window calls them until they land.
#include "controlwnd/backup_calls.h"

#include "controlwnd/contract_calls.h"
#include "controlwnd/control_wnd.h"

namespace {

RestoreInformationHook g_restoreHook;
BackupInformationHook g_backupHook;

} // namespace

void SetRestoreInformationHook(RestoreInformationHook hook) {
    g_restoreHook = std::move(hook);
}
void SetBackupInformationHook(BackupInformationHook hook) {
    g_backupHook = std::move(hook);
}

bool W_ControlWnd::RestoreInformation(int id, int sid, const std::string& folder, const std::string& label) {
    RecordContractCall("RestoreInformation", id, sid);
    ContractCalls().back() += " " + folder + " " + label;
    return g_restoreHook ? g_restoreHook(id, sid, folder, label) : false;
}

BYTE W_ControlWnd::BackupInformation(int mode) {
    RecordContractCall("BackupInformation", mode);
    return static_cast<BYTE>(g_backupHook ? g_backupHook(mode) : 1);
}
