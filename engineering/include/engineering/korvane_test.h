// The factory test dialog "KORVANE Test": one-call module commands, openers of the engineering tools,
// the chip register pages, and the timer-driven tests. Modeless; the Option panel keeps the one object.
#pragma once

#include <string>

#include "platform/dialog.h"

struct NMHDR;
class CZOL_Net;

class D_KorvaneTest : public CDialog {
  public:
    static constexpr UINT IDD = 320;
    explicit D_KorvaneTest(CWnd* parent);
    ~D_KorvaneTest() override;

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    const MessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // One-call commands.
    void OnCloseAllImage();
    void OnClearPresetFiles();
    void OnOpenCloseAllOSD();
    void OnSetEEPROMToDefault();
    void OnTestStandard();
    void OnSetAllEEPROMToDefault();
    void On24p();
    void OnFrameLockOn();
    void OnFrameLockOff();
    void OnDebugOn();
    void OnDebugOff();
    void OnClearPreset();
    void OnIncrementChange();
    void OnSpinDeltaPos(NMHDR* header, LRESULT* result);
    // The engineering dialogs, each modal without a parent.
    void OnCheckState();
    void OnRW1601Register();
    void OnSDRAMClockDelay();
    void OnDCLKShift();
    void OnSetCbCrOffset();

    // Register pages.
    void OnPageButton(UINT id);
    void OnRead();
    void OnRead256();
    void OnRead16();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnStep256(UINT id); // the −256 and +256 buttons of the rows
    void OnValueChange(UINT id);

    // Test loops and module checks.
    void OnTimer(UINT_PTR id);
    void OnTestCommandStart();
    void OnTestCommandEnd();
    void OnCheckAD9888();
    void OnTestCommunication();
    void OnModeTest();
    void OnOpenAllImage();
    void OnNormal24p();
    void OnAdjToDefault();
    void OnHDDataTest();
    void OnCropOn();
    void OnCropOff();
    void OnCheckAllSignal();
    void OnMonitor1920x1200();
    void OnMonitor1600x1200();
    void OnTimingFF();
    void OnTimingID();
    void OnGetVCM();
    void OnSelectSource(UINT id);
    void OnIPAsciiCommand();
    void OnCngBugFile();
    void OnCascadeInStatus();

    BYTE m_nLineStep = 1;
    int m_bTestCommandRun = 0;
    int m_bOSDOpen = 1;
    int m_nRowValue[3] = {};
    char m_szText[30] = {};
    BYTE m_nPage = 0;
    int m_bTimingOn = 0;
    int m_bRowUpdating[3] = {};
    int m_bCheckAD9888 = 0;
    int m_nTestCommandCount = 0;
    BYTE m_bTestRun = 0;
    int m_nModeStep = 0;
    char m_szTrace[512] = {};
    std::string m_strWindowReport;
    std::string m_strAddress[3];
    std::string m_strValue[3];
    int m_nProcess = 0;
    std::string m_strAsciiCommand;

    CButton m_ModeTest, m_Broadcast, m_TestCommunication, m_CheckAD9888;
    CComboBox m_Increment;
    CScrollBar m_Bar[3];
    CEdit m_HexValue[3], m_DecValue[3];
    CStatic m_TestCount;

  private:
    bool Word() const;
    int Type() const;         // the current module's type code
    int FirstProcess() const; // -1 when no process box is checked
    // The page's rows written, as its button does.
    void WritePage();
    void WriteRow(int row, CZOL_Net& net, int target, int type);
    // The row's value shown in its fields (change guard raised) and, when `moveBar`, its bar.
    void ShowRow(int row, int value, bool moveBar = true);
    void ReadRow(int row);
    void DumpBlock();
    void Dump9134();
    int AddressDigits() const;
    // Address text of a row checked against the page's digits: -1 skip, -2 error shown (and, for a
    // write, `stop` tells whether the write of the rows ends), else the address. Only a write skips a
    // page-14 or page-18 address longer than 4 characters silently.
    long RowAddress(int row, bool* stop);
    long ReadAddress(int row);
    void CheckAD9888Pass();
    void ModeTestPass();
};
