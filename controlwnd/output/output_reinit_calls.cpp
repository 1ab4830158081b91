/*
 * Records a modal dialog by name, then runs its hook; without a hook the answer is IDCANCEL.
 */
#include "controlwnd/output_reinit_calls.h"

#include "controlwnd/contract_calls.h"
#include "platform/win_gui_types.h"

ModalDialogHook G_SetOutputModeDialogHook = nullptr;
ModalDialogHook G_BrennicSetOutputModeDialogHook = nullptr;

int CallModalDialog(const char* name, ModalDialogHook hook) {
    RecordContractCall(name);
    return hook ? hook() : IDCANCEL;
}
