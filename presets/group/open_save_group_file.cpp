// The group preset dialog: opening, the folder and mode choices, and the file listings.
#include "presets/group/open_save_group_file.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "folder_browser.h"
#include "moduledb/groups/group_preset_applied.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "platform/ddx.h"
#include "platform/input.h"
#include "platform/notify.h"
#include "platform/profile_ini.h"
#include "startup/detection_state.h"

namespace {

constexpr UINT kMenu = 353;
constexpr UINT kBusyCursor = 186;
constexpr UINT kFileIcon = 332;
constexpr int kIconSize = 32;

bool ValidSelection(int link, int id, int sid) {
    return link >= 1 && link < kLinkSlots && id >= 0 && id < kModuleIDs && sid >= 0 && sid < kOutputs;
}

const tmodule* CurrentModule() {
    // The selection is read afresh on each call, so the pointer belongs to the moment of the call.
    // Callers must expect null when no module is selected.
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    return ValidSelection(link, id, sid) ? &G_Module[link][id] : nullptr;
}

int CurrentType() {
    const tmodule* m = CurrentModule();
    // Type 0 stands for no valid selection, and matches none of the types tested in this dialog.
    return m ? m->I_Style : 0;
}

// Every found module of the link has type bit 0x80 (true when none is found).
bool AllFoundHaveSubIDs(int link) {
    bool all = true;
    ForEachFoundModule(link, [&](int id) { all = all && (G_Module[link][id].I_Style & 0x80) != 0; });
    return all;
}

std::string Trim(const std::string& text) {
    // A text of only blanks and tabs comes back empty. Past that test a kept character is known to
    // exist, so find_last_not_of cannot fail.
    const std::size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return text.substr(a, text.find_last_not_of(" \t") - a + 1);
}

bool Grouped(int link) {
    const int c = LinkBoardClass(link);
    return c == 2 || c == 3;
}

} // namespace

// The group number as file extensions show it, counted from 1: a B_GroupIndex of 2 gives 3. An
// invalid selection gives 1, so a pattern can still be built.
int CurrentGroupNumber(int id, int sid) {
    const int link = G_V.G_nCom;
    if (!ValidSelection(link, id, sid)) return 1;
    return G_Module[link][id].B_GroupIndex[sid] + 1;
}

// Mode 0 loads; any other mode is titled as a save. The popup itself is fetched from m_Menu later,
// in OnInitDialog.
D_OpenSaveGroupFile::D_OpenSaveGroupFile(CWnd* parent, int mode) : CDialog(IDD, parent), m_nMode(mode) {
    m_Menu.LoadMenu(kMenu);
    m_strFileName.clear();
}

const MessageMap* D_OpenSaveGroupFile::GetMessageMap() const {
    // Built once and shared by all instances, with the base dialog's map passed in as the parent.
    // RefreshFileList doubles as a button handler, so it takes no arguments and reads everything
    // from members.
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_DESTROY, &D_OpenSaveGroupFile::OnDestroy>(),
                                    OnCommand<&D_OpenSaveGroupFile::OnSelectDirectory>(IDC_CHOOSE_FOLDER),
                                    OnNotify<&D_OpenSaveGroupFile::OnClickFileList>(IDC_FILE_LIST, NM_CLICK),
                                    OnCommand<&D_OpenSaveGroupFile::RefreshFileList>(IDC_REFRESH),
                                    OnMessage<WM_PAINT, &D_OpenSaveGroupFile::OnPaint>(),
                                    OnCommand<&D_OpenSaveGroupFile::OnUseModuleFiles>(IDC_USE_MODULE_FILES),
                                    OnMessage<WM_CONTEXTMENU, &D_OpenSaveGroupFile::OnContextMenu>(),
                                    OnCommand<&D_OpenSaveGroupFile::OnUpdateModuleFlash>(IDC_UPDATE_FLASH),
                                    OnCommand<&D_OpenSaveGroupFile::OnDeleteFile>(IDC_DELETE),
                                    OnCommand<&D_OpenSaveGroupFile::OnDeleteAllFiles>(ID_DELETE_ALL),
                                }};
    return &map;
}

