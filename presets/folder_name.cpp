// The Folder Name dialog.
#include "presets/folder_name.h"

// Copies the typed name into m_strFolderName before OK closes the dialog.
D_FolderName::D_FolderName(CWnd* parent) : CDialog(IDD, parent) {}

void D_FolderName::OnOK() {
    m_strFolderName = GetDlgItemText(IDC_NAME);
    EndDialog(IDOK);
}
