// "Select directory": the program's own folder browser. Paths are in the drive form of the data root
// ("C:\" is the data root, every folder shown lies below it) and end in '\'.
#pragma once

#include <string>
#include <vector>

#include "platform/common_controls.h"
#include "platform/dialog.h"
#include "platform/image_list.h"

class D_SelectDirectory : public CDialog {
  public:
    static constexpr UINT IDD = 445;
    enum : int { IDC_DRIVE = 2000, IDC_FOLDERS = 2088, IDC_PATH = 2089, IDC_NEW = 103, IDC_DELETE = 104 };

    explicit D_SelectDirectory(CWnd* parent);

    BOOL OnInitDialog() override;
    // A folder item (not "..") selected: m_szPath gets its name, without a trailing '\'; otherwise
    // m_szPath stays as it is, with its '\'.
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

    // Lists the sub-folders of m_szPath.
    void RefreshFolderList();

    std::string m_szPath = "C:\\";           // the current folder; the result after IDOK
    std::string m_szSelectName;              // the sub-folder to select after the next listing
    int m_nSelectItem = 0;                   // list index of the item to select
    std::vector<std::string> m_DriveStrings; // "X:\" per drive
    int m_nCurrentDrive = -1;                // index in the drive box
    int m_nWidest = 0;                       // widest item text, in pixels
    int m_nItemCount = 0;

    CComboBoxEx m_DriveBox;
    CListCtrl m_FolderList;

  private:
    struct FolderEntry {
        int icon;
        int attributes;
        std::string name;
    };

    void DoDataExchange(CDataExchange* pDX) override;
    void OnDestroy();
    void OnSelchangeDrive();
    void OnDblclkFolder(NMHDR* header, LRESULT* result);
    void OnNewFolder();
    void OnDeleteFolder();
    // The selected item, -1 without one.
    int SelectedItem() const;
    void SelectAndFocus(int item);

    CImageList m_SystemIcons;
    std::vector<FolderEntry> m_Entries;
};
