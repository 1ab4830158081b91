// Firmware packet senders of the 8000-series boards.
#include <algorithm>
#include <cstring>

#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/trace.h"
#include "reply_read.h"

namespace {

// Each sender puts a short head into an extended frame, sends it and waits up to 30 s for an
// acknowledgement. The reply form is set before sending, so that it already holds when the answer
// arrives. Payload bytes stay outside the frame that ExtendedFrame builds: FWPerPacket_8028
// appends them to it, and FWPerPacket_EPF sends them as a separate block in mode 2.
constexpr unsigned kPacket8028Max = 5105; // the frame is built in 5120 bytes
constexpr unsigned kEpfBlock = 512;

} // namespace

int CZOL_Net::FWPerPacket_8028(int ID, int nChip, unsigned type, unsigned length, unsigned char* bytes) {
    ctrl_zol::TraceLinef("FWPerPacket_8028 Id %d -- nChip = %d type %d length %d", ID, nChip, type, length);
    if (length > kPacket8028Max || (bytes == nullptr && length > 0)) return 0;
    // Type and length go low byte first: a length of 5105 is 0x13F1 and is sent as F1 13.
    const unsigned char head[8] = {0x83,
                                   0x57,
                                   0x0D,
                                   static_cast<unsigned char>(nChip),
                                   static_cast<unsigned char>(type & 0xFF),
                                   static_cast<unsigned char>((type >> 8) & 0xFF),
                                   static_cast<unsigned char>(length & 0xFF),
                                   static_cast<unsigned char>((length >> 8) & 0xFF)};
    auto frame = ctrl_zol::ExtendedFrame(ID, head, 8);
    frame.insert(frame.end(), bytes, bytes + length);
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(frame.data(), static_cast<int>(frame.size()));
    return Check_Return(kReplyAck, ID, 30000);
}

int CZOL_Net::FWPerPacket_EPF(int ID, int mode, int bank, unsigned address, unsigned length,
                              unsigned char* bytes) {
    ctrl_zol::TraceLinef("FWPerPacket_EPF Mode = %d Bank %d Address %x length %d", mode, bank, address,
                         length);
    // The address goes high byte first, unlike the two-byte values of FWPerPacket_8028.
    const auto ahi = static_cast<unsigned char>((address >> 8) & 0xFF);
    const auto alo = static_cast<unsigned char>(address & 0xFF);
    const auto b = static_cast<unsigned char>(bank);
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    if (mode != 2) {
        const unsigned char head[7] = {0x83, 0x57, 0x0E, static_cast<unsigned char>(mode), b, ahi, alo};
        const auto frame = ctrl_zol::ExtendedFrame(ID, head, 7);
        SendData(frame.data(), static_cast<int>(frame.size()));
    } else {
        const unsigned char head[9] = {0x83, 0x57, 0x0E, 0x02, b, ahi, alo, 0x00, 0x00};
        const auto frame = ctrl_zol::ExtendedFrame(ID, head, 9);
        SendData(frame.data(), static_cast<int>(frame.size()));
        // Zero-filled, so shorter data is padded, longer data is cut at 512 bytes and the extra
        // last byte stays 0. With null `bytes` the whole block is zeros. One acknowledgement
        // covers head and block together.
        unsigned char block[kEpfBlock + 1] = {};
        if (bytes != nullptr) std::memcpy(block, bytes, std::min(length, kEpfBlock));
        SendData(block, static_cast<int>(sizeof block));
    }
    return Check_Return(kReplyAck, ID, 30000);
}
