// The module information list: the report "ModuleInfo.TXT" of one RUV-8004 or ZOL-8000 module (its
// ExData record, hardware, SDRAM and BIOS lines, a raw copy of each flash file, then the decoded
// "Module.sys" and "Latest"), built under a chosen folder.
#pragma once

#include <cstdio>
#include <string>

#include "platform/dialog.h"
#include "platform/win_gui_types.h"

class CZOL_Net;

class D_ModuleInfoList : public CDialog {
  public:
    static constexpr UINT IDD = 376;
    // The file that marks a module folder as this dialog's own: only such a folder is deleted.
    static constexpr const char* kFolderMark = "ModuleInfoList.folder";

    // Link kind 1: connect to `ip`, 2: the current link and module (never opened or closed here),
    // any other: detect on COM `com`; kinds other than 2 use link object 1 and close it at the end.
    D_ModuleInfoList(CWnd* parent = nullptr, BYTE linkKind = 2, const std::string& ip = {}, BYTE com = 1);

    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;
    void OnBrowse();
    void OnCheck();
    // Copies the module's flash files (at most 31 listed) into the report folder.
    void DownloadModuleFiles(int link, int id);

    // The lines of the local "Module.sys" copy at `path` (a missing file reads as zeros). TRUE after
    // writing; FALSE, nothing written, unless the type is 17 or of family 15. A family-15 module older
    // than 2006-11-14 gets its DVI switch byte from the file.
    BOOL WriteModuleSysReport(int id, const std::string& path, int type, std::FILE* report);
    // The lines of the local "Latest" copy at `path` for `*processCount` processes (the count byte of
    // "Module.sys"). FALSE, nothing written, for a missing file, a wrong CRC (said in a message box)
    // or a type other than 17 or of family 15.
    BOOL WriteLatestReport(int id, const std::string& path, int type, std::FILE* report,
                           const BYTE* processCount);

    std::string m_strSavePath;
    std::string m_strReportFolder;
    std::string m_strIP;
    BYTE m_nCOM;
    BYTE m_LinkKind;

  private:
    void Status(const std::string& text);
    // The link object and module reached, or nullptr (said nothing).
    CZOL_Net* Connect(int* link, int* id, int* type, bool* network);
    void CloseLink(CZOL_Net& net, bool network);
    void WriteExDataLines(CZOL_Net& net, int id, bool network, BYTE boardState, std::FILE* report);
    std::string BIOSVersionText(CZOL_Net& net, int link, int id, int type, bool network);
    void WriteModelLine(CZOL_Net& net, int link, int id, std::FILE* report);
};
