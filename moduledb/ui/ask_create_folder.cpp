/*
 * Checks a folder path, asks before creating a missing folder and approves the folder once it is
 * there. MakeFolderPath runs with 1 before the question and with 0 after it; a non-zero result
 * from either call ends the work through Report.
 */
#include "ask_create_folder.h"

#include <cstdio>
#include <sys/stat.h>

#include "moduledb/mirror/pc_folders.h"
#include "platform/user_dialogs.h"

namespace {

// Hands the code back so that the caller can return it directly. Code 1 selects the "invalid"
// text, any other code the "can not be created" text.
int Report(int result, const std::string& path) {
    char text[600];
    if (result == 1)
        std::snprintf(text, sizeof text, "The folder:\n%s\n\n is invalid. Please reenter.", path.c_str());
    else
        std::snprintf(text, sizeof text, "The folder:\n%s\n\ncan not be created. Please double check.",
                      path.c_str());
    MessageBox(nullptr, text, "WARNING", MB_OK | MB_ICONEXCLAMATION);
    return result;
}

// A plain file of that name gives false; a symbolic link to a directory gives true, because stat
// follows links.
bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int AskCreateFolder(const std::string& path, bool quiet) {
    int result = MakeFolderPath(path.c_str(), 1);
    if (result != 0) return Report(result, path);
    if (Exists(path)) {
        ApproveUserFolder(path);
        return 0;
    }
    // Quiet skips only this question; failures still show their box.
    if (!quiet) {
        char text[600];
        std::snprintf(text, sizeof text,
                      "The folder:\n %s\n does not exist. Do you want the folder to be created?",
                      path.c_str());
        if (MessageBox(nullptr, text, "WARNING", MB_YESNO | MB_ICONQUESTION) != IDYES) return -1;
    }
    result = MakeFolderPath(path.c_str(), 0);
    if (result != 0) return Report(result, path);
    ApproveUserFolder(path);
    return 0;
}
