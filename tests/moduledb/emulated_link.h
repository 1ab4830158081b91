// A network link of the link table connected to the module emulator over loopback TCP, kept for a
// whole suite (closing a link takes its two-second shutdown).
#pragma once

#include <gtest/gtest.h>

#include "ctrl_zol/command_frame.h"
#include "moduledb/globals.h"
#include "zolemu/emulator.h"

inline ::testing::AssertionResult ConnectToEmulator(zolemu::Emulator& emu, int link, int waitMs = 3000) {
    CZOL_Net& net = G_ZOLNet[link];
    net.m_IP = emu.Address();
    if (!net.m_DataSocket.Connect(net.m_IP.c_str(), ctrl_zol::kDataPort))
        return ::testing::AssertionFailure() << "no data connection to " << net.m_IP;
    net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
    net.m_DataSocket.StartThread(&net);
    net.m_LinkMode = 1;
    net.m_IsOnline = 1;
    if (!emu.WaitDataConnection(waitMs))
        return ::testing::AssertionFailure() << "the emulator saw no connection";
    return ::testing::AssertionSuccess();
}

inline void DisconnectFromEmulator(int link, int id) {
    CZOL_Net& net = G_ZOLNet[link];
    net.m_DataSocket.ShutDown();
    net.m_IsOnline = 0;
    net.m_LinkMode = 0;
    net.m_Style[id] = 0;
}