void D_OpenSaveGroupFile::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_UPDATE_FLASH, m_UpdateFlash);
    DDX_Control(pDX, IDC_PREVIEW, m_Preview);
    DDX_Control(pDX, IDC_RESOLUTION, m_Resolution);
    DDX_Control(pDX, IDC_FILE_NAME, m_FileName);
    DDX_Control(pDX, IDC_FOLDER, m_Folder);
    DDX_Control(pDX, IDC_DELETE, m_Delete);
    DDX_Control(pDX, IDC_USE_MODULE_FILES, m_UseModuleFiles);
    DDX_Control(pDX, IDC_CHOOSE_FOLDER, m_ChooseFolder);
    DDX_Control(pDX, IDC_REFRESH, m_Refresh);
    DDX_Control(pDX, IDC_FILE_LIST, m_FileList);
    DDX_Text(pDX, IDC_FILE_NAME, m_strFileName);
    // The length check has to follow directly after the DDX call for the same control, since it
    // applies to the control last exchanged.
    DDV_MaxChars(pDX, m_strFileName, kFileNameMax);
}

// The order matters: the file source is settled first, because m_isUseFtp decides the pattern, the
// folder and which files are skipped. The folders and m_bAllType17 must also be ready before the
// first scan.
BOOL D_OpenSaveGroupFile::OnInitDialog() {
    CDialog::OnInitDialog();
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    const tmodule* m = CurrentModule();
    if (m) {
        const int group = m->B_GroupIndex[sid];
        if (group >= 0 && group < kMaxGroups) G_GroupPresetApplied[group] = 0;
    }
    m_pPopup = m_Menu.GetSubMenu(0);

    const bool allSub = AllFoundHaveSubIDs(link);
    // A link of class 2 or 3 is held to module files and cannot browse. If all found modules have
    // bit 0x80, the user may choose, starting from the stored setting; otherwise only PC files
    // remain.
    if (Grouped(link)) {
        CheckDlgButton(IDC_USE_MODULE_FILES, BST_CHECKED);
        m_isUseFtp = 1;
        EnableDlgItem(IDC_UPDATE_FLASH, TRUE);
        EnableDlgItem(IDC_CHOOSE_FOLDER, FALSE);
    } else if (allSub) {
        EnableDlgItem(IDC_FOLDER, FALSE);
        EnableDlgItem(IDC_CHOOSE_FOLDER, FALSE);
        const std::string value = GetProfileText(G_InitialDataIni, "Group Info", "IsUseFTPFile");
        // This is the value OnOK stores. Missing or non-numeric text reads as 0, and any other
        // number becomes 1, so later tests against 1 work.
        m_isUseFtp = std::atoi(value.c_str()) != 0 ? 1 : 0;
        CheckDlgButton(IDC_USE_MODULE_FILES, m_isUseFtp ? BST_CHECKED : BST_UNCHECKED);
        EnableDlgItem(IDC_USE_MODULE_FILES, TRUE);
        EnableDlgItem(IDC_UPDATE_FLASH, FALSE);
    } else {
        EnableDlgItem(IDC_UPDATE_FLASH, FALSE);
        CheckDlgButton(IDC_USE_MODULE_FILES, BST_UNCHECKED);
        EnableDlgItem(IDC_USE_MODULE_FILES, FALSE);
        m_isUseFtp = 0;
    }

    std::error_code ec;
    // With ec passed in, a failure to create the folder does not throw, and the dialog carries on
    // opening.
    std::filesystem::create_directories(G_DataRoot + G_DataFolder, ec);

    m_Refresh.SetIcon(LoadIcon(252));
    m_ChooseFolder.SetIcon(LoadIcon(262));
    m_UseModuleFiles.SetIcon(LoadIcon(282));
    m_Delete.SetIcon(LoadIcon(285));

    // The closing slash is part of the value, because OnOK joins the file name on directly.
    m_strDirectory = G_DataRoot + G_DataFolder + "/";
    m_strSelectedName.clear();
    m_FileItems.RemoveAll();
    m_Folder.SetWindowText(m_strDirectory);

    m_ImageList.Create(kIconSize, kIconSize, ILC_COLOR16, 0, 1);
    m_ImageList.Add(LoadIcon(kFileIcon));
    m_FileList.SetImageList(&m_ImageList, LVSIL_NORMAL);
    // GetWindowRect gives screen coordinates; InvalidatePreview needs them relative to the dialog.
    m_Preview.GetWindowRect(&m_rcPreview);
    ScreenToClient(&m_rcPreview);

    if (!m_isUseFtp)
        SetPattern("*.N0G", ".N0G");
    else if (Grouped(link))
        SetPattern(GroupPattern(sid), GroupPattern(sid).substr(1));
    else
        SetPattern("*.N1G", ".N1G");

    // Filled in even when PC files are shown, since the user may switch to module files later.
    GetModuleTempFolder(static_cast<BYTE>(CurrentType()), static_cast<BYTE>(id), static_cast<BYTE>(sid),
                        &m_strModuleFolder);
    if (m_isUseFtp && m) {
        // Starts true and turns false at the first member that is out of range or not type 17; an
        // empty group leaves it true. SkipOnFirstListing reads it during the scan below.
        m_bAllType17 = true;
        const int group = m->B_GroupIndex[sid];
        if (group >= 0 && group < kMaxGroups)
            for (int k = 0; k < std::clamp<int>(G_GroupHeader.memberCount[group], 0, kMaxGroupMembers); ++k) {
                const BYTE mid = G_GroupMember[group][k].id;
                m_bAllType17 = m_bAllType17 && mid < kModuleIDs && G_Module[link][mid].I_Style == 17;
            }
    }
    const int hits =
        ScanFolder(m_isUseFtp ? m_strModuleFolder : m_strDirectory, &D_OpenSaveGroupFile::SkipOnFirstListing);
    // Only module files are entered in the link's group file table; a PC listing leaves it alone.
    if (m_isUseFtp) RecordGroupFiles(hits);
    FillList();

    SetDlgItemText(IDC_RESOLUTION, "");
    SetDlgItemText(IDC_FILE_NAME, "");
    if (m_nMode != 0) {
        SetWindowText("Save File");
    } else {
        SetWindowText("Load File");
        // When loading, the name cannot be typed and has to come from the list.
        EnableDlgItem(IDC_FILE_NAME, FALSE);
    }

    // Without a usable master the family is 0, which leaves m_bNewFamily at 0 and the refresh
    // button enabled.
    const int master = link >= 1 && link < kLinkSlots ? G_MasterID[link] : -1;
    const int masterFamily = master >= 0 && master < kModuleIDs ? G_Module[link][master].I_Style & 0x7F : 0;
    m_bNewFamily = masterFamily >= 15 ? 1 : 0;
    if (m_bNewFamily) EnableDlgItem(IDC_REFRESH, FALSE);
    return TRUE;
}

