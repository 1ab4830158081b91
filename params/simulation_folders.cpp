// The Simulation dialog: saved simulation folders and the csv or backup path.
#include "params/simulation_folders.h"

#include <strings.h>

#include <filesystem>

#include "moduledb/mirror/pc_folders.h"
#include "moduledb/tables/globals.h"
#include "platform/data_root.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "presets/select_directory.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "SimulationFolder";
constexpr const char* kCsvKey = "SimulatorcsvPath";
constexpr size_t kResultMax = 255;

// Ignores letter case, so "Run1" and "run1" count as one folder in the duplicate check, the
// deletion and the search for a backup folder.
bool SameName(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A name with a line break would end its INI line early and start another key.
bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Keys count from zero: Folder0, Folder1 and so on. OnInitDialog stops at the first empty one, so
// a gap in the numbers would hide every folder after it.
std::string FolderKey(int i) {
    return "Folder" + std::to_string(i);
}

} // namespace

// Lies in the software folder and not under G_DataRoot, so the saved list stays where it is when
// the data folder moves.
std::string SimulationFolderIni() {
    return G_SoftwareDir + "/SimulationFolder.ini";
}

// Built anew on each call, because G_DataRoot changes when the data folder is moved.
std::string SimulationRoot() {
    return G_DataRoot + G_DataFolder + "/Simulation";
}

// Mode 0 saves, 1 loads and 2 restores. backupPath is kept as a plain pointer, read at opening and
// written by OnBrowse, so its string must outlive the dialog; null is accepted.
D_Simulation::D_Simulation(CWnd* parent, int mode, std::string* backupPath)
    : CDialog(IDD, parent), m_nMode(static_cast<BYTE>(mode)), m_pBackupPath(backupPath) {}

const MessageMap* D_Simulation::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_Simulation::OnCmdMsg>(2083),
                                    OnCommand<&D_Simulation::OnCmdMsg>(2084),
                                    OnCommand<&D_Simulation::OnNewPath>(1995),
                                    OnCommand<&D_Simulation::OnDeletePath>(2091),
                                    OnCommand<&D_Simulation::OnBrowse>(2092),
                                }};
    return &map;
}

// Reads the saved folders before it applies the mode, because SetListMode compares m_nFolderCount
// with kMaxFolders to decide whether another folder may be added.
BOOL D_Simulation::OnInitDialog() {
    CDialog::OnInitDialog();
    m_DeletePath = Control<CButton>(2091);
    m_Browse = Control<CButton>(2092);
    m_FolderList = Control<CListBox>(2082);
    m_NewPath = Control<CButton>(1995);
    m_PathEdit = Control<CEdit>(2085);

    m_szResultPath.clear();
    m_nFolderCount = 0;
    std::error_code ec;
    fs::create_directories(SimulationRoot(), ec);

    // Restore: the opener's backup folder, to find among the saved ones.
    std::string current;
    // Cuts the last character as the closing slash: "/d/Backup/" is compared as "/d/Backup", the
    // form in which ChooseFolder returns a folder.
    if (m_nMode == 2 && m_pBackupPath && !m_pBackupPath->empty())
        current = m_pBackupPath->substr(0, m_pBackupPath->size() - 1);

    const std::string ini = SimulationFolderIni();
    int found = -1;
    for (int i = 0; i < kMaxFolders; ++i) {
        char name[512] = {};
        GetPrivateProfileString(kSection, FolderKey(i).c_str(), "", name, sizeof name, ini.c_str());
        // The first empty or absent key ends the list. It also means that an empty `current`
        // matches no entry, so `found` then stays -1.
        if (!name[0]) break;
        m_strFolder[i] = name;
        m_FolderList->AddString(name);
        if (SameName(name, current)) found = i;
        m_nFolderCount = i + 1;
    }

    switch (m_nMode) {
    case 0:
        SetListMode(true);
        CheckRadioButton(2083, 2084, 2084);
        // With 2083 disabled the user cannot leave list mode, so Save takes its folder from the
        // list.
        EnableDlgItem(2083, FALSE);
        SetWindowText("Simulation - Save");
        break;
    case 1: {
        SetListMode(false);
        CheckRadioButton(2083, 2084, 2083);
        const std::string csv = GetProfileText(ini, kSection, kCsvKey);
        if (!csv.empty()) {
            m_szResultPath = csv;
            m_PathEdit->SetWindowText(csv);
        }
        SetWindowText("Simulation - Load");
        break;
    }
    default:
        SetListMode(false);
        CheckRadioButton(2083, 2084, found >= 0 ? 2084 : 2083);
        m_PathEdit->SetWindowText(G_DefaultBackupPath);
        SetDlgItemText(2083, "Backup Path :");
        SetWindowText("Restore");
        break;
    }

    // Remembers how many keys the file held at opening. OnOK blanks that many, even if folders
    // have been deleted since.
    m_nOpenCount = m_nFolderCount;
    if (m_nFolderCount > 0) m_FolderList->SetCurSel(0);
    // Comes after the switch and the default selection, since it replaces both: the dialog changes
    // to list mode and selects the opener's folder instead of row 0.
    if (m_nMode == 2 && found >= 0) {
        SetListMode(true);
        m_FolderList->SetCurSel(found);
    }
    return TRUE;
}

