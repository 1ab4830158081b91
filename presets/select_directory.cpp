// The Select directory dialog: drives, the sub-folders of the current folder, new and delete folder.
#include "presets/select_directory.h"

#include <algorithm>
#include <filesystem>

#include "ask_create_folder.h"
#include "moduledb/mirror/folder_delete.h"
#include "moduledb/mirror/pc_folders.h"
#include "platform/data_root.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/user_dialogs.h"
#include "presets/folder_name.h"

namespace fs = std::filesystem;

namespace {

// Item data of the ".." row. With all bits set it also passes the FILE_ATTRIBUTE_DIRECTORY test,
// so code that must tell a real folder from ".." has to compare with kUpItem itself.
constexpr DWORD_PTR kUpItem = DWORD_PTR(-1);
constexpr int kHiddenAttribute = 0x02;

const char* kBadNameText = "Folder name cannot contain any of the following characters: \n"
                           "         \\ / : * ? \" < > |";

// Asks the shell for the index of a folder icon in the system image list. RefreshFolderList gives
// this one index to each row, so no shell query per folder is needed.
int FolderIcon() {
    SHFILEINFO info;
    SHGetFileInfo("C:\\Windows\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    return info.iIcon;
}

// The current folder's local form.
std::string Local(const std::string& path) {
    return DataPath(path);
}

} // namespace

D_SelectDirectory::D_SelectDirectory(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_SelectDirectory::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_DESTROY, &D_SelectDirectory::OnDestroy>(),
                                    OnCommand<&D_SelectDirectory::OnSelchangeDrive>(IDC_DRIVE, CBN_SELCHANGE),
                                    OnNotify<&D_SelectDirectory::OnDblclkFolder>(IDC_FOLDERS, NM_DBLCLK),
                                    OnCommand<&D_SelectDirectory::OnNewFolder>(IDC_NEW),
                                    OnCommand<&D_SelectDirectory::OnDeleteFolder>(IDC_DELETE),
                                }};
    return &map;
}

void D_SelectDirectory::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DRIVE, m_DriveBox);
    DDX_Control(pDX, IDC_FOLDERS, m_FolderList);
}

// The base call comes first because it runs the data exchange that binds m_DriveBox and
// m_FolderList. The image lists must be set before rows are inserted with icon indexes, and the
// drive row is chosen before the folder list is filled from m_szPath.
BOOL D_SelectDirectory::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nSelectItem = 0;
    m_DriveStrings = GetLogicalDriveStrings();
    SHFILEINFO info;
    // For this query the shell returns the handle of the system image list, which the process
    // shares and the dialog does not own. OnDestroy therefore detaches it instead of letting the
    // wrapper destroy it.
    m_SystemIcons.Attach(reinterpret_cast<HIMAGELIST>(
        SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON)));
    m_DriveBox.SetImageList(&m_SystemIcons);
    m_FolderList.SetImageList(&m_SystemIcons, LVSIL_SMALL);
    m_FolderList.SetView(LV_VIEW_SMALLICON);

    int inserted = 0;
    for (std::string& drive : m_DriveStrings) {
        if (drive.empty()) continue;
        // Raises the letter in the stored string itself, so the label reads "(C:)" and the
        // comparison with the first letter of m_szPath works for a path that starts with a
        // capital.
        if (drive[0] >= 'a' && drive[0] <= 'z') drive[0] = char(drive[0] - 'a' + 'A');
        SHGetFileInfo(drive.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        const std::string text = std::string("(") + drive[0] + ":)";
        COMBOBOXEXITEM item;
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
        item.iItem = inserted;
        item.pszText = text.c_str();
        item.iImage = item.iSelectedImage = info.iIcon;
        // The row keeps the address of the string inside m_DriveStrings, and OnSelchangeDrive
        // reads the path through it. The vector must not grow or be reassigned while the combo box
        // can still be used.
        item.lParam = LPARAM(&drive);
        if (m_DriveBox.InsertItem(&item) < 0) {
            MessageBox(this, "Error adding driveCtrl item", "Warning", MB_OK | MB_ICONEXCLAMATION);
            // A failed insert does not advance the counter, so the next drive takes the same row
            // and the rows stay without gaps.
            continue;
        }
        if (!m_szPath.empty() && drive[0] == m_szPath[0]) m_nCurrentDrive = inserted;
        ++inserted;
    }
    if (m_nCurrentDrive >= 0) m_DriveBox.SetCurSel(m_nCurrentDrive);
    RefreshFolderList();
    SelectAndFocus(m_nSelectItem);
    return TRUE;
}

