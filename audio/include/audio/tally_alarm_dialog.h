// "Tally & Alarm" (dialog 314): the older single-colour tally of a module, or of every member of the
// current group. Each change is stored at once and sent with the older tally command; Cancel puts the
// values back.
#pragma once

#include <vector>

#include "platform/dialog.h"

class D_TallyAlarm : public CDialog {
  public:
    static constexpr UINT IDD = 314;

    D_TallyAlarm(CWnd* parent, int link, int id, int mode);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    const MessageMap* GetMessageMap() const override;

    int m_nLink, m_nID, m_nMode;
    bool m_Changed = false;

  private:
    // Show, border flag and colour of one record, as they were at opening.
    struct Saved {
        int link, id;
        int show, border;
        BYTE colour[3];
    };

    void OnPaint();
    void OnShow();
    void OnBorderTally();
    void OnSelectColor();
    // The older tally command: the module four times, or every member after aligning it to the module.
    void Send();
    // Every member's stored values, as they are.
    void SendMembers();
    static void Restore(const Saved& s);
    // The group members that take the tally, each module once: on their own links, families 8, 9 and
    // 11 left out.
    std::vector<Saved> Members() const;

    Saved m_Saved{};                   // the dialog's own module
    std::vector<Saved> m_SavedMembers; // each member's own, in group mode
};
