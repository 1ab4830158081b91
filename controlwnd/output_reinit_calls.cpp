/*
 * Passes image and dialog calls by name to RecordContractCall, with the image's indexes where
 * there is one.
 */
#include "controlwnd/output_reinit_calls.h"

#include "controlwnd/contract_calls.h"
#include "imagewnd/image_wnd.h"

ModalDialogHook G_SetOutputModeDialogHook = nullptr;
ModalDialogHook G_BrennicSetOutputModeDialogHook = nullptr;

void RecordImageCall(const char* name, W_ImageWnd* w) {
    if (w) RecordContractCall(name, w->m_Link, w->m_ModuleID, w->m_Output, w->m_Image);
}
void RecordImageCall(const char* name, W_ImageWnd* w, int arg) {
    if (w) RecordContractCall(name, w->m_Link, w->m_ModuleID, w->m_Output, w->m_Image, arg);
}
void RecordImageCall(const char* name, W_ImageWnd* w, int link, int id, int image) {
    // The window is only a null check here; the indexes recorded are the caller's, not the
    // window's own.
    if (w) RecordContractCall(name, link, id, image);
}
void RecordImageCall(const char* name, W_ImageWnd* w, int link, int id, int image, int flag) {
    if (w) RecordContractCall(name, link, id, image, flag);
}

int CallModalDialog(const char* name, ModalDialogHook hook) {
    RecordContractCall(name);
    // Without a hook the dialog counts as cancelled, so callers take their cancel path.
    return hook ? hook() : IDCANCEL;
}
