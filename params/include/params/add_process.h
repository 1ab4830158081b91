// "Add Process": one entry of the Briefing play list, its name, play time and preset file, written
// into G_BriefProcess on OK in the way the mode asks (append, rewrite, insert).
#pragma once

#include <string>

#include "platform/dialog.h"

class D_AddProcess : public CDialog {
  public:
    static constexpr UINT IDD = 236;
    enum Mode { kAdd = 0, kAlteration = 1, kInsert = 2 };

    // count: the entries of the list that opens the dialog; index: the slot OK writes.
    D_AddProcess(CWnd* parent, int count, int index, int mode);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

    int m_nCount;
    int m_nIndex;
    int m_nMode;
    std::string m_strProcessName;
    std::string m_strLoadFile;
    int m_h = 0, m_m = 0, m_s = 0;

  private:
    void OnChangeHour();
    void OnChangeMinute();
    void OnChangeSecond();
    void OnBrowse();
    // The field's number into value; above high the field shows high, below 0 it shows 0 (the change
    // that follows stores it).
    void TakeTime(int id, int high, int& value);
};