void D_OpenSaveGroupFile::OnDestroy() {
    m_pNames.clear();
    m_pPaths.clear();
}

std::string D_OpenSaveGroupFile::GroupPattern(int sid) const {
    char text[32];
    std::snprintf(text, sizeof text, "*.GP%d", CurrentGroupNumber(G_V.G_nID, sid));
    return text;
}

// The two must describe the same extension: OnOK appends m_strExt, while ConfirmReplace cuts names
// by the length of m_strPattern. Change them together.
void D_OpenSaveGroupFile::SetPattern(const std::string& pattern, const std::string& ext) {
    m_strPattern = pattern;
    m_strExt = ext;
}

// Scans the folder once for each pattern between semicolons, then keeps the names that skip lets
// through. The return value counts all hits; m_nFileCount counts just those kept, and is the one
// to use as a bound for m_pNames and m_pPaths.
int D_OpenSaveGroupFile::ScanFolder(const std::string& folder,
                                    bool (D_OpenSaveGroupFile::*skip)(const std::string&) const) {
    m_FileItems.RemoveAll();
    std::size_t start = 0;
    // The last token sets start to one past the size, which ends the loop: "*.N1G" has size 5, so
    // end is 5 and start becomes 6.
    while (start <= m_strPattern.size()) {
        std::size_t end = m_strPattern.find(';', start);
        if (end == std::string::npos) end = m_strPattern.size();
        const std::string token = Trim(m_strPattern.substr(start, end - start));
        if (!token.empty()) m_FileItems.Scan(folder, token, false, kSortNameUp, false, nullptr, nullptr);
        start = end + 1;
    }
    const int hits = m_FileItems.GetSize();
    m_pNames.clear();
    m_pPaths.clear();
    // The cap applies to the hits before skipping, so a skipped file uses up one of the
    // kMaxListedFiles places.
    for (int i = 0; i < std::min(hits, kMaxListedFiles); ++i) {
        const std::string name = m_FileItems[i].GetFileName();
        if ((this->*skip)(name)) continue;
        // Names and paths are pushed in pairs; the same index must mean the same file in both.
        m_pNames.push_back(name);
        m_pPaths.push_back(m_FileItems[i].m_szPath);
    }
    m_nFileCount = static_cast<int>(m_pNames.size());
    return hits;
}

