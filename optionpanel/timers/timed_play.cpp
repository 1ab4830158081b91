// Timed preset play: the Briefing list stepped once a second (timer 3774), with its countdown, and
// each row's preset loaded when the row before it is due.
#include <algorithm>
#include <cstdio>

#include "controlwnd/control_wnd.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/briefing_play.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"
#include "platform/common_controls.h"

namespace {

// Plays a list of presets against a one-second timer. StartTimedPlay loads the first row's time
// into the countdown and arms the timer. OnPlayTick kills the timer, counts the elapsed time up
// and the countdown down, and arms it again only where play goes on. A row that falls due hands
// over to the next one, and the last row ends in EndTimedPlay unless repeat is on. m_PlayIdle is 0
// during play and 1 once it has stopped.
constexpr UINT_PTR kPlayTimer = 3774;
constexpr UINT kPlayMs = 1000;

std::string Countdown(int h, int m, int s) {
    char text[48];
    std::snprintf(text, sizeof text, "%d : %d : %d", h, m, s);
    return text;
}

void NumberRows(BriefingPlay& b, int count) {
    CListCtrl& list = b.PlayList();
    for (int k = 0; k < count && k < list.GetItemCount(); ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "%5d", k + 1);
        list.SetItemText(k, 0, text);
    }
}

// Takes the row height from row 1, so a list without that row is not scrolled. A negative count
// scrolls back towards the top.
void ScrollRows(BriefingPlay& b, int rows) {
    CListCtrl& list = b.PlayList();
    RECT r{};
    if (!list.GetItemRect(1, &r)) return;
    list.Scroll(SIZE{0, rows * (r.bottom - r.top)});
}

void SelectRow(BriefingPlay& b, int row) {
    CListCtrl& list = b.PlayList();
    for (int k = 0; k < list.GetItemCount(); ++k)
        list.SetItemState(k, k == row ? TRUE : FALSE);
    list.SetFocus();
}

bool InBriefingLayout() {
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return false;
    return G_Module[link][id].I_IsBriefingLayout() != 0;
}

} // namespace

// Gives null when the panel is absent or of another type, so callers test the result.
BriefingPlay* D_Option::Briefing() const {
    return dynamic_cast<BriefingPlay*>(m_pBriefing);
}

void D_Option::StartTimedPlay(int index, int count) {
    // Both limits keep later steps inside the 100 rows of G_BriefProcess.
    m_PlayIndex = std::clamp(index, 0, 99);
    m_PlayCount = std::clamp(count, 0, 100);
    m_ElapsedH = m_ElapsedM = m_ElapsedS = 0;
    const tbriefprocess& row = G_BriefProcess[m_PlayIndex];
    m_CountdownH = row.hours, m_CountdownM = row.minutes, m_CountdownS = row.seconds;
    DisablePanel();
    m_PlayIdle = 0;
    SetTimer(kPlayTimer, kPlayMs);
}

void D_Option::StopTimedPlay() {
    if (m_PlayIdle == 0) {
        KillTimer(kPlayTimer);
        if (BriefingPlay* b = Briefing()) NumberRows(*b, m_PlayCount);
    }
    m_PlayIdle = 1;
    Sleep(1500);
    RefreshPanel();
    if (G_pControlWnd) G_pControlWnd->RefreshMenuState(G_V.G_nCom, G_V.G_nID, G_V.G_nSID);
    // A stopped play keeps its row as the current one, while a finished play goes back to row 0.
    if (BriefingPlay* b = Briefing()) b->m_nCurrent = m_PlayIndex;
}

void D_Option::EndTimedPlay(BriefingPlay& b) {
    // Play scrolls one row for each step past index 4, so going back by the whole index undoes at
    // least that much.
    ScrollRows(b, -m_PlayIndex);
    b.RepaintDialog();
    b.SetCountdown(Countdown(0, 0, 0));
    m_PlayIdle = 1;
    RefreshPanel();
    b.m_isstop = 1;
    b.m_ispush = 0;
    b.EnableAfterPlay();
    b.m_nCurrent = 0;
    SelectRow(b, 0);
}

void D_Option::OnPlayTick() {
    // 1-3.
    KillTimer(kPlayTimer);
    BriefingPlay* b = Briefing();
    if (!b) return;
    // While m_ispush is set the tick returns before counting, so elapsed time and countdown both
    // stand still.
    if (b->m_ispush) {
        SetTimer(kPlayTimer, kPlayMs);
        return;
    }
    // 4. A whole day on one row ends the play as the end of the list does, so that the panel
    // comes back.
    if (++m_ElapsedS >= 60) m_ElapsedS = 0, ++m_ElapsedM;
    if (m_ElapsedM >= 60) m_ElapsedM = 0, ++m_ElapsedH;
    if (m_ElapsedH > 24) {
        EndTimedPlay(*b);
        return;
    }
    // 5.
    if (m_CountdownH != 0 || m_CountdownM != 0 || m_CountdownS != 0) {
        // Borrows from the larger unit: 1 : 0 : 0 becomes 0 : 59 : 59.
        if (--m_CountdownS < 0) m_CountdownS = 59, --m_CountdownM;
        if (m_CountdownM < 0) m_CountdownM = 59, --m_CountdownH;
        if (m_CountdownH < 0) m_CountdownH = 0;
    }
    // 6.
    const tbriefprocess& row = G_BriefProcess[std::clamp(m_PlayIndex, 0, 99)];
    // A row with no time of its own is due on the first counted tick.
    const bool zero = row.hours == 0 && row.minutes == 0 && row.seconds == 0;
    const bool reached = m_ElapsedH == row.hours && m_ElapsedM == row.minutes && m_ElapsedS == row.seconds;
    const bool due = InBriefingLayout() && (reached || zero);
    // 7.
    if (!due) {
        if (m_PlayIdle == 0) {
            SetTimer(kPlayTimer, kPlayMs);
            b->SetCountdown(Countdown(m_CountdownH, m_CountdownM, m_CountdownS));
        } else {
            NumberRows(*b, m_PlayCount);
            b->SetCountdown(Countdown(0, 0, 0));
        }
        return;
    }
    // 8.
    b->SetCountdown(Countdown(m_CountdownH, m_CountdownM, m_CountdownS));
    // On repeat the index goes to -1 so that the increment below lands on row 0. With a count of 0
    // the next test still ends the play.
    if (b->m_isrepeat && m_PlayIndex >= m_PlayCount - 1) {
        ScrollRows(*b, -m_PlayIndex);
        b->RepaintDialog();
        m_PlayIndex = -1;
    }
    if (m_PlayIndex >= m_PlayCount - 1) {
        EndTimedPlay(*b);
        return;
    }
    ++m_PlayIndex;
    NumberRows(*b, b->PlayList().GetItemCount());
    SelectRow(*b, m_PlayIndex);
    b->RepaintDialog();
    m_ElapsedH = m_ElapsedM = m_ElapsedS = 0;
    const tbriefprocess& next = G_BriefProcess[m_PlayIndex];
    m_CountdownH = next.hours, m_CountdownM = next.minutes, m_CountdownS = next.seconds;
    if (m_PlayIndex > 4) {
        ScrollRows(*b, 1);
        b->RepaintDialog();
    }
    b->LoadEntry(m_PlayIndex);
    b->SetCountdown(Countdown(m_CountdownH, m_CountdownM, m_CountdownS));
    // Armed only after LoadEntry returns, so the time spent loading is not counted against the new
    // row.
    if (m_PlayIdle == 0) SetTimer(kPlayTimer, kPlayMs);
}
