// The module preset dialog: start-up, the listing of the PC folder or of the module's files, Browse,
// Refresh and the module-file mode box.
#include "presets/module/open_save_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "folder_browser.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/model_preset_extension.h"
#include "moduledb/tables/globals.h"
#include "open_save_file_support.h"
#include "platform/ddx.h"
#include "platform/image_list.h"
#include "platform/input.h"
#include "platform/profile_ini.h"
#include "startup/output_resolutions.h"

namespace {

constexpr UINT kBusyCursor = 186;
constexpr int kLatestCheckRead = 2048;
// Families numbered at or above this count have no remembered folder; the code then uses the data
// folder and stores no choice.
constexpr int kFamilySlots = static_cast<int>(std::size(G_PresetFolderByFamily));

// Strips blanks and tabs only. Text made of nothing else returns an empty string before substr is
// reached, because substr would throw on the npos position.
std::string Trim(const std::string& text) {
    const std::size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return text.substr(a, text.find_last_not_of(" \t") - a + 1);
}

// Names are appended straight to the folder, so the slash has to be there. An empty string becomes
// "/", and a folder that already ends in a slash is left alone, so repeated calls change nothing.
void EndWithSlash(std::string* folder) {
    if (folder->empty() || folder->back() != '/') *folder += '/';
}

// Whether the "Latest" file names itself "Latest" + ext in bytes 1 to 10.
bool LatestFileNamesItself(const std::string& path, const std::string& ext) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char bytes[kLatestCheckRead] = {};
    const std::size_t n = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    const std::string expected = "Latest" + ext;
    // Byte 0 is skipped. With ".N04" the expected text "Latest.N04" has 10 characters, so at least
    // 11 bytes must have been read; a shorter file fails.
    return n >= 1 + expected.size() && std::string(bytes + 1, expected.size()) == expected;
}

} // namespace

// Pattern and extension are set as a pair, with the pattern exactly one star longer than the
// extension. ListedTitleOf relies on this when it cuts the extension off a name. Only family 18
// looks at the refresh flag; families not named here share ".N04".
void ModulePresetPattern(int family, bool refresh, std::string* pattern, std::string* ext) {
    const char* e = family == 8    ? ".N08"
                    : family == 9  ? ".N09"
                    : family == 11 ? ".N0B"
                    : family == 13 ? ".NND"
                    : family == 18 ? (refresh ? ".N04" : ".N0I")
                                   : ".N04";
    *ext = e;
    *pattern = std::string("*") + e;
}

D_OpenSaveFile::D_OpenSaveFile(CWnd* parent, int save, int type)
    : CDialog(IDD, parent), m_bSave(save), m_nType(type) {
    m_strFileName.clear();
    // The size is in tenths of a point, so 80 gives 8-point text. The font is a member because
    // DrawFileThumbnail selects it into the strip's device context each time it draws a title.
    m_TitleFont.CreatePointFont(80, "MS Sans Serif");
}

D_OpenSaveFile::~D_OpenSaveFile() = default;

const MessageMap* D_OpenSaveFile::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_OpenSaveFile::OnSelectDirectory>(IDC_CHOOSE_FOLDER),
                                    OnMessage<WM_PAINT, &D_OpenSaveFile::OnPaint>(),
                                    OnCommand<&D_OpenSaveFile::OnPageLeft>(IDC_PAGE_LEFT),
                                    OnCommand<&D_OpenSaveFile::OnPageRight>(IDC_PAGE_RIGHT),
                                    OnMessage<WM_LBUTTONDOWN, &D_OpenSaveFile::OnLButtonDown>(),
                                    OnCommand<&D_OpenSaveFile::RefreshFileList>(IDC_REFRESH),
                                    OnCommand<&D_OpenSaveFile::OnUseModuleFiles>(IDC_USE_MODULE_FILES),
                                    OnCommand<&D_OpenSaveFile::OnDeleteFile>(IDC_DELETE),
                                    OnCommand<&D_OpenSaveFile::OnLoadLatest>(IDC_LOAD_LATEST),
                                }};
    return &map;
}

