// PLOX_RWC2IP: reads or writes the module's own IP address and subnet mask.
#include <cstdio>
#include <cstring>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "reply_read.h"

char CZOL_Net::PLOX_RWC2IP(int ID, char RW, char* address, char* mask) {
    const auto* a = reinterpret_cast<const unsigned char*>(address);
    const auto* m = reinterpret_cast<const unsigned char*>(mask);
    char label[200];
    std::snprintf(label, sizeof label, "IP:%s ID%2d ---ip:%d.%d.%d.%d subnetmask:%d.%d.%d.%d  ", m_IP.c_str(),
                  ID, a[0], a[1], a[2], a[3], m[0], m[1], m[2], m[3]);
    SendTraceLine(label, "PLOX_RWC2IP");
    const unsigned char data[10] = {
        0x1C, static_cast<unsigned char>(RW), a[0], a[1], a[2], a[3], m[0], m[1], m[2], m[3]};
    const auto frame = ctrl_zol::ExtendedFrame(ID, data, sizeof data);
    m_DataSocket.SetReplyType(kReceiveFixed, RW != 0 ? 13 : 5);
    SendData(frame.data(), static_cast<int>(frame.size()));
    if (RW != 1) {
        // SendData released the reply state before the frame left; releasing it again here could drop
        // an acknowledgement that has already arrived.
        return static_cast<char>(Check_Return(kReplyAck, ID, 20000));
    }
    if (m_SendState) return 1;
    if (!ctrl_zol::ReadReplyBytes(*this, ID, 13, 2000)) return 0;
    const bool acknowledged = ctrl_zol::IsAckMark(m_ReadData + 8, 4);
    // The caller's buffers change only with a well-formed answer.
    if (acknowledged) {
        std::memcpy(address, m_ReadData, 4);
        std::memcpy(mask, m_ReadData + 4, 4);
    }
    ReleaseReply();
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    ctrl_zol::port::SleepMs(5);
    return acknowledged ? static_cast<char>(m_ReadData[12]) : 0;
}
