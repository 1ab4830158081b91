// "Check Module Information": the current link's modules compared with a backup folder (New, Abnormal
// and Normal modules listed) and the differing ones, or all with "Forces", restored from it. Mode 1,
// "Copy Preset File", has buttons that do nothing.
#pragma once

#include <string>

#include "platform/dialog.h"

class D_CheckModuleInfo : public CDialog {
  public:
    static constexpr UINT IDD = 425;
    static constexpr int kForces = 1873, kRestore = 2048, kPath = 1912, kBrowse = 1911, kList = 1557;

    D_CheckModuleInfo(CWnd* parent, int mode);

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    const MessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnRestore();
    void OnBrowse();
    // The list "Check result" for m_strPath.
    void CheckBackup();

    std::string m_strPath; // the backup base folder, ending in '/'
    BYTE m_bRestored = 0;  // 1 once a module was restored
    BYTE m_nMode;          // 0 check and restore, 1 copy preset file
};
