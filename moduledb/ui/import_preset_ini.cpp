/*
 * Decides whether a text preset may be loaded for a module slot by testing the path, the slot's
 * extensions, the file and the name's ending in that order. No file content is read.
 */
#include "import_preset_ini.h"

#include <cstdio>

#include "moduledb/preset/preset_text_ini.h"
#include "platform/data_root.h"
#include "platform/user_dialogs.h"

namespace {

bool EndsWith(const std::string& path, const std::string& ext) {
    // An empty extension is refused because it would otherwise match every name.
    return !ext.empty() && path.size() >= ext.size() &&
           path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
}

} // namespace

int ImportPresetINI(int link, int id, const std::string& path) {
    if (path.empty()) return 0;
    std::string generic, model;
    if (!PresetINIExtensions(link, id, &generic, &model)) return 0;
    // Opening for reading serves as the existence test, so the handle is closed at once.
    std::FILE* file = std::fopen(DataPath(path).c_str(), "rb");
    if (file == nullptr) {
        MessageBox(nullptr, path + "\nFile not found.", "Error", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    std::fclose(file);
    if (EndsWith(path, generic) || EndsWith(path, model)) return 1;
    MessageBox(nullptr, path + "\nFile can not open.", "Error", MB_OK | MB_ICONEXCLAMATION);
    return 0;
}
