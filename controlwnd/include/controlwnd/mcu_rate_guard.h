// The serial line of a link at 57600 baud, 8 data bits, for one read of a module's MCU; on leaving
// the scope it is back at the link's own rate from the baud table, or, for an index outside the
// table, at the rate found before.
#pragma once

#include <iterator>

#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/serial_port.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/tables/globals.h"

class MCURateGuard {
  public:
    explicit MCURateGuard(int link) : m_net(G_ZOLNet[link]), m_link(link) {
        m_savedRate = m_net.m_hComm.GetRate();
        m_net.m_hComm.SetRate(57600, false);
    }
    ~MCURateGuard() {
        const int index = G_LinkBaudIndex[m_link];
        const int count = static_cast<int>(std::size(ctrl_zol::port::kBaudTable));
        const int rate = index >= 0 && index < count ? ctrl_zol::port::kBaudTable[index] : m_savedRate;
        if (rate > 0) m_net.m_hComm.SetRate(rate, false);
    }
    MCURateGuard(const MCURateGuard&) = delete;
    MCURateGuard& operator=(const MCURateGuard&) = delete;

  private:
    CZOL_Net& m_net;
    int m_link;
    int m_savedRate = 0;
};
