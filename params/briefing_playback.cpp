// The Briefing's playback: Play and Pause, Next, Stop, Repeat, a click on a row, and the calls of the
// output set-up. Auto play runs on the Option panel's timed play.
#include <cstdio>

#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "params/briefing.h"
#include "platform/user_dialogs.h"

namespace {

void Trace(const char* text) {
    TraceDataEx(0, text, 0, nullptr, 0);
}

} // namespace

// Play locks these and EnableAfterPlay frees them again, so the list and its file cannot be
// changed from the dialog while entries are being loaded from it. IDOK is in the set too; Play,
// Next, Stop and the list itself are switched separately.
void D_Briefing::EnableEditing(BOOL enable) {
    for (int id : {kAuto, kManual, kAdd, kRemove, kAlteration, kLoad, kSave, kClear, kInsert, IDOK})
        EnableDlgItem(id, enable);
}

void D_Briefing::EnableAfterPlay() {
    Control<CButton>(kPlay)->SetBitmap(&m_hbmPlay);
    EnableDlgItem(kNext, FALSE);
    EnableDlgItem(kStop, FALSE);
    EnableDlgItem(kPlay, TRUE);
    EnableDlgItem(kList, TRUE);
    EnableEditing(TRUE);
}

void D_Briefing::EnableNextForRow() {
    // Next is greyed only on the last row with Repeat off. With 5 entries, row 4 gives 4 >= 4 and
    // greys it; with Repeat on it stays enabled, because OnNext then wraps to row 0.
    EnableDlgItem(kNext, m_nCurrent >= m_nCount - 1 && m_isrepeat == 0 ? FALSE : TRUE);
}

void D_Briefing::LoadEntry(int index) {
    D_Option* panel = Panel();
    // G_BriefProcess has 100 slots, so 0 to 99 are the only indexes read; any other index, or no
    // panel, loads nothing.
    if (!panel || index < 0 || index >= 100) return;
    const std::string& path = G_BriefProcess[index].path;
    const int link = G_V.G_nCom;
    // The range test comes first so that a link outside the slots never indexes G_LinkInUse. It
    // then takes the preset path.
    if (link >= 1 && link < kLinkSlots && G_LinkInUse[link] == 1)
        panel->LoadGroupFile(path);
    else
        panel->LoadPresetFile(path, 1);
    // A preset carries the layout flags of the module it was saved from: the modules stay in the
    // Briefing layout while the dialog is open, so that the play goes on.
    for (int id : m_Marked)
        G_Module[m_nLink][id].I_IsBriefingLayout() = 1;
}

// One button with three jobs: from the stopped state it starts manual or automatic play, and once
// running it toggles between pause and resume. m_isstop separates the first two from the third;
// m_ispush is 1 while paused.
void D_Briefing::OnPlay() {
    // 1.
    if (m_nCount == 0) return;
    if (m_nCurrent == -1) m_nCurrent = 0;
    Trace("Play Button");
    D_Option* panel = Panel();
    if (m_isstop == 1) {
        // 2.
        EnableDlgItem(kAuto, FALSE);
        EnableDlgItem(kManual, FALSE);
        // In manual play a click on a row loads it, so the list stays enabled; in automatic play
        // the timer chooses the row.
        EnableDlgItem(kList, m_isstep == 1 ? TRUE : FALSE);
        EnableEditing(FALSE);
        // This must be cleared before LoadEntry: a load that fails can call StopPlayList, which
        // sets it back to 1, and the automatic branch tests it afterwards to decide whether to
        // start the timer.
        m_isstop = 0;
        if (m_isstep == 1) {
            // 3.
            EnableDlgItem(kStop, TRUE);
            EnableDlgItem(kPlay, FALSE);
            EnableNextForRow();
            ScrollToRow(m_nCurrent);
            if (panel) panel->DisablePanel();
            LoadEntry(m_nCurrent);
            if (panel) panel->RefreshPanel();
        } else {
            // 4.
            Control<CButton>(kPlay)->SetBitmap(&m_hbmPause);
            EnableDlgItem(kStop, TRUE);
            EnableDlgItem(kNext, FALSE);
            ScrollToRow(m_nCurrent);
            const tbriefprocess& e = G_BriefProcess[m_nCurrent];
            char text[48];
            // Three ints take at most 33 characters and the separators 6, so 40 bytes with the
            // ending NUL fit into the 48.
            std::snprintf(text, sizeof text, "%d : %d : %d", e.hours, e.minutes, e.seconds);
            SetCountdown(text);
            if (panel) {
                panel->DisablePanel();
                // m_PlayIdle is 1 while a play is paused, so a fresh start clears it before the
                // timed play begins.
                panel->m_PlayIdle = 0;
            }
            LoadEntry(m_nCurrent);
            // The load may have stopped the list (its output failed to start).
            if (m_isstop == 0 && panel) panel->StartTimedPlay(m_nCurrent, m_nCount);
        }
        return;
    }
    // 5.
    if (m_ispush == 1) {
        m_ispush = 0;
        Trace("m_ispush=FALSE");
        if (panel) {
            panel->m_PlayIdle = 0;
            panel->DisablePanel();
        }
        Control<CButton>(kPlay)->SetBitmap(&m_hbmPause);
    } else {
        m_ispush = 1;
        Trace("m_ispush=TRUE");
        if (panel) {
            panel->m_PlayIdle = 1;
            panel->RefreshPanel();
        }
        // The picture shows what the next click does: Play while paused, Pause while running.
        Control<CButton>(kPlay)->SetBitmap(&m_hbmPlay);
    }
}

