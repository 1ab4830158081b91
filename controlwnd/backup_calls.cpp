// The restore of module files as the control window calls it until it lands.
#include "controlwnd/backup_calls.h"

#include "controlwnd/contract_calls.h"
#include "controlwnd/control_wnd.h"

namespace {

RestoreInformationHook g_restoreHook;

} // namespace

void SetRestoreInformationHook(RestoreInformationHook hook) {
    g_restoreHook = std::move(hook);
}

bool W_ControlWnd::RestoreInformation(int id, int sid, const std::string& folder, const std::string& label) {
    RecordContractCall("RestoreInformation", id, sid);
    ContractCalls().back() += " " + folder + " " + label;
    return g_restoreHook ? g_restoreHook(id, sid, folder, label) : false;
}
