// Flash store, flash erase, input auto-detection and the module reset.
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/trace.h"

namespace {

// Sends short extended-group commands that write, erase or reset a module or switch its input
// detection. Each method builds its data bytes with this helper, sets the five-byte reply form,
// sends, and returns what Check_Return reports. The style in m_Style decides whether erase and
// auto-detection are sent at all and which form the flash store takes, so it must be known
// beforehand. The waits run from 10 to 120 s and block the caller.
std::vector<unsigned char> Frame(int id, std::initializer_list<unsigned char> data) {
    const std::vector<unsigned char> bytes(data);
    return ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(id, ctrl_zol::kGroupExtended), bytes.data(),
                                       bytes.size(), 0);
}

} // namespace

int CZOL_Net::PLOX_WriteTempFileToFlash(int id, int kind, unsigned char sid) {
    char text[96];
    std::snprintf(text, sizeof text, "PLOX_WriteTempFileToFlash Id %d Sid %d Type%d", id, sid, kind);
    m_CommandName = text;
    ctrl_zol::TraceLinef("%s", text);
    std::snprintf(text, sizeof text, "PLOX_WriteTempFileToFlash Id %d Sid %d", id, sid);
    m_CommandName = text;
    char label[96];
    FormatLabel(label, sizeof label, id);
    SendTraceLine(label, "WriteFileToFlash");
    const auto k = static_cast<unsigned char>(kind);
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    // Masking the ID keeps the index within 0 to 15. Style 20 gets the sub-ID in the frame and a
    // single 10 s attempt.
    if (m_Style[id & 0x0F] == 20) {
        const auto frame = Frame(id, {0x16, k, sid});
        SendData(frame.data(), static_cast<int>(frame.size()));
        return Check_Return(kReplyAck, id, 10000);
    }
    const auto frame = Frame(id, {0x16, k});
    SendData(frame.data(), static_cast<int>(frame.size()));
    const int first = Check_Return(kReplyAck, id, 120000);
    // Only a failed first attempt is repeated, with the same frame; two failures can therefore
    // take 240 s. In this branch sid appears in the trace texts only.
    if (first != 0) return first;
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    std::snprintf(text, sizeof text, "PLOX_WriteTempFileToFlash again Id %d Sid %d", id, sid);
    m_CommandName = text;
    ctrl_zol::TraceLinef("%s", text);
    SendData(frame.data(), static_cast<int>(frame.size()));
    return Check_Return(kReplyAck, id, 120000);
}

int CZOL_Net::PLOX_ClearFlash(int id, unsigned char area) {
    if (id < 0 || id > 14) return 0;
    const unsigned char style = m_Style[id];
    const unsigned char s7 = style & 0x7F;
    // The high bit is ignored for the listed styles, so 0x8D passes as 13. The value 0xFF is
    // compared unmasked, since masking would turn it into 0x7F.
    if (!(s7 == 8 || s7 == 9 || s7 == 11 || s7 == 13 || s7 == 18 || style == 0xFF)) return 0;
    char label[96];
    FormatLabel(label, sizeof label, id);
    SendTraceLine(label, "PLOX_ClearFlash");
    const auto frame = Frame(id, {0x18, area});
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(frame.data(), static_cast<int>(frame.size()));
    return Check_Return(kReplyAck, id, 50000);
}

int CZOL_Net::PLOX_SetAutoDetect(int id, char on) {
    const unsigned char s7 = m_Style[id & 0x0F] & 0x7F;
    // Other styles return 0 without anything being sent.
    if (s7 != 13 && s7 != 18) return 0;
    char label[96];
    FormatLabel(label, sizeof label, id);
    SendTraceLine(label, "PLOX_SetAutoDetect");
    const auto frame = Frame(id, {0x80, static_cast<unsigned char>(on)});
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(frame.data(), static_cast<int>(frame.size()));
    return Check_Return(kReplyAck, id, 120000);
}

// Has no style or ID check of its own and waits up to 50 s.
int CZOL_Net::PLOX_ResetZol(int id) {
    const auto frame = Frame(id, {0x11});
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(frame.data(), static_cast<int>(frame.size()));
    return Check_Return(kReplyAck, id, 50000);
}
