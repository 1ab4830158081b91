// Modal dialogs that re-initialising an output calls by name while their owners are not built: each
// opening is recorded as a contract call and answered by a hook that the owner (or a test) installs.
#pragma once

// A modal dialog by contract: the hook stores what the dialog stores on OK and returns its end code;
// with none installed the dialog ends with IDCANCEL.
using ModalDialogHook = int (*)();
extern ModalDialogHook G_SetOutputModeDialogHook;        // D_SetOutputMode, dialog 188
extern ModalDialogHook G_BrennicSetOutputModeDialogHook; // D_BrennicSetOutputMode, dialog 495
int CallModalDialog(const char* name, ModalDialogHook hook);