void D_SelectDirectory::OnDestroy() {
    m_DriveStrings.clear();
    // Gives up the shared handle without destroying the system image list.
    m_SystemIcons.Detach();
}

// Rebuilds the list from m_szPath, which must end in a backslash. m_nSelectItem changes only when
// a folder named m_szSelectName turns up; otherwise it keeps its old value, which is why
// SelectAndFocus checks the range.
void D_SelectDirectory::RefreshFolderList() {
    m_FolderList.DeleteAllItems();
    m_nItemCount = 0;
    m_nWidest = 0;
    m_Entries.clear();
    SetDlgItemText(IDC_PATH, m_szPath);
    const int icon = FolderIcon();

    CDC* dc = m_FolderList.GetDC();
    auto width = [dc](const std::string& text) { return dc ? dc->GetTextExtent(text).cx : 0; };
    // A path of three characters is a drive root such as "C:\", which has no parent and so gets no
    // ".." row.
    if (m_szPath.size() != 3) {
        m_FolderList.InsertItem(m_nItemCount, "..", icon);
        m_FolderList.SetItemData(m_nItemCount, kUpItem);
        // The longer text is measured instead of "..", which sets a lower limit for the column
        // width when the folder names are short.
        m_nWidest = std::max(m_nWidest, width("[Up one directory]"));
        ++m_nItemCount;
    }

    // Folders only, hidden ones too; "." and ".." are no entries of their own.
    std::error_code ec;
    // The error_code forms keep exceptions out: a missing or unreadable folder simply ends the
    // loop and leaves the list with at most its ".." row.
    for (fs::directory_iterator it(Local(m_szPath), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (!it->is_directory(kind)) continue;
        const std::string name = it->path().filename().string();
        if (name.empty() || name == "." || name == "..") continue;
        // A leading dot marks a folder as hidden: ".git" gets 0x10 | 0x02 = 0x12. The directory
        // bit is set on each entry because the double click and delete handlers test it.
        const int attributes = int(FILE_ATTRIBUTE_DIRECTORY) | (name[0] == '.' ? kHiddenAttribute : 0);
        m_Entries.push_back({icon, attributes, name});
    }
    // The directory iterator promises no order. The comparison is by character code, so "Zoo"
    // comes before "abc".
    std::sort(m_Entries.begin(), m_Entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    for (const FolderEntry& e : m_Entries) {
        if (m_FolderList.InsertItem(m_nItemCount, e.name, e.icon) < 0) {
            MessageBox(this, "Error adding item!", "Warning", MB_OK | MB_ICONEXCLAMATION);
            break;
        }
        m_FolderList.SetItemData(m_nItemCount, DWORD_PTR(e.attributes));
        if (e.name == m_szSelectName) m_nSelectItem = m_nItemCount;
        m_nWidest = std::max(m_nWidest, width(e.name));
        ++m_nItemCount;
    }
    if (dc) m_FolderList.ReleaseDC(dc);
    m_FolderList.SetColumnWidth(0, m_nWidest + 35);
    m_Entries.clear();
}

// Returns the lowest selected row, or -1 when nothing is selected.
int D_SelectDirectory::SelectedItem() const {
    for (int i = 0; i < m_FolderList.GetItemCount(); ++i)
        if (m_FolderList.GetItemState(i, LVIS_SELECTED)) return i;
    return -1;
}

void D_SelectDirectory::SelectAndFocus(int item) {
    // At a drive root without folders the list is empty, so even row 0 is out of range here.
    if (item < 0 || item >= m_FolderList.GetItemCount()) return;
    m_FolderList.SetItemState(item, TRUE);
    m_FolderList.EnsureVisible(item);
    m_FolderList.SetFocus();
}

void D_SelectDirectory::OnSelchangeDrive() {
    const int row = m_DriveBox.GetCurSel();
    COMBOBOXEXITEM item;
    item.mask = CBEIF_LPARAM;
    item.iItem = row;
    if (row < 0 || !m_DriveBox.GetItem(&item) || !item.lParam) return;
    m_nCurrentDrive = row;
    // Replaces the whole path by the drive's root; the folder that was open on the former drive is
    // not remembered.
    m_szPath = *reinterpret_cast<const std::string*>(item.lParam);
    RefreshFolderList();
}

void D_SelectDirectory::OnDblclkFolder(NMHDR* header, LRESULT* result) {
    if (result) *result = 0;
    const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
    // A double click beside the rows arrives with item -1 and is dropped here.
    if (row < 0 || row >= m_FolderList.GetItemCount()) return;
    const DWORD_PTR data = m_FolderList.GetItemData(row);
    if (!(data & FILE_ATTRIBUTE_DIRECTORY)) return;
    if (data == kUpItem) {
        // One level up: cut after the second-last backslash.
        const std::size_t last = m_szPath.find_last_of('\\', m_szPath.size() >= 2 ? m_szPath.size() - 2 : 0);
        if (last == std::string::npos) return;
        // With "C:\A\B\" the search starts at index 5, before the final backslash, and finds the
        // one at index 4. Erasing from index 5 leaves "C:\A\".
        m_szPath.erase(last + 1);
    } else {
        // The added backslash keeps m_szPath ready for a name to be appended directly, as the new
        // and delete handlers do.
        m_szPath += m_FolderList.GetItemText(row, 0) + "\\";
    }
    RefreshFolderList();
}

void D_SelectDirectory::OnNewFolder() {
    D_FolderName ask(nullptr);
    if (ask.DoModal() != IDOK || ask.m_strFolderName.empty()) return;
    const std::string& name = ask.m_strFolderName;
    if (!IsValidFolderName(name.c_str())) {
        MessageBox(this, kBadNameText, "WARNING", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    AskCreateFolder(Local(m_szPath + name), true);
    // Must be set before the refresh, which looks for this name and puts its row into
    // m_nSelectItem for the call below. If the folder is not found, the former row is selected
    // instead.
    m_szSelectName = name;
    RefreshFolderList();
    SelectAndFocus(m_nSelectItem);
}

void D_SelectDirectory::OnDeleteFolder() {
    const int row = SelectedItem();
    if (row < 0) return;
    const DWORD_PTR data = m_FolderList.GetItemData(row);
    // The ".." row needs its own test because it carries the directory bit too. Without it, the
    // parent of the current folder would be handed to DeleteFolderTree.
    if (data == kUpItem || !(data & FILE_ATTRIBUTE_DIRECTORY)) return;
    if (MessageBox(this, "Are you sure?", "Warning", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
    DeleteFolderTree(Local(m_szPath + m_FolderList.GetItemText(row, 0)));
    RefreshFolderList();
}

// Leaves the result in m_szPath. A selected folder is appended without a closing backslash, giving
// "C:\A\B"; with no selection, or with ".." selected, the current folder stays as "C:\A\".
void D_SelectDirectory::OnOK() {
    const int row = SelectedItem();
    if (row >= 0 && m_FolderList.GetItemData(row) != kUpItem) m_szPath += m_FolderList.GetItemText(row, 0);
    EndDialog(IDOK);
}
