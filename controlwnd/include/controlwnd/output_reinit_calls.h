// Operations of the image windows, layouts and dialogs that re-initialising an output calls by name
// while their owners are not built: each is recorded as a contract call. The few whose result the
// caller reads go through a hook that the owner (or a test) installs.
#pragma once

class W_ImageWnd;

// Records "<name> link id output image [arg...]" for an image window's operation; a null window
// records nothing.
void RecordImageCall(const char* name, W_ImageWnd* w);
void RecordImageCall(const char* name, W_ImageWnd* w, int arg);
void RecordImageCall(const char* name, W_ImageWnd* w, int link, int id, int image);
void RecordImageCall(const char* name, W_ImageWnd* w, int link, int id, int image, int flag);

// A modal dialog by contract: the hook stores what the dialog stores on OK and returns its end code;
// with none installed the dialog ends with IDCANCEL.
using ModalDialogHook = int (*)();
extern ModalDialogHook G_SetOutputModeDialogHook;        // D_SetOutputMode, dialog 188
extern ModalDialogHook G_BrennicSetOutputModeDialogHook; // D_BrennicSetOutputMode, dialog 495
int CallModalDialog(const char* name, ModalDialogHook hook);
