// "Folder Name": the name of a new folder.
#pragma once

#include <string>

#include "platform/dialog.h"

class D_FolderName : public CDialog {
  public:
    static constexpr UINT IDD = 447;
    static constexpr int IDC_NAME = 2090;

    explicit D_FolderName(CWnd* parent);
    void OnOK() override;

    std::string m_strFolderName; // after IDOK: the text typed
};
