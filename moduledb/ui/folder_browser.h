// The folder browser: the user picks a folder below an optional root.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

class CWnd;

class CFolderBrowser {
  public:
    CFolderBrowser() = default;
    virtual ~CFolderBrowser() = default;

    // 1 with the chosen folder in m_szPath (its name in m_szDisplayName); 0 when the root folder does not
    // exist, the user cancels, the choice is no folder or outside the root, or the selection check refuses.
    int Browse(CWnd* owner);
    // Whether OK may take this folder; may fill the status text. Accepts every folder.
    virtual BOOL SelectionCheck(const std::string& path, std::string* statusText);

    std::string m_szCaption;
    std::string m_szPath;
    std::string m_szRoot;
    std::string m_szInitial;
    std::string m_szTitle;
    std::string m_szDisplayName;
    int m_nImage = 0;
    int m_bStatusText = 0;
};
