#include "controlwnd/output_reinit_calls.h"

#include "controlwnd/contract_calls.h"
#include "imagewnd/image_wnd.h"

InitModuleOutputHook G_InitModuleOutputHook = nullptr;
ModalDialogHook G_SetOutputModeDialogHook = nullptr;
ModalDialogHook G_BrennicSetOutputModeDialogHook = nullptr;
ModalDialogHook G_UpdataBIOSDialogHook = nullptr;

void RecordImageCall(const char* name, W_ImageWnd* w) {
    if (w) RecordContractCall(name, w->m_Link, w->m_ModuleID, w->m_Output, w->m_Image);
}
void RecordImageCall(const char* name, W_ImageWnd* w, int arg) {
    if (w) RecordContractCall(name, w->m_Link, w->m_ModuleID, w->m_Output, w->m_Image, arg);
}
void RecordImageCall(const char* name, W_ImageWnd* w, int link, int id, int image) {
    if (w) RecordContractCall(name, link, id, image);
}
void RecordImageCall(const char* name, W_ImageWnd* w, int link, int id, int image, int flag) {
    if (w) RecordContractCall(name, link, id, image, flag);
}

int CallInitModuleOutput(int link, int id, int flag, int init, int output) {
    RecordContractCall("InitModuleOutput", link, id, flag, init, output);
    return G_InitModuleOutputHook ? G_InitModuleOutputHook(link, id, flag, init, output) : 1;
}

int CallModalDialog(const char* name, ModalDialogHook hook) {
    RecordContractCall(name);
    return hook ? hook() : IDCANCEL;
}
