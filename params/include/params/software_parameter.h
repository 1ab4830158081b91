// "Software Parameter" (Settings > System Parameter > Advanced): the broadcast load-file route, the
// automatic backup, the no-signal picture size, the data folder location and the link's backup path.
// The check boxes and the NTSC/PAL choice are written to the program INI as they are clicked; a
// changed data folder location moves the data tree and the backups at OK.
#pragma once

#include <string>

#include "platform/dialog.h"

class D_Progress;

class D_SoftwareParameter : public CDialog {
  public:
    static constexpr UINT IDD = 379;

    explicit D_SoftwareParameter(CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    const MessageMap* GetMessageMap() const override;

    BYTE m_SavedUseSoftwareDirectory = 0; // G_UseSoftwareDirectory at opening
    CEdit* m_BackupPath = nullptr;        // 1995
    CButton* m_Browse = nullptr;          // 1994
    CButton* m_UseBroadcast = nullptr;    // 1952
    CButton* m_AutoBackup = nullptr;      // 1953

  protected:
    // After each file a data move copies: the progress bar to `count`.
    virtual void OnCopyProgress(D_Progress& progress, int count);

  private:
    void OnCmdMsg(WPARAM wParam, LPARAM lParam); // the radios and the two check boxes
    void OnBrowse();
    void EnableBackupPath(bool enable);
    void StoreBackupPath(const std::string& path);
    // Copies the data tree and the backups to the place the folder choice gives; false, with the
    // operator told, when the new place and the old one overlap.
    bool MoveData();
};

// The key of the current link's backup path in "LocalSystemInfo.inf" [G_BackupPath]: "IP%d.%d.%d.%d"
// of link 1 in the network modes, "COM_%d" of the current link otherwise.
std::string SoftwareParameterLinkKey();

// Files below `folder` (ending in '/'), "." and ".." passed over by name; mode 1 also passes over
// entries named "Backup" in any case.
int CountFolderFiles(const std::string& folder, int mode);

// `path` shortened for display to `budget` pixels in the font of `window`: the folders after the first
// separator are replaced by "..." one more at a time ("/a/b/c/" -> "/.../b/c/" -> "/.../c/" -> "/.../");
// without a window the path stays whole.
std::string ShortenPathForDisplay(const std::string& path, int budget, const CWnd* window);
