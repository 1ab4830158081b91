// The Preset File to ASCII dialog: the export folder, the four line switches and the conversion of
// every group's presets into text command files.
#include "presets/preset_to_ascii.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ask_create_folder.h"
#include "folder_browser.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/folder_delete.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/tables/globals.h"
#include "platform/controls.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"

namespace fs = std::filesystem;

namespace {

void WritePathKey() {
    WritePrivateProfileString("Preset2ASCII", "G_Preset2ASCIIPath", G_Preset2ASCIIPath.c_str(),
                              G_InitialDataIni.c_str());
}

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

// The preset's name without its extension.
std::string Stem(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // Cuts at the last dot, so a.b.N04 gives a.b; a name whose only dot comes first stays whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// 0 made (or there already), else the error code.
int MakeFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0777) == 0) return 0;
    // Saved at once, since later calls may change errno.
    const int error = errno;
    char text[1200];
    std::snprintf(text, sizeof text, "Build Directory(%s) Failure!! Error Code %d", folder.c_str(), error);
    Trace(text);
    struct stat st {};
    // An existing folder counts as made, but a plain file of that name keeps the error.
    return error == EEXIST && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : error;
}

} // namespace

std::string GroupFolderError(const std::string& folder, int error) {
    char text[1200];
    if (error == EACCES)
        std::snprintf(text, sizeof text, "Directory(%s) exists, but access is denied!! ", folder.c_str());
    else
        std::snprintf(text, sizeof text, "Build Directory(%s) Failure!! Error Code = %x", folder.c_str(),
                      error);
    return text;
}

D_PresetToASCII::D_PresetToASCII(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_PresetToASCII::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_PresetToASCII::OnBrowse>(IDC_BROWSE),
                                    OnCommand<&D_PresetToASCII::OnConversion>(IDC_CONVERSION),
                                    OnCommand<&D_PresetToASCII::OnResolutionMode>(IDC_RESOLUTION),
                                }};
    return &map;
}

BOOL D_PresetToASCII::OnInitDialog() {
    CDialog::OnInitDialog();
    const std::string& path = G_Preset2ASCIIPath;
    // The stored path ends in a slash, which the field does not show; the empty test keeps size()
    // - 1 from wrapping.
    SetDlgItemText(IDC_PATH, path.empty() ? path : path.substr(0, path.size() - 1));
    CheckDlgButton(IDC_POSITION, BST_CHECKED);
    CheckDlgButton(IDC_LABEL, BST_CHECKED);
    CheckDlgButton(IDC_BORDER, BST_CHECKED);
    return TRUE;
}

void D_PresetToASCII::OnResolutionMode() {
    const bool on = IsDlgButtonChecked(IDC_RESOLUTION) == BST_CHECKED;
    // Resolution forces position on and locks the box; switching it off unlocks the box but leaves
    // it checked.
    if (on) CheckDlgButton(IDC_POSITION, BST_CHECKED);
    EnableDlgItem(IDC_POSITION, !on);
}

void D_PresetToASCII::OnBrowse() {
    CFolderBrowser browser;
    browser.m_szTitle = "Select directory";
    browser.m_szInitial = G_Preset2ASCIIPath;
    if (browser.Browse(this) != 1) return;
    G_Preset2ASCIIPath = browser.m_szPath + "/";
    SetDlgItemText(IDC_PATH, browser.m_szPath);
    WritePathKey();
}

void D_PresetToASCII::ReadCheckBoxes() {
    // The Convert methods read these members, so this has to run before the first file.
    m_bLabel = IsDlgButtonChecked(IDC_LABEL) == BST_CHECKED;
    m_bBorder = IsDlgButtonChecked(IDC_BORDER) == BST_CHECKED;
    m_bPosition = IsDlgButtonChecked(IDC_POSITION) == BST_CHECKED;
    m_bResolution = IsDlgButtonChecked(IDC_RESOLUTION) == BST_CHECKED;
}