// PC files are all shown. For module files, type 19 hides names starting with "Latest", in exact
// case, so "Latest2.GP1" goes too.
bool D_OpenSaveGroupFile::SkipOnFirstListing(const std::string& name) const {
    if (!m_isUseFtp) return false;
    const int type = CurrentType();
    if (type == 19 && name.compare(0, 6, "Latest") == 0) return true;
    // When picking a path in mode 2, a type 17 module hides the three layout files unless the
    // whole group is type 17. The extension is part of the comparison: with ".GP2", "layout1.gp2"
    // is skipped.
    if (m_nMode == 2 && !m_bAllType17 && type == 17)
        for (const char* layout : {"Layout1", "Layout2", "Layout3"})
            if (strcasecmp(name.c_str(), (layout + m_strExt).c_str()) == 0) return true;
    return false;
}

bool D_OpenSaveGroupFile::SkipLatestOnTEQ(const std::string& name) const {
    return CurrentType() == 19 && name.compare(0, 6, "Latest") == 0;
}

bool D_OpenSaveGroupFile::SkipLatest(const std::string& name) const {
    // Unlike the first listing, this applies to every type, so a refresh can drop a "Latest" file
    // that was shown when the dialog opened.
    return name.compare(0, 6, "Latest") == 0;
}

// The count is that of the entries filled, so the exit-time upload never walks past them.
void D_OpenSaveGroupFile::RecordGroupFiles(int /*hits*/) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots) return;
    // Entries beyond the new count keep their old contents, so readers must stop at
    // G_GroupFileCount.
    G_GroupFileCount[link] = m_nFileCount;
    for (int i = 0; i < m_nFileCount; ++i) {
        G_GroupFileNames[link][i] = m_pNames[static_cast<std::size_t>(i)];
        G_GroupFilePaths[link][i] = m_pPaths[static_cast<std::size_t>(i)];
        G_GroupFileState[link][i] = 2;
    }
}

void D_OpenSaveGroupFile::ClearList() {
    m_pNames.clear();
    m_pPaths.clear();
    // The count has to fall together with the vectors, because FillList uses it to index m_pNames.
    m_nFileCount = 0;
    m_FileList.DeleteAllItems();
    m_FileItems.RemoveAll();
}

void D_OpenSaveGroupFile::FillList() {
    m_FileList.DeleteAllItems();
    // Items go in at the same index as in m_pNames, so list rows and vector entries start out in
    // step. The last argument is the single icon added in OnInitDialog.
    for (int i = 0; i < m_nFileCount; ++i)
        m_FileList.InsertItem(i, m_pNames[static_cast<std::size_t>(i)], 0);
}

