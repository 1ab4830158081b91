// Saving a group preset per module of the link: a PC group file naming one preset per module in the
// data folder, or module files in each module's mirror folder without a group file.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "controlwnd/control_wnd.h"
#include "moduledb/groups/group_preset_files.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/model_preset_extension.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/user_dialogs.h"
#include "presets/group/open_save_group_file.h"
#include "startup/detection_state.h"

namespace {

// Saves one preset for each module found on the link. With m_isUseFtp equal to 1 the files go into
// each module's mirror folder and its file list, where a title that already exists is overwritten
// in place. Otherwise each file gets the module id in its name, and its path is recorded in a
// common group file. The option panel's selection follows the module being saved and returns to
// the current one at the end.
constexpr int kLinkFileLimit = 29;

// The panel counts modules from one, hence the increment.
void SelectID(int id) {
    if (G_pControlWnd && G_pControlWnd->m_pOption) G_pControlWnd->m_pOption->SelectModuleID(id + 1);
}

// Row of the module's sub-ID 0 list whose name without its last `cut` characters is title; -1 none.
int RowOfTitle(int link, int id, const std::string& title, std::size_t cut) {
    const int count = std::clamp(Imbeded_nFile[link][id][0], 0, kPresetFileRows);
    for (int j = 0; j < count; ++j) {
        const std::string& name = G_PresetFileNames[link][id][0][j];
        // The size test keeps the unsigned subtraction from wrapping for a name shorter than the
        // ending. Case is ignored, so names that differ only in case share a row.
        if (name.size() >= cut && strcasecmp(name.substr(0, name.size() - cut).c_str(), title.c_str()) == 0)
            return j;
    }
    return -1;
}

} // namespace

bool D_OpenSaveGroupFile::SaveLinkModules(const std::string& name, bool replace) {
    const int link = G_V.G_nCom;
    // Only a new name is limited, and only the current module's list is counted: 20 files and 8
    // group files give 29 and are refused, 20 and 7 give 28 and pass.
    if (m_isUseFtp == 1 && !replace &&
        Imbeded_nFile[link][G_V.G_nID][0] + G_GroupFileCount[link] + 1 >= kLinkFileLimit) {
        MessageBox(this, "Maximum Save Files are 29!!", "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION);
        return false;
    }
    const std::string groupFile = m_strDirectory + name + m_strExt;
    const std::size_t cut = m_strPattern.empty() ? 0 : m_strPattern.size() - 1;
    const int found = std::clamp<int>(G_FoundCount[link], 0, kModuleIDs);
    for (int k = 0; k < found; ++k) {
        const int id = G_FoundID[link][k];
        if (id < 0 || id >= kModuleIDs) continue;
        SelectID(id);
        const tmodule& m = G_Module[link][id];
        const int type = m.I_Style, family = type & 0x7F;
        std::string ext;
        // The group number in the ending counts from one: group index 0 gives ".GP1". Other
        // modules take the extension of their model.
        if (m_isUseFtp == 1 && (family == 13 || family == 15 || family == 18))
            ext = ".GP" + std::to_string(m.B_GroupIndex[0] + 1);
        else if (const std::string model = GetModelPresetExtension(link, id); !model.empty())
            ext = "." + model;
        if (ext.empty()) {
            // No extension fits the module's audio options: it gets no member file.
            char trace[96];
            std::snprintf(trace, sizeof trace, "ID%d no preset extension, no group member file", id);
            TraceDataEx(0, trace, 0, nullptr, 0);
            continue;
        }

        if (m_isUseFtp == 1) {
            std::string folder;
            GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(id), 0, &folder);
            // With an error code, a folder that cannot be created does not throw here.
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            // Families 13 and 15 use the plain name, others add the id: "show" becomes "show_4"
            // for id 4.
            const std::string title = name + (family == 13 || family == 15 ? "" : "_" + std::to_string(id));
            const int row = RowOfTitle(link, id, title, cut);
            if (row >= 0) {
                // Exports under the name already in the list, so its spelling is kept and the
                // count does not grow.
                ExportPresetZOL4(link, id, G_PresetFileNames[link][id][0][row], true);
                G_PresetFileState[link][id][0][row] = 2;
                continue;
            }
            const int next = Imbeded_nFile[link][id][0];
            if (next < 0 || next >= kPresetFileRows) continue; // the list is full
            G_PresetFileState[link][id][0][next] = 2;
            G_PresetFilePaths[link][id][0][next] = folder + title + ext;
            G_PresetFileNames[link][id][0][next] = title + ext;
            ExportPresetZOL4(link, id, title + ext, true);
            // The count goes up last, once the state, path and name of the new row are filled in.
            ++Imbeded_nFile[link][id][0];
        } else {
            const std::string file = name + "_" + std::to_string(id) + ext;
            // The group file stores the full path, while the export receives only the file name.
            WriteGroupMemberPath(groupFile, id, G_DataRoot + "\\Korvane_ZOL\\" + file);
            ExportPresetZOL4(link, id, file, false);
        }
    }
    SelectID(G_V.G_nID);
    // Also true when some modules were passed over; only the file limit gives false.
    return true;
}
