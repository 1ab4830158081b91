// "Simulation": where simulation data comes from or goes to. The saved simulation folders of
// "SimulationFolder.ini" (program folder, section [SimulationFolder]) or a path in the edit box,
// for the exit sequence's save (mode 0), start-up's load (mode 1, the path is the simulator's csv
// file) and the Check Module Information restore (mode 2, the path is a backup folder).
#pragma once

#include <string>

#include "platform/dialog.h"

class D_Simulation : public CDialog {
  public:
    static constexpr UINT IDD = 446;
    static constexpr int kMaxFolders = 256;

    // Restore mode: backupPath is the opener's backup path (ending in '/'), read at opening and
    // replaced at once by a valid Browse choice; may be null.
    D_Simulation(CWnd* parent, int mode, std::string* backupPath = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

    BYTE m_nMode;                         // 0 save, 1 load, 2 restore
    std::string m_strFolder[kMaxFolders]; // the saved folders, in list order
    int m_nFolderCount = 0;               // names now in the list
    int m_nOpenCount = 0;                 // names read from the file
    BYTE m_bUsePath = 0;                  // source: 0 a saved folder (list mode), 1 the edit's path
    std::string m_szResultFolder;         // after IDOK
    std::string m_szResultPath;           // after IDOK in path mode
    std::string m_szResultFolderName;     // after IDOK in path mode: the result folder's own name
    CButton* m_DeletePath = nullptr;      // 2091
    CButton* m_Browse = nullptr;          // 2092
    CListBox* m_FolderList = nullptr;     // 2082
    CButton* m_NewPath = nullptr;         // 1995
    CEdit* m_PathEdit = nullptr;          // 2085

  private:
    void OnCmdMsg(WPARAM wParam, LPARAM lParam); // the two radios
    void OnNewPath();
    void OnDeletePath();
    void OnBrowse();
    void SetListMode(bool list);
    // Asks for a folder below the data root in the program's folder browser, starting at `start`
    // with its sub-folder `select` chosen; the choice without a trailing '/', empty when none.
    std::string ChooseFolder(const std::string& start, const std::string& select = {});
    // Restore mode: the folder holds the link's backup folder; otherwise the user is told.
    bool HoldsLinkBackup(const std::string& folder);
    // A path with a line break cannot go into the INI file: the user is told.
    bool RefusedName(const std::string& path);

    std::string* m_pBackupPath;
};

// "SimulationFolder.ini" in the program folder, and the simulation root below the data folder.
std::string SimulationFolderIni();
std::string SimulationRoot();