void D_OpenSaveGroupFile::InvalidatePreview() {
    InvalidateRect(&m_rcPreview, TRUE);
}

// Lists again for the current m_isUseFtp. The pattern is chosen before the scan, which reads it,
// and the group number is taken from output 0 here, not from the selected output.
void D_OpenSaveGroupFile::RefreshFileList() {
    SetDlgItemText(IDC_FILE_NAME, "");
    ClearList();
    const int link = G_V.G_nCom;
    const int type = CurrentType(), family = type & 0x7F;
    // Families 13 and 15 match with or without bit 0x80, while 17, 18 and 19 are compared with the
    // full type and match only without it.
    if (m_isUseFtp && (family == 13 || family == 15 || type == 17 || type == 18 || type == 19))
        SetPattern(GroupPattern(0), GroupPattern(0).substr(1));
    else if (m_isUseFtp)
        SetPattern("*.N1G", ".N1G");
    else
        SetPattern("*.N0G", ".N0G");
    const int hits =
        ScanFolder(m_isUseFtp ? m_strModuleFolder : m_strDirectory, &D_OpenSaveGroupFile::SkipLatest);
    if (m_isUseFtp && link >= 1 && link < kLinkSlots) RecordGroupFiles(hits);
    FillList();
}

void D_OpenSaveGroupFile::OnSelectDirectory() {
    CFolderBrowser browser;
    browser.m_szCaption = "Select directory";
    browser.m_szInitial = m_strDirectory;
    // A cancelled browse returns before anything is cleared, so the list, pattern and folder stay
    // as they were.
    if (!browser.Browse(this)) return;
    const int family = CurrentType() & 0x7F;
    if (m_isUseFtp && (family == 13 || family == 15 || family == 18))
        SetPattern(GroupPattern(0), GroupPattern(0).substr(1));
    else if (m_isUseFtp)
        SetPattern("*.N1G", ".N1G");
    else
        SetPattern("*.N0G", ".N0G");
    ClearList();
    SetCursor(LoadAppCursor(kBusyCursor));
    m_strDirectory = browser.m_szPath;
    // Keeps the rule that m_strDirectory ends in a slash: "/data" becomes "/data/", and an empty
    // path becomes "/".
    if (m_strDirectory.empty() || m_strDirectory.back() != '/') m_strDirectory += '/';
    if (!m_isUseFtp) m_Folder.SetWindowText(m_strDirectory);
    ScanFolder(m_strDirectory, &D_OpenSaveGroupFile::SkipNothing);
    FillList();
}

void D_OpenSaveGroupFile::OnUseModuleFiles() {
    // On a link of class 2 or 3 the box cannot be turned off: the click is undone by checking it
    // again, and the list is left as it is.
    if (Grouped(G_V.G_nCom)) {
        EnableDlgItem(IDC_UPDATE_FLASH, TRUE);
        CheckDlgButton(IDC_USE_MODULE_FILES, BST_CHECKED);
        m_isUseFtp = 1;
        EnableDlgItem(IDC_CHOOSE_FOLDER, FALSE);
        return;
    }
    EnableDlgItem(IDC_UPDATE_FLASH, FALSE);
    // Flipped before the refresh, since RefreshFileList takes both the pattern and the folder from
    // it. The old selection is dropped because it belonged to the other source.
    m_isUseFtp = m_isUseFtp ? 0 : 1;
    RefreshFileList();
    m_strSelectedName.clear();
    SetDlgItemText(IDC_FILE_NAME, "");
    SetDlgItemText(IDC_RESOLUTION, "");
    InvalidatePreview();
}

void D_OpenSaveGroupFile::OnContextMenu(CWnd*, CPoint point) {
    RECT r;
    m_FileList.GetWindowRect(&r);
    // The message's point and the list's rectangle are both in screen coordinates, as
    // TrackPopupMenu also expects, so nothing is converted. A menu asked for by keyboard arrives
    // as (-1, -1), which normally lies outside the list.
    const bool inside = point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom;
    if (!inside || m_isUseFtp != 1 || !m_pPopup) return;
    m_pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}
