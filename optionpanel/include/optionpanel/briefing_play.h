// The Briefing dialog as the panel's timed play drives it. The dialog implements this beside its
// CDialog base; the panel reaches it through m_pBriefing.
#pragma once

#include <string>

class CListCtrl;

class BriefingPlay {
  public:
    virtual ~BriefingPlay() = default;
    // The play list (control 1248); column 0 holds the row numbers.
    virtual CListCtrl& PlayList() = 0;
    // The countdown static (1264).
    virtual void SetCountdown(const std::string& text) = 0;
    virtual void RepaintDialog() = 0;
    // After the last row: the Play button shows its play image, buttons 1261 and 1263 are disabled
    // and the Play button, the list, "Auto Play", "Play Manually", "Add", "Remove", "Alteration",
    // "Load", "Save", "Insert", "Clear" and "OK" enabled.
    virtual void EnableAfterPlay() = 0;
    // Loads entry index of G_BriefProcess into the current module or group.
    virtual void LoadEntry(int index) = 0;
    // Called by the output set-up while the dialog is open: the list stopped as by its Stop button,
    // and "Initialing Module Error" shown over the dialog.
    virtual void StopPlayList() = 0;
    virtual void ShowModuleInitError() = 0;

    int m_nCurrent = 0;
    int m_isstop = 1;   // 1: no play
    int m_ispush = 0;   // 1: the Play button is pushed to pause
    int m_isrepeat = 0; // 1: start again after the last row
};