// UpdateData(FALSE) runs this to push m_strFileName into the name box, overwriting what the user
// typed. Code that wants to keep the typed text goes through TransferToControls instead.
void D_OpenSaveFile::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FOLDER, m_Folder);
    DDX_Control(pDX, IDC_CHOOSE_FOLDER, m_ChooseFolder);
    DDX_Control(pDX, IDC_REFRESH, m_Refresh);
    DDX_Control(pDX, IDC_DELETE, m_Delete);
    DDX_Control(pDX, IDC_USE_MODULE_FILES, m_UseModuleFiles);
    DDX_Control(pDX, IDC_PAGE_LEFT, m_PageLeft);
    DDX_Control(pDX, IDC_PAGE_RIGHT, m_PageRight);
    DDX_Control(pDX, IDC_FILE_NAME, m_FileName);
    DDX_Text(pDX, IDC_FILE_NAME, m_strFileName);
    DDV_MaxChars(pDX, m_strFileName, kFileNameMax);
}

// The order matters: the folder and the mode are settled first, then the pattern, then the list,
// and only then the strip, because the bitmap's width and its thumbnails depend on m_nFileCount.
BOOL D_OpenSaveFile::OnInitDialog() {
    CDialog::OnInitDialog();
    SetCursor(LoadAppCursor(kBusyCursor));
    std::error_code ec;
    // The error_code form does not throw when the folder can't be made; the result is ignored and
    // start-up goes on.
    std::filesystem::create_directories(G_DataRoot + G_DataFolder, ec);

    m_Refresh.SetIcon(LoadIcon(252));
    m_ChooseFolder.SetIcon(LoadIcon(262));
    m_PageLeft.SetIcon(LoadIcon(257));
    m_PageRight.SetIcon(LoadIcon(256));
    m_UseModuleFiles.SetIcon(LoadIcon(282));
    m_Delete.SetIcon(LoadIcon(285));
    m_FileName.SetLimitText(kFileNameMax);

    const int family = Family();
    // The family's last browsed folder is used when there is one. An empty entry, or a family
    // outside the table, falls back to the data folder.
    m_strDirectory = family < kFamilySlots ? G_PresetFolderByFamily[family] : std::string();
    if (m_strDirectory.empty()) m_strDirectory = G_DataRoot + G_DataFolder;
    // Says that no strip bitmap exists yet, so painting skips the copy and drawing calls return
    // until BuildStrip clears the flag.
    m_bGdiFreed = 1;
    m_nScrollX = 0;
    m_strSelectedPath.clear();
    m_nSelected = 0;
    m_FileItems.RemoveAll();
    EnableDlgItem(IDC_PAGE_LEFT, FALSE);
    EndWithSlash(&m_strDirectory);
    m_Folder.SetWindowText(m_strDirectory);
    UpdateData(FALSE);

    // Only types with bit 0x80 may switch between PC and module files. For the others the box is
    // off and disabled, and WriteModeSetting makes the same test, so the stored setting is not
    // touched.
    if (m_nType & 0x80) {
        std::string section, key;
        ModeSettingKey(family, &section, &key);
        const std::string value = GetProfileText(G_InitialDataIni, section, key).substr(0, 255);
        // Any non-zero number counts as on and is reduced to 1; an empty value or plain text reads
        // as 0.
        m_isUseFtp = std::atoi(value.c_str()) != 0 ? 1 : 0;
        CheckDlgButton(IDC_USE_MODULE_FILES, m_isUseFtp ? BST_CHECKED : BST_UNCHECKED);
    } else {
        CheckDlgButton(IDC_USE_MODULE_FILES, BST_UNCHECKED);
        EnableDlgItem(IDC_USE_MODULE_FILES, FALSE);
        m_isUseFtp = 0;
    }

    // In module mode the names come from the file tables of the current module and not from
    // m_strDirectory, so the folder controls are locked.
    if (m_isUseFtp) {
        EnableDlgItem(IDC_FOLDER, FALSE);
        m_Folder.SetReadOnly(TRUE);
        EnableDlgItem(IDC_CHOOSE_FOLDER, FALSE);
        TakeModulePattern(false);
        m_nFileCount = ModuleFileCount();
    } else {
        TakePcPattern();
        ListPcFolder();
    }

    const RECT strip = FrameRect(IDC_STRIP);
    BuildStrip(strip.right - strip.left, strip.bottom - strip.top);
    // A page shows 4 columns of 2 rows, so 8 files fit and the ninth is the first to need the
    // right button.
    if (m_nFileCount < 9) EnableDlgItem(IDC_PAGE_RIGHT, FALSE);
    Invalidate(FALSE);

    if (m_bSave) {
        SetWindowText("Save File");
        EnableDlgItem(IDC_LOAD_LATEST, FALSE);
    } else {
        SetWindowText("Open File");
        EnableDlgItem(IDC_FILE_NAME, FALSE);
        // The box is enabled only when the file in the mirror folder carries its own name inside.
        // An empty extension settles the matter without opening a file.
        const std::string ext = LatestStateExtension(family, true);
        const bool named =
            !ext.empty() && LatestFileNamesItself(CurrentMirrorFolder(m_nType) + "Latest" + ext, ext);
        EnableDlgItem(IDC_LOAD_LATEST, named ? TRUE : FALSE);
    }
    BringWindowToTop();
    return TRUE;
}

