// A CZOL_Net beside an emulated board: its data link over loopback TCP, or a pseudo-terminal as its COM
// port, as a connect would leave them; file operations as the console calls them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "devlink/test_support.h"

namespace zolemu_test {

using Bytes = std::vector<uint8_t>;

constexpr int kLinkCom = 11;

// A board with a module greets each data connection with its identification; `greeted` takes it first,
// as a connect does, so it is never read as the reply to the first command.
inline bool OpenDataLink(CZOL_Net& net, const std::string& address, bool greeted) {
    net.m_IP = address;
    if (!net.m_DataSocket.Connect(net.m_IP.c_str(), ctrl_zol::kDataPort)) return false;
    net.m_DataSocket.SetReplyType(kReceiveFixed, greeted ? 7 : 5);
    net.m_DataSocket.StartThread(&net);
    net.m_LinkMode = 1;
    net.m_IsOnline = 1;
    return !greeted || net.Check_Return(kReplyIdentify, 255, 10000) != 0;
}

inline bool OpenSerialLink(CZOL_Net& net, const std::string& path) {
    setenv(("QUILLON_COM" + std::to_string(kLinkCom)).c_str(), path.c_str(), 1);
    if (!net.m_hComm.OpenCom(kLinkCom) || !net.m_hComm.SetRate(115200)) return false;
    net.m_bComOpen = 1;
    net.m_LinkMode = 0;
    net.m_ComPort = kLinkCom;
    return true;
}

inline char WriteFile(CZOL_Net& net, int id, const std::string& name, Bytes file, unsigned char sid = 0) {
    int len = static_cast<int>(file.size());
    std::string n = name;
    return net.PLOX_ReadWriteFile(id, 0, n.data(), reinterpret_cast<char*>(file.data()), &len, sid);
}

inline char ReadFile(CZOL_Net& net, int id, const std::string& name, Bytes& out, unsigned char sid = 0) {
    out.assign(kReplyBufSize + 1, 0xEE);
    int len = 0;
    std::string n = name;
    const char r = net.PLOX_ReadWriteFile(id, 1, n.data(), reinterpret_cast<char*>(out.data()), &len, sid);
    out.resize(r == 1 ? static_cast<size_t>(len) : 0);
    return r;
}

// The module's file names as the mirror download lists them: begin, then step and name until the last.
// Stops after `bound` steps; `ended` tells whether the module ended the listing.
inline std::vector<std::string> ListFiles(CZOL_Net& net, int id, bool& ended, int bound = 40) {
    std::vector<std::string> names;
    ended = false;
    if (net.PLOX_ReadWriteFile(id, 4, nullptr, nullptr, nullptr, 0) == 0) {
        ended = true;
        return names;
    }
    for (int step = 0; step < bound; ++step) {
        const char more = net.PLOX_ReadWriteFile(id, 5, nullptr, nullptr, nullptr, 0);
        if (more != 1 && more != 2) return names;
        char name[64] = {};
        int len = 0;
        if (net.PLOX_ReadWriteFile(id, 6, nullptr, name, &len, 0) != 0) names.emplace_back(name);
        if (more == 2) {
            ended = true;
            return names;
        }
    }
    return names;
}

// One command on the data link: announce the reply, send the extended-group frame, wait once.
inline int Command(CZOL_Net& net, int id, const Bytes& data, int kind = kReplyAck, int timeoutMs = 3000) {
    const Bytes frame = ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(id, ctrl_zol::kGroupExtended),
                                                    data.data(), data.size(), 0);
    net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
    net.SendData(frame.data(), static_cast<int>(frame.size()));
    return net.Check_Return(kind, id, timeoutMs);
}

} // namespace zolemu_test
