/*
 * Checks a preset name in two steps, each with its own warning box: first the characters a folder
 * name may not hold, then the plain ASCII range. The first failure ends the check, so the user
 * sees one message at a time.
 */
#include "presets/preset_name_check.h"

#include "moduledb/mirror/pc_folders.h"
#include "platform/user_dialogs.h"
#include "presets/plain_ascii_name.h"

const char* const kInvalidCharactersMessage =
    "Filename cannot contain any of the following characters: \n         \\ / : * ? \" < > |";
const char* const kInvalidFileNameMessage = "Can't Save This File!! File name is invalid.";

bool CheckPresetName(CWnd* owner, const std::string& name) {
    if (!IsValidFolderName(name.c_str())) {
        MessageBox(owner, kInvalidCharactersMessage, "WARNING", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!IsPlainAsciiName(name)) {
        MessageBox(owner, kInvalidFileNameMessage, "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}