void D_Briefing::OnNext() {
    if (m_nCurrent == -1) m_nCurrent = 0;
    // At the last row with Repeat on, the list is scrolled back by the current row number and the
    // row set to -1, so that the increment below lands on row 0.
    if (m_isrepeat == 1 && m_nCurrent >= m_nCount - 1) {
        ScrollRows(-m_nCurrent);
        RepaintDialog();
        m_nCurrent = -1;
    }
    ++m_nCurrent;
    if (m_nCurrent >= m_nCount - 1 && m_isrepeat == 0) EnableDlgItem(kNext, FALSE);
    SelectRow(m_nCurrent);
    // Rows 0 to 4 are reached without scrolling; from row 5 on, each step moves the list up by one
    // row.
    if (m_nCurrent >= 5) {
        ScrollRows(1);
        RepaintDialog();
    }
    D_Option* panel = Panel();
    if (panel) panel->DisablePanel();
    LoadEntry(m_nCurrent);
    if (panel) panel->RefreshPanel();
}

void D_Briefing::OnClickList(NMHDR*, LRESULT* result) {
    if (result) *result = 0;
    const int row = PlayList().GetNextItem(-1, LVNI_SELECTED);
    // Nothing is selected after a click beside the rows, so the current row is marked again and
    // the play position stays.
    if (row < 0) {
        SelectRow(m_nCurrent);
        return;
    }
    // The clicked row becomes current even when stopped, so the next Play starts there; it is
    // loaded at once only during manual play.
    m_nCurrent = row;
    if (m_isstop == 0 && m_isstep == 1) {
        LoadEntry(m_nCurrent);
        EnableNextForRow();
    }
}

// The timed play is ended first because that test needs m_isstop as it was: once it is set to 1, a
// running automatic play can no longer be told from a stopped one.
void D_Briefing::Stop(bool trace) {
    // 1.
    if (m_isauto == 1 && m_isstep == 0 && m_isstop == 0)
        if (D_Option* panel = Panel()) panel->StopTimedPlay();
    // 2.
    m_isstop = 1;
    m_ispush = 0;
    if (trace) {
        Trace("m_isstop=TRUE");
        Trace("m_ispush=FALSE");
    }
    // 3-4.
    EnableAfterPlay();
    SetCountdown("0 : 0 : 0");
    // 5-6.
    if (m_nCurrent >= m_nCount - 1) {
        ScrollRows(-m_nCurrent);
        RepaintDialog();
        m_nCurrent = 0;
    }
    SelectRow(m_nCurrent);
    EnableDlgItem(kList, TRUE);
}

void D_Briefing::OnStop() {
    Stop(true);
}

void D_Briefing::StopPlayList() {
    Stop(false);
}

void D_Briefing::OnRepeat() {
    m_isrepeat = m_isrepeat ? 0 : 1;
    Trace(m_isrepeat ? "m_isrepeat=TRUE" : "m_isrepeat=FALSE");
    // Repeat changes the state of Next only on the last row of a manual play; when stopped or in
    // automatic play Next stays greyed.
    if (m_isstop == 0 && m_isstep == 1) EnableNextForRow();
}

void D_Briefing::ShowModuleInitError() {
    MessageBox(this, "Initialing Module Error", "Error", MB_ICONEXCLAMATION);
}
