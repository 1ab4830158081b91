// The data link of a CZOL_Net opened to the module emulator over loopback TCP, as a connect would
// leave it: receive thread running, link mode TCP, online; and closed again.
#pragma once

#include <gtest/gtest.h>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "zolemu/emulator.h"

inline ::testing::AssertionResult ConnectDataLink(CZOL_Net& net, zolemu::Emulator& emu, int timeoutMs) {
    net.m_IP = emu.Address();
    if (!net.m_DataSocket.Connect(net.m_IP.c_str(), ctrl_zol::kDataPort))
        return ::testing::AssertionFailure() << "no data connection to " << net.m_IP;
    net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
    net.m_DataSocket.StartThread(&net);
    net.m_LinkMode = kLinkNetwork;
    net.m_IsOnline = 1;
    if (!emu.WaitDataConnection(timeoutMs))
        return ::testing::AssertionFailure() << "the emulator saw no connection";
    return ::testing::AssertionSuccess();
}

// The data link shut down (without the close's two one-second pauses, which no test here is about);
// the link object offline and without I/O, as the real close leaves it.
inline void DisconnectDataLink(CZOL_Net& net) {
    const ctrl_zol::port::SkipSleepsOnThisThread quick;
    net.m_DataSocket.ShutDown();
    net.m_IsOnline = 0;
    net.m_LinkMode = kLinkNoIo;
}