// Readies an emptied group folder with the marker file in it. False ends the whole export; true
// with skip set passes over this group only and leaves its folder as it was.
bool D_PresetToASCII::MakeGroupFolder(const std::string& folder, bool* skip) {
    *skip = false;
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link also counts as existing, and a
    // linked marker does not count as the export's own.
    if (fs::exists(fs::symlink_status(folder, ec))) {
        // Replaced without asking only when the export made it.
        const bool own = fs::is_regular_file(fs::symlink_status(folder + "/" + kPreset2ASCIIMarker, ec));
        if (!own && MessageBox(this,
                               "The folder " + folder +
                                   " was not made by this export. Delete it with everything in it?",
                               "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
            *skip = true;
            return true;
        }
        DeleteFolderTree(folder);
    }
    int error = MakeFolder(folder);
    if (error != 0) {
        if (MessageBox(this, GroupFolderError(folder, error), "Error", MB_RETRYCANCEL | MB_ICONSTOP) !=
            IDRETRY)
            return false;
        // One retry only; a second failure ends the export.
        error = MakeFolder(folder);
        if (error != 0) {
            MessageBox(this, GroupFolderError(folder, error), "Error", MB_OK | MB_ICONSTOP);
            return false;
        }
    }
    // Creates the empty marker that lets the next export replace this folder without asking.
    std::ofstream(folder + "/" + kPreset2ASCIIMarker, std::ios::binary);
    return true;
}

// Walks the groups, then the preset names of each group's first member, then the group's members,
// so one text file holds the lines of the whole group for one preset. The first member's list
// stands for the group; the Convert methods look up the same name for the other members and write
// nothing when it does not load.
void D_PresetToASCII::OnConversion() {
    const std::string text = GetDlgItemText(IDC_PATH);
    if (AskCreateFolder(text, false) == 0) {
        G_Preset2ASCIIPath = text + "/";
        WritePathKey();
    }
    ReadCheckBoxes();
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots) return;

    bool written = false;
    const int groups = std::min(int(G_GroupHeader.groupCount), kMaxGroups);
    for (int g = 0; g < groups; ++g) {
        const std::string folder = G_Preset2ASCIIPath + "Group" + std::to_string(g + 1);
        bool skip = false;
        // Leaves without the closing message; files of earlier groups stay.
        if (!MakeGroupFolder(folder, &skip)) return;
        const int members = std::clamp(int(G_GroupHeader.memberCount[g]), 0, kMaxGroupMembers);
        // Tested after the folder is remade, so a group that lost its members also loses its old
        // text files.
        if (skip || members == 0) continue;
        const tgroupmember& first = G_GroupMember[g][0];
        if (first.id >= kModuleIDs || first.sid >= kOutputs) continue;
        const int files = std::clamp(Imbeded_nFile[link][first.id][first.sid], 0, kPresetFileRows);
        for (int i = 0; i < files; ++i) {
            const std::string& name = G_PresetFileNames[link][first.id][first.sid][i];
            // The name becomes part of a path, so a rejected one is logged and passed over.
            if (!IsSafeModuleFileName(name)) {
                Trace("Preset to ASCII: preset name \"" + name + "\" left out");
                continue;
            }
            // Binary mode leaves the CR LF pairs of the lines as written.
            std::FILE* file = std::fopen((folder + "/" + Stem(name) + ".TXT").c_str(), "wb");
            if (!file) continue;
            std::fprintf(file, "//// Preset File %s \r\n", Stem(name).c_str());
            for (int j = 0; j < members; ++j) {
                const tgroupmember& member = G_GroupMember[g][j];
                // A skipped member still uses up j, so the others keep their position in the group
                // as their address.
                if (member.id >= kModuleIDs || member.sid >= kOutputs) continue;
                const int type = G_Module[link][member.id].I_Style;
                // Family 15 is tested without the top bit, so 0x8F converts too; type 17 must
                // match exactly.
                if ((type & 0x7F) == 15)
                    ConvertRUV8004(g, j, member.id, member.sid, name, file);
                else if (type == 17)
                    ConvertZOL8000(g, j, member.id, member.sid, name, file);
            }
            std::fclose(file);
            written = true;
        }
    }
    if (written) MessageBox(this, "Successful Conversion!!", "WARNING", MB_OK | MB_ICONEXCLAMATION);
}