void D_OpenSaveFile::TakeModulePattern(bool refresh) {
    ModulePresetPattern(Family(), refresh, &m_strPattern, &m_strExt);
}

// Families 13 and 18 take the extension from the current model, which comes without its dot; the
// dot is added here. The other families use the fixed choice shared with the module list.
void D_OpenSaveFile::TakePcPattern() {
    const int family = Family();
    if (family != 13 && family != 18) {
        ModulePresetPattern(family, false, &m_strPattern, &m_strExt);
        return;
    }
    const std::string ext =
        CurrentModuleValid() ? GetModelPresetExtension(G_V.G_nCom, G_V.G_nID) : std::string();
    if (ext.empty()) return; // pattern and extension stay as they were
    m_strPattern = "*." + ext;
    m_strExt = "." + ext;
}

// Handles several patterns separated by ';', scanning the folder once for each. It does not empty
// m_FileItems, so callers call RemoveAll first. An empty pattern scans nothing.
void D_OpenSaveFile::ListPcFolder() {
    std::size_t start = 0;
    // For "*.N08" the end is 5 and start becomes 6, past the size of 5, which stops the loop.
    while (start <= m_strPattern.size()) {
        std::size_t end = m_strPattern.find(';', start);
        if (end == std::string::npos) end = m_strPattern.size();
        const std::string token = Trim(m_strPattern.substr(start, end - start));
        if (!token.empty())
            m_FileItems.Scan(m_strDirectory, token, false, kSortNameUp, false, nullptr, nullptr);
        start = end + 1;
    }
    m_nFileCount = m_FileItems.GetSize();
}

// The index is the strip cell's number in both modes. In module mode it picks a row of the current
// module's table, otherwise an entry of the scanned list. An index out of range, or no valid
// module in module mode, gives an empty string.
std::string D_OpenSaveFile::ListedName(int i) const {
    if (m_isUseFtp)
        return CurrentModuleValid() && i >= 0 && i < kPresetFileRows
                   ? G_PresetFileNames[G_V.G_nCom][G_V.G_nID][0][i]
                   : std::string();
    return i >= 0 && i < m_FileItems.GetSize() ? m_FileItems[i].GetFileName() : std::string();
}

std::string D_OpenSaveFile::ListedPath(int i) const {
    if (m_isUseFtp)
        return CurrentModuleValid() && i >= 0 && i < kPresetFileRows
                   ? G_PresetFilePaths[G_V.G_nCom][G_V.G_nID][0][i]
                   : std::string();
    return i >= 0 && i < m_FileItems.GetSize() ? m_FileItems[i].m_szPath : std::string();
}

