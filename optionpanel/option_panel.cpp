// The Option panel's window; its selections and commands are built with the panel subsystem, which
// the control window reaches by these operations.
#include "optionpanel/option_panel.h"

#include "controlwnd/contract_calls.h"

void D_Option::DisablePanel() {
    RecordContractCall("DisablePanel");
}
void D_Option::RefreshPanel() {
    RecordContractCall("RefreshPanel");
}
void D_Option::SelectModule(int id) {
    RecordContractCall("SelectModule", id);
}
void D_Option::SelectModuleID(int idPlusOne) {
    RecordContractCall("SelectModuleID", idPlusOne);
}
void D_Option::SelectSubID(int sid, int flag) {
    RecordContractCall("SelectSubID", sid, flag);
}
void D_Option::RebuildGroupMenu() {
    RecordContractCall("RebuildGroupMenu");
}
void D_Option::ShowChainWindows(int id) {
    RecordContractCall("ShowChainWindows", id);
}