// List mode: the saved folders; path mode: the edit box and Browse.
void D_Simulation::SetListMode(bool list) {
    m_bUsePath = list ? 0 : 1;
    m_Browse->EnableWindow(!list);
    m_PathEdit->EnableWindow(!list);
    m_FolderList->EnableWindow(list);
    m_DeletePath->EnableWindow(list);
    m_NewPath->EnableWindow(list && m_nFolderCount < kMaxFolders);
}

void D_Simulation::OnCmdMsg(WPARAM wParam, LPARAM) {
    SetListMode(LOWORD(wParam) == 2084);
}

// Returns the chosen folder in data path form without a closing slash, or an empty string when the
// user cancels. Saved folders therefore compare equal whether or not the browser gave a slash; a
// lone "/" is kept.
std::string D_Simulation::ChooseFolder(const std::string& start, const std::string& select) {
    D_SelectDirectory browser(this);
    std::string from = DriveDataPath(start); // a folder outside the data root starts at its root
    if (!from.empty()) browser.m_szPath = from.back() == '\\' ? from : from + '\\';
    browser.m_szSelectName = select;
    if (browser.DoModal() != IDOK) return {};
    std::string path = DataPath(browser.m_szPath);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Looks at the direct children of the folder for a directory named after the current link. A
// folder that cannot be read ends the loop through `ec` and counts as not holding one. The message
// is shown here, so callers just return.
bool D_Simulation::HoldsLinkBackup(const std::string& folder) {
    const std::string name = BackupLinkFolderName();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_directory(kind) && SameName(it->path().filename().string(), name)) return true;
    }
    MessageBox(this, "Module information cannot be found, please specify the correct backup path!!", "Error",
               MB_OK | MB_ICONSTOP);
    return false;
}

bool D_Simulation::RefusedName(const std::string& path) {
    if (!HasLineBreak(path)) return false;
    MessageBox(this, "The path holds a line break and cannot be saved, please choose another one!!", "Error",
               MB_OK | MB_ICONSTOP);
    return true;
}