// Cuts by length alone: with "*.N08" the cut is 4, so "Scene.N08" becomes "Scene". A name no
// longer than the extension gives an empty title.
std::string D_OpenSaveFile::ListedTitleOf(const std::string& name) const {
    const std::size_t cut = m_strPattern.empty() ? 0 : m_strPattern.size() - 1;
    return name.size() > cut ? name.substr(0, name.size() - cut) : std::string();
}

// The clamp keeps the stored count within the table's rows, so loops up to m_nFileCount stay
// inside the name and path tables.
int D_OpenSaveFile::ModuleFileCount() const {
    return CurrentModuleValid() ? std::clamp(Imbeded_nFile[G_V.G_nCom][G_V.G_nID][0], 0, kPresetFileRows) : 0;
}

// The edit keeps what it shows (a title taken or a name typed) through the exchange.
void D_OpenSaveFile::TransferToControls() {
    m_strFileName = GetDlgItemText(IDC_FILE_NAME);
    UpdateData(FALSE);
}

// Cancelling the browser leaves everything as it was. A chosen folder is also stored for the
// family, so the next dialog of that family opens there.
void D_OpenSaveFile::OnSelectDirectory() {
    CFolderBrowser browser;
    browser.m_szCaption = "Select directory";
    browser.m_szInitial = m_strDirectory;
    if (browser.Browse(this) != 1) return;
    SetCursor(LoadAppCursor(kBusyCursor));
    m_FileItems.RemoveAll();
    m_strDirectory = browser.m_szPath;
    EndWithSlash(&m_strDirectory);
    const int family = Family();
    if (family < kFamilySlots) G_PresetFolderByFamily[family] = m_strDirectory;
    m_Folder.SetWindowText(m_strDirectory);
    TransferToControls();
    m_nScrollX = 0;
    ListPcFolder();
    if (m_nFileCount < 9) {
        EnableDlgItem(IDC_PAGE_LEFT, FALSE);
        EnableDlgItem(IDC_PAGE_RIGHT, FALSE);
    } else {
        EnableDlgItem(IDC_PAGE_RIGHT, TRUE);
    }
    const RECT strip = FrameRect(IDC_STRIP);
    BuildStrip(strip.right - strip.left, strip.bottom - strip.top);
}

// Starts again from an empty selection at the first page. It serves the Refresh button, the mode
// switch and the end of a delete, so each of these drops the chosen file and blanks the preview.
void D_OpenSaveFile::RefreshFileList() {
    SetCursor(LoadAppCursor(kBusyCursor));
    m_strSelectedPath.clear();
    SetDlgItemText(IDC_FILE_NAME, "");
    m_strFileName.clear();
    Invalidate(TRUE);
    if (m_isUseFtp) {
        EnableDlgItem(IDC_FOLDER, FALSE);
        EnableDlgItem(IDC_CHOOSE_FOLDER, FALSE);
        TakeModulePattern(true);
        m_nScrollX = 0;
        m_nFileCount = ModuleFileCount();
    } else {
        EnableDlgItem(IDC_FOLDER, TRUE);
        EnableDlgItem(IDC_CHOOSE_FOLDER, TRUE);
        TakePcPattern();
        m_FileItems.RemoveAll();
        EndWithSlash(&m_strDirectory);
        m_Folder.SetWindowText(m_strDirectory);
        TransferToControls();
        m_nScrollX = 0;
        ListPcFolder();
    }
    const RECT strip = FrameRect(IDC_STRIP);
    // Must follow the listing, since the bitmap is sized and filled from the new count.
    BuildStrip(strip.right - strip.left, strip.bottom - strip.top);
    EnableDlgItem(IDC_PAGE_LEFT, FALSE);
    EnableDlgItem(IDC_PAGE_RIGHT, m_nFileCount >= 9 ? TRUE : FALSE);
    BringWindowToTop();
    Invalidate(FALSE);
}

// Flips the member and does not read the box. The new mode reaches the ini file only when the
// dialog closes through OK or Cancel.
void D_OpenSaveFile::OnUseModuleFiles() {
    m_isUseFtp = m_isUseFtp ? 0 : 1;
    RefreshFileList();
}
