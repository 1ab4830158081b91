// RUV_BMPLabel: uploads the bitmap of a window label.
#include <cstdio>
#include <vector>

#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/trace.h"
#include "reply_read.h"

namespace {

// Bit 7 of the board state is masked off before the comparison, so 0xC1 matches as 0x41. The style
// is compared as a whole byte, so a style 17 with its own bit 7 set does not match.
bool IsBrennicOrHalvard(unsigned char style, unsigned char boardState) {
    const unsigned char b = boardState & 0x7F;
    return style == 17 && (b == 0x40 || b == 0x41 || b == 0x78 || b == 0x79);
}

} // namespace

// Two upload forms share this entry: styles 17 and 18 get a frame carrying the window number and a
// byte count, other styles get a frame carrying a memory address worked out from a base read
// first. The result is 0 for a null bitmap or a failed base read, otherwise it follows the
// acknowledgement.
int CZOL_Net::RUV_BMPLabel(int ID, int, int P, unsigned char, unsigned short width, unsigned short height,
                           unsigned char* bitmap) {
    if (bitmap == nullptr) return 0;
    // The mask lets ID 255 read style entry 15. The board state is read for IDs 0 to 14 only, and
    // the 0 used elsewhere matches none of the four states in IsBrennicOrHalvard.
    const unsigned char style = m_Style[ID & 0x0F];
    const unsigned char boardState = ID >= 0 && ID < 15 ? m_BoardState[ID] : 0;
    const bool brennicHalvard = IsBrennicOrHalvard(style, boardState);
    const bool countGiven = brennicHalvard || style == 17 || style == 18;
    // One bit per pixel in whole bytes: 128 x 32 gives 16 * 32 = 512 bytes. Where this size is
    // used, the caller's buffer must hold that many.
    const unsigned bitmapBytes = static_cast<unsigned>(width / 8) * height;

    char name[64];
    std::snprintf(name, sizeof name, "RUV_BMPLabel Id %d P%d", ID, P);
    m_CommandName = name;
    char label[160];
    std::snprintf(label, sizeof label, "IP:%s ID%2d---", m_IP.c_str(), ID);
    SendTraceLine(label, "RUV_BMPLabel");
    const unsigned total = countGiven ? width : bitmapBytes;
    ctrl_zol::TraceLinef("RUV_BMPLabel Id %d P %d BML tol %d", ID, P, total);

    const auto p = static_cast<unsigned char>(P);
    if (countGiven) {
        // For styles 17 and 18 outside the four board states, width is itself the byte count of
        // the bitmap and height is not used. The count goes out low byte first, so 512 becomes
        // 0x00, 0x02.
        const unsigned len = brennicHalvard ? bitmapBytes : width;
        const unsigned char head[8] = {0x83,
                                       0x57,
                                       0xFD,
                                       p,
                                       0x00,
                                       0x00,
                                       static_cast<unsigned char>(len & 0xFF),
                                       static_cast<unsigned char>((len >> 8) & 0xFF)};
        const auto frame = ctrl_zol::ExtendedFrame(ID, head, 8);
        std::vector<unsigned char> data;
        if (brennicHalvard) {
            // The four size bytes, high byte first, precede the bitmap and are not included in
            // len.
            data = {static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width & 0xFF),
                    static_cast<unsigned char>(height >> 8), static_cast<unsigned char>(height & 0xFF)};
        }
        data.insert(data.end(), bitmap, bitmap + len);
        // The 5-byte reply is announced before the bytes leave, and again on a repeat, so that
        // each wait has its own announcement.
        auto send = [&] {
            m_DataSocket.SetReplyType(kReceiveFixed, 5);
            SendData(frame.data(), static_cast<int>(frame.size()));
            SendData(data.data(), static_cast<int>(data.size()));
        };
        send();
        if (brennicHalvard) return Check_Return(kReplyAck, ID, 10000);
        // A zero from Check_Return means no acknowledgement; the whole upload is then sent once
        // more, so the call can wait twice 20000 ms.
        if (Check_Return(kReplyAck, ID, 20000) != 0) return 1;
        ctrl_zol::TraceLinef("Again RUV_BMPLabel Id %d P %d BML tol %d", ID, P, total);
        send();
        return Check_Return(kReplyAck, ID, 20000) != 0 ? 1 : 0;
    }

    // Older boards: the label memory of window P lies at a base read from the controller.
    char base[14] = {};
    if (RUV_8000_Parameter(ID, 255, 1, 8, 0, 14, base, 0) <= 0) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(base);
    // The base is big-endian in bytes 10 to 13, and each window takes 2184 bytes. Base 0x00020000
    // with P 2 gives 0x00021110, sent below as 0x02, 0x10, 0x11: bits 16 to 23 first, then the low
    // byte, then the middle one.
    const uint32_t address = ((static_cast<uint32_t>(b[10]) << 24) | (b[11] << 16) | (b[12] << 8) | b[13]) +
                             2184u * static_cast<uint32_t>(P);
    // Counts the ten bytes put before the bitmap below as well; 512 bitmap bytes give 522, sent as
    // 0x0A, 0x02. Changing that prefix means changing this number.
    const unsigned t = bitmapBytes + 10;
    const unsigned char head[8] = {0x83,
                                   0x57,
                                   0x08,
                                   static_cast<unsigned char>((address >> 16) & 0xFF),
                                   static_cast<unsigned char>(address & 0xFF),
                                   static_cast<unsigned char>((address >> 8) & 0xFF),
                                   static_cast<unsigned char>(t & 0xFF),
                                   static_cast<unsigned char>((t >> 8) & 0xFF)};
    const auto frame = ctrl_zol::ExtendedFrame(ID, head, 8);
    std::vector<unsigned char> data = {0x56,
                                       0x78,
                                       0x08,
                                       0xF7,
                                       static_cast<unsigned char>(width >> 8),
                                       static_cast<unsigned char>(width & 0xFF),
                                       static_cast<unsigned char>(height >> 8),
                                       static_cast<unsigned char>(height & 0xFF),
                                       0x00,
                                       0x00};
    data.insert(data.end(), bitmap, bitmap + bitmapBytes);
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(frame.data(), static_cast<int>(frame.size()));
    SendData(data.data(), static_cast<int>(data.size()));
    // Without an acknowledgement, the data block alone is repeated after a new announcement, and
    // the second wait decides the result.
    if (Check_Return(kReplyAck, ID, 2500) != 0) return 1;
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(data.data(), static_cast<int>(data.size()));
    return Check_Return(kReplyAck, ID, 2500);
}
