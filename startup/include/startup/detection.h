// The detection dialog (template 136): mode 0 finds and synchronises the modules at start-up and reports
// them; mode 1 lists the modules whose serial baud rate changed since start-up, for the exit sequence.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/menu.h"

class D_ConfigurationReport : public CDialog {
  public:
    static constexpr UINT IDD = 136;
    static constexpr UINT IDR_ACCELERATORS = 330;
    static constexpr UINT ID_SET_DEFAULT_TO_EEPROM = 1437; // Ctrl+Alt+Shift+F8
    static constexpr UINT ID_REPEATED_SYNC_TEST = 1485;    // sent by nothing of this build
    D_ConfigurationReport(CWnd* parent, int mode);

    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;
    // The hidden keys of accelerator table 330 first; a translated key goes no further.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The whole start-up detection: every link of the connection mode, its modules and their files.
    void DetectAndSyncModules();
    // [Module Output Position] of the program INI for every found module.
    void ReadModuleOutputPositions();
    // Mode 1: the modules whose baud rate changed.
    void FillBaudChangeList();
    // The write-and-verify test of the module files behind command 1485: `rounds` passes, 0 for ever.
    // Each pass detects again, writes the group table and the mirror's "System.agi", "Latest" and
    // "Module.sys" to every group member, burns them and compares what the module gives back with the
    // files it held at the start. A pass that finds no module writes nothing and keeps its count.
    void RunRepeatedSyncTest(int rounds);

    signed char m_SetMonitorPos = 0;
    BYTE m_Mode;
    HACCEL m_hAccel = nullptr; // table 330
    BYTE m_FoundAny = 0;
    CButton* m_btnNo = nullptr;     // 7
    CButton* m_btnCancel = nullptr; // 2
    CButton* m_btnOK = nullptr;     // 1
    CStatic* m_title = nullptr;     // 1013
    CListCtrl* m_list = nullptr;    // 1143
    // Mode 1: cleared by "No" (close without saving the "Latest" files); the exit sequence reads it.
    BYTE m_SaveAfterBaudReport = 1;
    // Links whose network connection failed in the last run (their labels); the others were tried.
    std::vector<std::string> m_FailedLinks;

  private:
    LRESULT OnDetectStatus(WPARAM wParam, LPARAM lParam);
    void OnNoButton();
    void OnSetDefaultToEEPROM();
    void OnRepeatedSyncTest();
    void InsertColumns(int idWidth);
    bool SerialScan();
    void ParallelScan();
    void SequentialScan();
    // The link loop over links 1 to 10; false when detection ended early.
    bool LinkLoop();
    void AddRows(const std::string& label, const std::string rows[2]);
};

// The report label of a link: "IP " and the dotted address in the IP modes, else "Com : %d".
std::string LinkLabel(int link);

// Waits until every probe of the last parallel COM scan has ended, also those that reported after the
// scan gave up on them (their link objects are theirs until then); false on time-out.
bool WaitForParallelProbes(int timeoutMs);

// The folders of this run, named after the first link: backup path and the PC mirror.
void PrepareRunFolders(const std::string& folderName);
