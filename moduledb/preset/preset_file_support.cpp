/*
 * Derives a module's mirror folder from its stored type, creates folders and writes files for the
 * preset code. Callers create the folders before writing.
 */
#include "preset_file_support.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "ctrl_zol/host_hooks.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"

std::string PresetMirrorFolder(int link, int id, int sid) {
    // Bad indices give an empty folder.
    if (link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return {};
    return LinkModuleTempFolder(link, static_cast<BYTE>(G_Module[link][id].I_Style), static_cast<BYTE>(id),
                                static_cast<BYTE>(sid));
}

void MakePresetFolders(const std::string& folder) {
    std::error_code ec;
    // create_directory makes one level, so the data folder and mirror root come before the full
    // path.
    std::filesystem::create_directory(G_DataRoot + G_DataFolder, ec);
    std::filesystem::create_directory(G_DataRoot + G_TempFolder, ec);
    std::filesystem::create_directories(folder, ec);
}

bool WritePresetFile(const std::string& path, const BYTE* data, int n) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const size_t size = n > 0 ? static_cast<size_t>(n) : 0;
    const bool whole = std::fwrite(data, 1, size, file) == size;
    // The file is closed even after a short write, and closing can itself fail while flushing
    // buffered bytes.
    return std::fclose(file) == 0 && whole;
}

void ShowPresetMessage(const std::string& caption, const std::string& text, UINT flags) {
    if (auto box = ctrl_zol::GetHostHooks().messageBox) box(caption, text, flags);
}
