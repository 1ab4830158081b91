// An emulated serial line for the library: the device's pseudo-terminal reached as a COM port, and a
// link object opened on it as a serial open leaves it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ctrl_zol/czol_net.h"

// Opens the device's pseudo-terminal (zolemu::SerialModule or zolemu::Emulator) as COM `com`.
template <class Device>::testing::AssertionResult PlugSerialLine(Device& dev, int com) {
    const std::string path = dev.OpenSerial();
    if (path.empty()) return ::testing::AssertionFailure() << "no pseudo-terminal for COM " << com;
    setenv(("QUILLON_COM" + std::to_string(com)).c_str(), path.c_str(), 1);
    return ::testing::AssertionSuccess();
}

// COM `com` opened at `baud` on `net` as a serial link, without any detection.
inline ::testing::AssertionResult OpenSerialLine(CZOL_Net& net, int com, int baud) {
    if (!net.m_hComm.OpenCom(com) || !net.m_hComm.SetRate(baud))
        return ::testing::AssertionFailure() << "COM " << com << " does not open at " << baud;
    net.m_bComOpen = 1;
    net.m_LinkMode = kLinkSerial;
    return ::testing::AssertionSuccess();
}
