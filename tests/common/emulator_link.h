// The data link of a CZOL_Net opened to the module emulator over loopback TCP, as a connect would
// leave it: receive thread running, link mode TCP, online.
#pragma once

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "zolemu/emulator.h"

inline bool ConnectDataLink(CZOL_Net& net, zolemu::Emulator& emu, int timeoutMs) {
    net.m_IP = emu.Address();
    if (!net.m_DataSocket.Connect(net.m_IP.c_str(), ctrl_zol::kDataPort)) return false;
    net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
    net.m_DataSocket.StartThread(&net);
    net.m_LinkMode = kLinkNetwork;
    net.m_IsOnline = 1;
    return emu.WaitDataConnection(timeoutMs);
}
