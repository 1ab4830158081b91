// The group preset dialog's OK: the save's checks on the name and its choice of path, and the pick of a
// file for the Briefing play list.
#include <strings.h>

#include <cstdio>
#include <string>

#include "moduledb/groups/group_files.h"
#include "moduledb/groups/group_preset_files.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/tables/globals.h"
#include "platform/input.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "presets/group/open_save_group_file.h"
#include "presets/plain_ascii_name.h"

namespace {

constexpr UINT kBusyCursor = 186;
constexpr UINT kWarning = MB_ICONEXCLAMATION;

const char* const kInvalidName = "Can't Save This File!! File name is invalid.";

} // namespace

// m_nMode picks the path: 2 hands a file path back in m_strResultPath, 0 loads the named preset,
// and 1 saves. The dialog closes through CDialog::OnOK, so a return without that call leaves it
// open and the user can correct the name or try again.
void D_OpenSaveGroupFile::OnOK() {
    SetCursor(LoadAppCursor(kBusyCursor));
    const std::string name = GetDlgItemText(IDC_FILE_NAME);
    WritePrivateProfileString("Group Info", "IsUseFTPFile", std::to_string(m_isUseFtp).c_str(),
                              G_InitialDataIni.c_str());
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    // Link numbers start at 1 while id and sid start at 0. This must be settled before the tables
    // are indexed; without a valid selection group is just a placeholder 0.
    const bool selected =
        link >= 1 && link < kLinkSlots && id >= 0 && id < kModuleIDs && sid >= 0 && sid < kOutputs;
    const int group = selected ? G_Module[link][id].B_GroupIndex[sid] : 0;

    if (m_nMode == 2) {
        // An empty name leaves m_strResultPath as it was, yet the dialog still closes as accepted.
        if (!name.empty())
            m_strResultPath = (m_isUseFtp == 1 ? m_strModuleFolder : m_strDirectory) + name + m_strExt;
        CDialog::OnOK();
        return;
    }
    if (m_nMode == 0 && selected) {
        if (LoadGroupPreset(name, group)) CDialog::OnOK();
        return;
    }
    // An OK with nothing to save closes the dialog quietly. Mode 0 without a valid selection also
    // ends here.
    if (m_nMode != 1 || name.empty() || !selected) {
        CDialog::OnOK();
        return;
    }

    if (!SaveNameAccepted(name)) return;
    // The answer is 0 for no match, 1 for a replace the user agreed to, 2 for a match on part of
    // the group, and 3 for a cancel. Just 1 reaches the savers as true, through replace == 1.
    const int replace = ConfirmReplace(name);
    if (replace == 3) return;
    if (name == "Latest") {
        MessageBox(this, "Can't Save This File!!", "WARNING", MB_OKCANCEL | kWarning);
        return;
    }
    if (GroupHasFamily(group, 19) &&
        MessageBox(this, "TEQ8000 preset file will save to flash!! Are you continuing?", "WARNING",
                   MB_OKCANCEL | kWarning) == IDCANCEL)
        return;
    // A save to the PC first writes the group file with output 0's mode; the modules' own save
    // follows through SaveLinkModules below.
    if (m_isUseFtp == 0)
        WriteGroupResolutionMode(m_strDirectory + name + m_strExt, G_Module[link][id].B_OutputMode[0]);

    char trace[200];
    std::snprintf(
        trace, sizeof trace,
        "m_isUseFtp %d G_IsSystem_agi %d t_issame%d Imbeded_nFile[G_V.G_nCom][G_V.G_nID][G_V.G_nSID] %d",
        m_isUseFtp, G_IsSystem_agi, replace == 1 ? 1 : 0, Imbeded_nFile[link][id][sid]);
    TraceDataEx(0, trace, 0, nullptr, 0);

    const int boardClass = LinkBoardClass(link);
    // Members are saved one group at a time only when all three conditions hold: module files in
    // use, G_IsSystem_agi at 1, and link class 2 or 3. Any other mix goes to SaveLinkModules. A
    // false result keeps the dialog open.
    const bool saved = m_isUseFtp == 1 && G_IsSystem_agi == 1 && (boardClass == 2 || boardClass == 3)
                           ? SaveGroupMembers(name, group, replace == 1)
                           : SaveLinkModules(name, replace == 1);
    if (saved) CDialog::OnOK();
}

bool D_OpenSaveGroupFile::SaveNameAccepted(const std::string& name) {
    // The comparison ignores case, so "LAYOUT1" is refused just like "layout1".
    for (const char* layout : {"layout1", "layout2", "layout3"})
        if (strcasecmp(name.c_str(), layout) == 0) {
            MessageBox(this, "Default file cannot be stored!!", "WARNING", MB_OK | kWarning);
            return false;
        }
    if (!IsValidFolderName(name.c_str())) {
        MessageBox(this,
                   "Filename cannot contain any of the following characters: \n"
                   "         \\ / : * ? \" < > |",
                   "WARNING", MB_OK | kWarning);
        return false;
    }
    // The probe comes last because it joins the name straight into a path and touches the disk;
    // the earlier checks have by then turned away separators and wildcards.
    if (!IsPlainAsciiName(name) || !ProbeFileCreated(name)) {
        MessageBox(this, kInvalidName, "WARNING", MB_OKCANCEL | kWarning);
        return false;
    }
    return true;
}

// Whether the PC can hold a file of that name: one made in the temporary folder and removed again.
bool D_OpenSaveGroupFile::ProbeFileCreated(const std::string& name) const {
    // The bare name is tried, without m_strExt. The Temporary folder must already exist, since
    // fopen creates no folders and a failure here is reported as an invalid name.
    const std::string path = G_DataRoot + G_DataFolder + "/Temporary/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::fclose(file);
    std::remove(path.c_str());
    return true;
}