// Adds a folder to the list box and to m_strFolder; the ini file is not written until OnOK. The
// count is checked first because m_strFolder has room for kMaxFolders entries, and the refusals
// come before either list is changed.
void D_Simulation::OnNewPath() {
    if (m_nFolderCount >= kMaxFolders) return;
    const std::string folder = ChooseFolder(SimulationRoot() + "/");
    if (folder.empty() || RefusedName(folder)) return;
    if (m_nMode == 2 && !HoldsLinkBackup(folder)) return;
    for (int i = 0; i < m_nFolderCount; ++i)
        if (SameName(m_strFolder[i], folder)) {
            MessageBox(this, "Folder alreadly exists!!", "WARNING", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    m_FolderList->SetCurSel(m_FolderList->AddString(folder));
    m_strFolder[m_nFolderCount++] = folder;
    if (m_nFolderCount >= kMaxFolders) m_NewPath->EnableWindow(FALSE);
}

// Finds the array entry by the text of the selected row, not by its row number. As with new
// folders, the ini file keeps its old content until OnOK.
void D_Simulation::OnDeletePath() {
    const int row = m_FolderList->GetCurSel();
    if (m_nFolderCount < 1 || row < 0) return;
    const std::string name = m_FolderList->GetText(row);
    m_FolderList->DeleteString(row);
    for (int i = 0; i < m_nFolderCount; ++i) {
        if (!SameName(m_strFolder[i], name)) continue;
        // Closes the gap so the keys stay consecutive: with four folders and entry 1 deleted, 2
        // moves to 1, 3 moves to 2, slot 3 is cleared and the count becomes 3.
        for (int j = i + 1; j < m_nFolderCount; ++j)
            m_strFolder[j - 1] = m_strFolder[j];
        m_strFolder[--m_nFolderCount].clear();
        break;
    }
    m_NewPath->EnableWindow(m_nFolderCount < kMaxFolders);
}

// Load picks a csv file, Restore picks a backup folder, and Save does nothing here. Both choices
// take effect at once, so a later Cancel does not undo them.
void D_Simulation::OnBrowse() {
    if (m_nMode == 1) {
        CFileDialog open(TRUE, "csv", nullptr, 0, "Pos File(*.csv)|*.csv||", this);
        open.m_title = "Simulatorcsv File";
        if (open.DoModal() != IDOK || RefusedName(open.GetPathName())) return;
        m_szResultPath = open.GetPathName();
        WritePrivateProfileString(kSection, kCsvKey, m_szResultPath.c_str(), SimulationFolderIni().c_str());
        m_PathEdit->SetWindowText(m_szResultPath);
        return;
    }
    if (m_nMode != 2) return;
    // Restore: another backup folder, given to the opener at once. The browser opens on the folder
    // that holds the current one, with the current one chosen.
    std::string backup = m_pBackupPath ? *m_pBackupPath : std::string();
    // "/d/Backup/Old/" loses its closing slash and splits into the start folder "/d/Backup/" and
    // the name "Old". Without the first step the name would come out empty.
    if (!backup.empty() && backup.back() == '/') backup.pop_back();
    std::string name;
    if (const size_t slash = backup.rfind('/'); slash != std::string::npos) {
        name = backup.substr(slash + 1);
        backup.resize(slash + 1);
    }
    const std::string folder = ChooseFolder(backup, name);
    // A cancelled browser or a folder without the link's backup leaves the opener's path as it
    // was.
    if (folder.empty() || !HoldsLinkBackup(folder)) return;
    m_PathEdit->SetWindowText(folder + "/");
    if (m_pBackupPath) *m_pBackupPath = folder + "/";
}

// Turns the dialog's state into the results. List mode also saves the folder list; path mode
// splits the text of the edit box.
void D_Simulation::OnOK() {
    m_szResultFolder.clear();
    if (m_bUsePath == 0) {
        const int row = m_FolderList->GetCurSel();
        if (row >= 0) {
            const std::string name = m_FolderList->GetText(row);
            // A name of 255 bytes or more is not passed on: the result folder stays empty, though
            // the dialog still closes.
            if (name.size() < kResultMax) m_szResultFolder = name;
        }
        const std::string ini = SimulationFolderIni();
        // Blanks the old keys before writing the current ones. Opened with five folders and closed
        // with three, Folder3 and Folder4 stay empty, and the next opening stops at Folder3.
        for (int i = 0; i < m_nOpenCount; ++i)
            WritePrivateProfileString(kSection, FolderKey(i).c_str(), "", ini.c_str());
        for (int i = 0; i < m_nFolderCount; ++i)
            WritePrivateProfileString(kSection, FolderKey(i).c_str(), m_strFolder[i].c_str(), ini.c_str());
        // Save: the user chose it as the backup folder, which backups may write into.
        if (m_nMode == 0 && !m_szResultFolder.empty()) ApproveUserFolder(m_szResultFolder);
    } else {
        m_szResultFolderName.clear();
        m_szResultPath = m_PathEdit->GetWindowText().substr(0, kResultMax);
        // "/x/run1/data.csv" gives the folder "/x/run1" and the folder name "run1". A text without
        // a slash becomes the folder as a whole and leaves the name empty.
        const size_t slash = m_szResultPath.rfind('/');
        m_szResultFolder = slash == std::string::npos ? m_szResultPath : m_szResultPath.substr(0, slash);
        const size_t own = m_szResultFolder.rfind('/');
        if (own != std::string::npos) m_szResultFolderName = m_szResultFolder.substr(own + 1);
    }
    CDialog::OnOK();
}
