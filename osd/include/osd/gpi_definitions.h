// "GPI Definitions ": each of a module's eight input pins as a tally, a preset or (even pins) a clock
// trigger, inputs or outputs, and the TEQ-8000 group or the independent preset load.
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"

class D_GPIDefinitions : public CDialog {
  public:
    static constexpr UINT IDD = 366;
    enum : UINT {
        IDC_INPUTS = 1806,
        IDC_OUTPUTS = 1807,
        IDC_TEQ_BOX = 1784,
        IDC_GROUP = 1908,
        IDC_GROUP_STATIC = 1909,
        IDC_SYNC_TO_MASTER = 2093,
        IDC_INDEPENDENT = 2094,
        IDC_COUNT_UP = 1790,
        IDC_COUNT_DOWN = 1795,
        IDC_PAUSE = 1800,
        IDC_NEXT_PRESET_TIME = 1805,
    };
    // The pin radios: first id of pin n (1..8), and its Tally, Preset and clock-trigger ids.
    static int TallyId(int pin);
    static int PresetId(int pin);
    static int TriggerId(int pin); // 0 on odd pins
    static constexpr int kLeftSubid[4] = {1700, 1701, 1957, 1956};
    static constexpr int kRightSubid[4] = {2078, 2079, 1959, 1958};
    static constexpr int kTrigger[4] = {1808, 1809, 1810, 1811};

    D_GPIDefinitions(CWnd* parent, int link, int moduleId, int subId);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void DoDataExchange(CDataExchange* pDX) override;

    int m_nLink, m_nID, m_nSubID;
    DWORD m_BIOS = 0;
    BYTE m_Groups[4] = {255, 255, 255, 255}; // the "Group" combo's group numbers
    int m_nGroups = 1;

    CButton m_LeftSubid[4], m_RightSubid[4];
    CStatic m_Triggers[4];
    CComboBox m_Group;
    CButton m_SyncToMaster, m_Independent;

  private:
    void EnablePins(bool enable);
    void EnableTallies(int first, int last, bool enable);
    void EnableClockTriggers(bool enable);
    void EnableTriggerStatics(bool enable);
    // The radios of the active sub-IDs' pins and their left boxes (inputs), or their triggers and
    // right boxes (outputs), of a type-20 module.
    void EnableActiveSubIds(bool outputs);
    int ActiveSubIds() const; // by sub-type: 1, 2 or 4; 0 for other values
    void FillGroups();
    bool ClockTriggersLocked(BYTE stateMask) const;
};
