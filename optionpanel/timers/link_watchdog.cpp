// The link events of the link objects (WM_USER+1) and the watchdog (timer 3773) that pings and
// reconnects a network link whose data connection was lost, then resets its group.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "ctrl_zol/link_event_tag.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "params/connection_lost.h"
#include "platform/clock.h"
#include "startup/command_log.h"
#include "startup/discovery.h"

namespace {

constexpr UINT_PTR kWatchdogTimer = 3773;
constexpr UINT kWatchdogMs = 2000;
constexpr int kMaxFailures = 10;
constexpr DWORD kReconnectSpanMs = 60000;

void TraceWithTime(const char* format, int link) {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char line[160];
    std::snprintf(line, sizeof line, format, G_LinkAddressText[link].c_str(), t.tm_hour, t.tm_min, t.tm_sec);
    TraceDataEx(0, line, 0, nullptr, 0);
}

// The connection-lost notice, modal without a parent.
void ShowConnectionLost(int kind, int link, int id) {
    D_ConnectionLost notice(nullptr, kind, link, id);
    notice.DoModal();
}

bool ValidLinkNo(int link) {
    return link >= 1 && link < kLinkSlots;
}

// The board that answered the reconnect is the one the link's records describe.
bool SameIdentity(int link) {
    int id = -1, style = -1;
    if (!ctrl_zol::LastReconnectIdentity(G_ZOLNet[link], &id, &style)) return true; // none was read
    const int master = G_MasterID[link];
    if (master < 0 || master >= kModuleIDs) return true; // nothing recorded to compare with
    return id == master && style == (G_Module[link][master].I_Style & 0xFF);
}

} // namespace

LRESULT D_Option::OnLinkEvent(WPARAM wParam, LPARAM lParam) {
    // The link that posted, where the console tagged its link objects; else the current one.
    const int link = ValidLinkNo(static_cast<int>(lParam)) ? static_cast<int>(lParam) : G_V.G_nCom;
    UpdateTitle();
    if (!ValidLinkNo(link)) return 1;
    if (wParam == 1) {
        QueueConnectionLost(link);
    } else if (wParam == 2 || wParam == 4) {
        // A data link the board closed is lost as one it reset: the same reconnect.
        const int master = G_MasterID[link];
        const int boardClass = master >= 0 && master < 16 ? G_ZOLNet[link].m_BoardClass[master] : 0;
        if (boardClass >= 2) {
            m_Watchdog[link].failures = 0;
            m_Watchdog[link].armed = 1;
            SetTimer(kWatchdogTimer, kWatchdogMs);
        } else {
            QueueConnectionLost(link);
        }
    } else if (wParam == 3) {
        ShowConnectionLost(2, G_V.G_nCom, G_V.G_nID);
    }
    return 1;
}

void D_Option::OnWatchdogTick() {
    KillTimer(kWatchdogTimer);
    if (G_pControlWnd && G_pControlWnd->m_bReconnecting) {
        for (LinkWatchdog& w : m_Watchdog)
            w.armed = 0;
        return;
    }
    // Each lost link makes its own pass; one that gave up waits for the operator (its notice, then
    // Reconnect (Network)) while the others go on with their passes.
    std::vector<int> gaveUp;
    for (int link = 1; link < kLinkSlots; ++link) {
        LinkWatchdog& w = m_Watchdog[link];
        if (!w.armed) continue;
        if (WatchdogPass(link)) {
            w.armed = 0;
        } else if (++w.failures >= kMaxFailures) {
            w.armed = 0;
            TraceWithTime("ReConnect Error IP - %s %d:%d:%d", link);
            gaveUp.push_back(link);
        }
    }
    if (std::any_of(std::begin(m_Watchdog), std::end(m_Watchdog),
                    [](const LinkWatchdog& w) { return w.armed; }))
        SetTimer(kWatchdogTimer, kWatchdogMs);
    for (int link : gaveUp)
        QueueConnectionLost(link);
}

// The notices of links that gave up, one at a time: one asked while another is open comes after it.
void D_Option::QueueConnectionLost(int link) {
    if (std::find(m_LostNotices.begin(), m_LostNotices.end(), link) == m_LostNotices.end())
        m_LostNotices.push_back(link);
    if (m_ShowingLostNotice) return;
    m_ShowingLostNotice = true;
    while (!m_LostNotices.empty()) {
        const int next = m_LostNotices.front();
        m_LostNotices.erase(m_LostNotices.begin());
        ShowConnectionLost(1, next, 0);
    }
    m_ShowingLostNotice = false;
}

bool D_Option::WatchdogPass(int link) {
    CZOL_Net& net = G_ZOLNet[link];
    const std::string& address = G_LinkAddressText[link];
    TraceWithTime("Ping IP - %s %d:%d:%d", link);
    if (link < 15) FreeIPTable({&G_LinkIP[link], 1});
    if (!net.PingIP(address.c_str())) return false;
    TraceWithTime("ReConnect IP - %s %d:%d:%d", link);
    if (!net.ReConnect(link < 15 ? G_LinkIP[link] : 0, address.c_str())) return false;
    if (link < 15 && G_pCommandStates[link]) net.SetTrace_m_hWnd(G_pCommandStates[link]->GetSafeHwnd());
    if (!SameIdentity(link)) {
        TraceWithTime("ReConnect IP - %s another module answered %d:%d:%d", link);
        QueueConnectionLost(link);
        return true;
    }
    // The 60 s rule on the monotonic tick, which does not break across midnight.
    LinkWatchdog& w = m_Watchdog[link];
    const DWORD now = GetTickCount();
    if (w.reconnects > 1 && now - w.lastReconnect > kReconnectSpanMs) w.reconnects = 0;
    if (w.reconnects < 3) {
        // The lost link's group, from its master, when it is not the current link.
        const auto current = G_V;
        if (link != G_V.G_nCom) G_V = {link, std::clamp(G_MasterID[link], 0, kModuleIDs - 1), 0};
        if (G_pControlWnd) G_pControlWnd->OnGroupReset();
        if (link != current.G_nCom) G_V = current;
    } else {
        w.reconnects = 2;
    }
    w.lastReconnect = now;
    ++w.reconnects;
    return true;
}
