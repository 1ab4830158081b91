// The Dallas reset of a serial link (CZOL_Net or CCOM): a DTR pulse, then a carriage return to the loader.
#pragma once

#include <cstring>

#include "ctrl_zol/port/clock.h"

namespace ctrl_zol {

constexpr int kDallasReadMax = 203;

// DTR raised for `highMs` (none: straight down), dropped for `lowMs`, then CR.
template <class Link> void DallasPulse(Link& link, int highMs, int lowMs) {
    link.m_hComm.SetDTR(true);
    if (highMs > 0) port::SleepMs(highMs);
    link.m_hComm.SetDTR(false);
    port::SleepMs(lowMs);
    const unsigned char cr = 0x0D;
    link.SendData(&cr, 1);
}

// The reset: the pulse, then whatever the loader answers is read and dropped.
template <class Link> void DallasResetPulse(Link& link) {
    DallasPulse(link, 0, 250);
    port::SleepMs(50);
    unsigned char drop[kDallasReadMax];
    link.ReadData(drop, kDallasReadMax);
}

// The reset with DTR raised for `highMs`: 1 when the loader's prompt "\r\n\r\n>" ends its answer.
template <class Link> int DallasResetPrompt(Link& link, int highMs) {
    DallasPulse(link, highMs, 300);
    char reply[kDallasReadMax];
    const int got = link.ReadDataEx_T(reply, kDallasReadMax, 25);
    static const char kPrompt[5] = {'\r', '\n', '\r', '\n', '>'};
    return (got >= 5 && std::memcmp(reply + got - 5, kPrompt, 5) == 0) ? 1 : 0;
}

} // namespace ctrl_zol
