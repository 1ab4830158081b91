/*
 * Checks the current link and module ID against the table bounds and derives from them the mirror
 * folder and the state-file extension, with a separate lookup of INI names by family. The folder
 * and the start-up extension both depend on that check and come back empty when it fails, so a
 * caller has to handle an empty string before building a path.
 */
#include "open_save_file_support.h"

#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/model_preset_extension.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

bool CurrentModuleValid() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs;
}

std::string CurrentMirrorFolder(int type) {
    if (!CurrentModuleValid()) return {};
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(G_V.G_nID), 0, &folder);
    return folder;
}

std::string LatestStateExtension(int family, bool startupCheck) {
    switch (family) {
    case 8:
        return ".N08";
    case 9:
        return ".N09";
    case 11:
        return ".N0B";
    case 13:
    case 18: {
        if (!startupCheck) return ".NND";
        if (!CurrentModuleValid()) return {};
        std::string ext = GetModelPresetExtension(G_V.G_nCom, G_V.G_nID);
        if (ext.empty()) return {};
        if (family == 18 && ext.size() == 3 && ext[2] == 'I') ext[2] = 'D'; // the family-13 text of its row
        return "." + ext;
    }
    default:
        return ".N04";
    }
}

void ModeSettingKey(int family, std::string* section, std::string* key) {
    const char* name = family == 8    ? "Duxel"
                       : family == 9  ? "Pravo"
                       : family == 11 ? "Marcato"
                       : family == 13 ? "RUV"
                                      : "Sorel";
    *section = name;
    *key = std::string("S_") + name + "_IsUseFTPFile";
}
