// The probe waits of a console command on a serial line whose module leaves its state query
// unanswered: the library's test clock takes the polls of each state query at once and counts them,
// the console's fake clock takes the pauses between the queries. Every other read on the line keeps
// its real pauses, so the board answers it as it would.
#pragma once

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/serial_line.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "platform/clock.h"

// The emulator reads the line on its own thread, so the last queries may still be on their way when
// the command returns: waits until `count()` reaches `expected` (the bound only ends a hung run) and
// gives what it reached.
template <class Count> int QueriesReached(Count count, int expected) {
    for (int n = 0; n < 3000 && count() < expected; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return count();
}

struct ProbeRound {
    long probedMs; // the polls of the state queries before the pause
    DWORD pauseMs;
    bool operator==(const ProbeRound&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const ProbeRound& r) {
        return os << "{" << r.probedMs << " ms, " << r.pauseMs << " ms}";
    }
};

class ProbeWaits {
  public:
    // `console`: the fake clock installed for the console's pauses.
    ProbeWaits(const CZOL_Net& net, FakeClock& console)
        : m_net(net), m_console(console), m_polls([this](int ms) { Poll(ms); }) {
        m_console.OnSleep([this](DWORD ms) { Pause(ms); });
    }
    ~ProbeWaits() { m_console.OnSleep(nullptr); }
    ProbeWaits(const ProbeWaits&) = delete;
    ProbeWaits& operator=(const ProbeWaits&) = delete;

    // Each run of state queries with the console pause that ended it, in order.
    const std::vector<ProbeRound>& Rounds() const { return m_rounds; }
    // Polls of state queries that no pause followed (the command's last queries).
    long Unpaused() const { return m_probing; }

  private:
    void Poll(int ms) {
        if (m_net.m_CommandName.rfind("NewCheckZOL8000Module", 0) == 0) {
            m_probing += ms;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void Pause(DWORD ms) {
        if (m_probing == 0) return;
        m_rounds.push_back({m_probing, ms});
        m_probing = 0;
    }

    const CZOL_Net& m_net;
    FakeClock& m_console;
    ctrl_zol::port::RecordSleepsOnThisThread m_polls;
    std::vector<ProbeRound> m_rounds;
    long m_probing = 0;
};

// While it lives, a link object that is online over the network sends and reads over COM `com` (the
// pseudo-terminal of the same emulated board) instead, still online; afterwards the network again.
class SerialDetour {
  public:
    template <class Device>
    SerialDetour(CZOL_Net& net, Device& board, int com) : m_net(net), m_mode(net.m_LinkMode), m_com(com) {
        m_ok = PlugSerialLine(board, com) && OpenSerialLine(net, com, 115200);
    }
    ~SerialDetour() {
        m_net.m_hComm.Close();
        unsetenv(("QUILLON_COM" + std::to_string(m_com)).c_str());
        m_net.m_bComOpen = 0;
        m_net.m_LinkMode = m_mode;
    }
    SerialDetour(const SerialDetour&) = delete;
    SerialDetour& operator=(const SerialDetour&) = delete;
    bool Ok() const { return m_ok; }

  private:
    CZOL_Net& m_net;
    int m_mode;
    int m_com;
    bool m_ok = false;
};
