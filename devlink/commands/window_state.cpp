// Window state: stacking order, source, full screen, open/close, fade, colour key, video
// standard, the serial pass-through port and the signal check.
#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"

#include <cmath>

using namespace ctrl_zol;
using namespace ctrl_zol::commands;

namespace {

constexpr int kWindowWaitMs = 20000;

} // namespace

// Raises window P and, on boards with a fade level, then sets that level. The result is 1 only if
// both steps are acknowledged, so a 0 can also mean the window was raised but the fade level
// failed. Style 19, and style 18 while its m_AudioBit7A is 0, report 1 with nothing sent.
int CZOL_Net::ZOL_BringToTop(int ID, int kind, int P, unsigned char) {
    const std::string name = Format("ZOL_BringToTop Id %d P %d", ID, P);
    m_CommandName = name;
    TraceLinef("%s", name.c_str());
    if (!ValidId(ID)) return 0;
    const uint8_t style = m_Style[ID];
    if ((style == 18 && m_AudioBit7A[ID] == 0) || style == 19) return 1;
    TraceLine(*this, ProcessLabel(*this, ID, P), "ZOL_BringToTop");
    // The window number shares a byte with a kind offset: P 2 gives 0x22 for kind 3 and 0x42 for
    // other kinds. Style 18 gets the low four bits alone, so there both become 0x02.
    const auto v = static_cast<uint8_t>(P + (kind == 3 ? 0x20 : 0x40));
    const uint8_t sent = style == 18 ? (v & 0x0F) : v;
    const auto frame = Frame(ID, kGroupRegister, {0x45, sent}, static_cast<uint8_t>(0x45 + v));

    // Style 17 and styles with the top bit set get a single try; the others get the same frame
    // again after a failed first wait.
    const bool once = (style & 0x80) || style == 17;
    int r = SendAcked(*this, frame, ID, 5000);
    if (r == 0 && !once) r = SendAcked(*this, frame, ID, 5000);
    if (r == 0) return 0;
    if (style == 18) return 1;
    const uint8_t family = style & 0x7F;
    if (family == 13 || family == 15 || family == 17 || !IsPlox(style))
        return 1; // no fade level on these boards
    // Windows 0 and 1 go up with level 32, windows 2 and above with level 0. PLOX_BringToBottom
    // uses the opposite pair, so change the two together.
    return PLOX_Ali_FadeLevel(ID, static_cast<char>(P >= 2 ? 0 : 32));
}

// The fade level goes out first, and its failure ends the command before the stacking frame is
// sent. PLOX_Ali_FadeLevel makes the same ID and style checks, so an unsuitable module is refused
// without traffic.
int CZOL_Net::PLOX_BringToBottom(int ID, int P, char sid) {
    if (!PLOX_Ali_FadeLevel(ID, static_cast<char>(P > 1 ? 32 : 0))) return 0;
    if (!ValidId(ID) || !IsPlox(m_Style[ID])) return 0;
    TraceLine(*this, ProcessLabel(*this, ID, P), "PLOX_BringToBottom");
    return SendAcked(*this, Frame(ID, kGroupBottom, {static_cast<uint8_t>(P), static_cast<uint8_t>(sid)}, 0),
                     ID, kWindowWaitMs);
}

int CZOL_Net::Tessel_SelectVideoSource(int ID, int P, int source, unsigned char) {
    if (!ValidId(ID) || IsPlox(m_Style[ID]) || P < 0 || P > 15) return 0;
    // Recorded before sending, so the map keeps the new source even when the module does not
    // acknowledge. It is indexed by window alone, not by module, and the 0 to 15 check above keeps
    // P inside its 16 entries.
    m_SourceMap[P] = static_cast<uint8_t>(source);
    TraceLine(*this, ProcessLabel(*this, ID, P), "Tessel_SelectVideoSource");
    const uint8_t style = m_Style[ID];
    if ((style & 0x7F) == 17 && m_BoardState[ID] == 0x79)
        return SendTwoBytes(ID, P, 2, static_cast<uint8_t>(source));
    // Sources are normally offset by 0xC0 and cut to one byte, so source 3 is sent as 0xC3. Family
    // 17 in board state 0x79 takes the plain number instead.
    return SendTwoBytes(ID, P, 2, static_cast<uint8_t>((source + 0xC0) & 0xFF));
}

// Style 18 takes window and source in one frame. On the other accepted styles odd windows take the
// source directly, while even windows may need a second frame that names the window pair.
int CZOL_Net::PLOX_SelectSource(int ID, int P, int source) {
    if (!ValidId(ID)) return 0;
    const uint8_t style = m_Style[ID];
    if (style != 18 && !IsPlox(style)) return 0;
    TraceLine(*this, ProcessLabel(*this, ID, P), "PLOX_SelectSource");
    if (style == 18)
        return SendAcked(
            *this,
            Frame(ID, kGroupExtended, {0x0E, static_cast<uint8_t>(P), static_cast<uint8_t>(source)}, 0), ID,
            kWindowWaitMs);
    // An out-of-range source falls back to 0 instead of failing; this comes after the style 18
    // branch, which sends its source unchecked.
    if (source < 0 || source > 4) source = 0;
    if (P & 1) return SendTwoBytes(ID, P, 2, static_cast<uint8_t>(source));
    if (source == 1) return SendTwoBytes(ID, P, 2, 1);
    if (source == 4) return 0;
    if (!SendTwoBytes(ID, P, 2, 0)) return 0;
    // Even windows reach this point with source 0, 2 or 3, renumbered to 0, 1 or 2. Window 2 with
    // source 3 first sends the value 0, then 0x0E, 2, 1. The selector comes before the window
    // here, the reverse of the style 18 frame.
    const uint8_t k = source == 0 ? 0 : (source == 2 ? 1 : 2);
    return SendAcked(*this, Frame(ID, kGroupExtended, {0x0E, k, static_cast<uint8_t>(P / 2)}, 0), ID,
                     kWindowWaitMs);
}

// Family 11 only. The input is chosen per window pair, so windows 2 and 3 both send index 1.
int CZOL_Net::PLOX_Mcto_VGASelectSource(int ID, int P, int source) {
    if (!ValidId(ID) || (m_Style[ID] & 0x7F) != 11) return 0;
    TraceLine(*this, ProcessLabel(*this, ID, P), "PLOX_Mcto_VGASelectSource");
    const auto frame =
        Frame(ID, kGroupExtended, {0x0D, static_cast<uint8_t>(P / 2), static_cast<uint8_t>(source)}, 0);
    if (!SendAcked(*this, frame, ID, kWindowWaitMs)) return 0;
    if (m_BoardClass[ID] != 0) return 1;
    // Board class 0 also needs the window switched to source 1 and back to 0 after the new input
    // is set. A failure between the two calls leaves it on source 1.
    if (!PLOX_SelectSource(ID, P, 1)) return 0;
    return PLOX_SelectSource(ID, P, 0);
}

// The frame's last argument is the sum of its two data bytes: window 2 gives 0x84 + 2 = 0x86.
int CZOL_Net::Tessel_Set_FullScreen(int ID, int P, unsigned char sid) {
    TraceLinef("Tessel_Set_FullScreen ID %d Sid %d process %d", ID, sid, P);
    m_CommandName = Format("Tessel_Set_FullScreen Id %d P %d", ID, P);
    if (!ValidId(ID)) return 0;
    TraceLine(*this, IdLabel(*this, ID), "Tessel_Set_FullScreen");
    const auto frame =
        Frame(ID, kGroupShortVideo, {0x84, static_cast<uint8_t>(P)}, static_cast<uint8_t>(0x84 + P));
    if (SendAcked(*this, frame, ID, 10000)) return 1;
    const int pc = m_ConnectToPcID;
    // Whether to retry depends on the module at m_ConnectToPcID, not on ID. Firmware words hold
    // year, month and day digits in that order, so a plain numeric comparison finds the older
    // ones. The range check keeps pc inside the 15-entry m_BIOSver.
    if (pc >= 0 && pc <= 14 && m_Style[pc] == 17 && m_BIOSver[pc] < 0x20080401u) return 0;
    return SendAcked(*this, frame, ID, 10000); // announced again: a refused first answer ended the last reply
}

int CZOL_Net::PLOX_Open_Close_Image(int ID, int P, int on) {
    if (!ValidId(ID) || !IsPlox(m_Style[ID])) return 0;
    TraceLine(*this, ProcessLabel(*this, ID, P), "PLOX_Open_Close_Image");
    return SendAcked(*this,
                     Frame(ID, kGroupExtended, {0x0F, static_cast<uint8_t>(P), static_cast<uint8_t>(on)}, 0),
                     ID, kWindowWaitMs);
}

int CZOL_Net::PLOX_OpenCloseAllImage(int ID, char on) {
    if (!ValidId(ID)) return 0;
    const uint8_t style = m_Style[ID];
    const uint8_t family = style & 0x7F;
    // Families 13, 15 and 18 are accepted here besides the PLOX styles, which is wider than the
    // single-window PLOX_Open_Close_Image.
    if (!IsPlox(style) && family != 13 && family != 15 && family != 18) return 0;
    TraceLine(*this, IdLabel(*this, ID), "PLOX_OpenCloseAllImage");
    return SendAcked(*this, Frame(ID, kGroupExtended, {0x06, static_cast<uint8_t>(on)}, 0), ID,
                     kWindowWaitMs);
}

int CZOL_Net::PLOX_Ali_FadeTime(int ID, int seconds) {
    if (!ValidId(ID)) return 0;
    const uint8_t style = m_Style[ID];
    if (!IsPlox(style) && (style & 0x7F) != 17) return 0;
    TraceLine(*this, IdLabel(*this, ID), "PLOX_Ali_FadeTime");
    return SendAcked(*this, Frame(ID, kGroupExtended, {0x05, FadeValue(seconds)}, 0), ID, kWindowWaitMs);
}

// Addresses the whole module, not one window. Both stacking commands call it with 0 or 32 and pass
// its failure on to their caller.
int CZOL_Net::PLOX_Ali_FadeLevel(int ID, char level) {
    if (!ValidId(ID) || !IsPlox(m_Style[ID])) return 0;
    TraceLine(*this, IdLabel(*this, ID), "PLOX_Ali_FadeLevel");
    return SendAcked(*this, Frame(ID, kGroupExtended, {0x13, static_cast<uint8_t>(level)}, 0), ID,
                     kWindowWaitMs);
}

int CZOL_Net::PLOX_Set_SerialComA(int ID, char mode) {
    if (!ValidId(ID)) return 0;
    const uint8_t style = m_Style[ID];
    const uint8_t family = style & 0x7F;
    if (!IsPlox(style) && family != 13 && family != 18) return 0;
    TraceLine(*this, IdLabel(*this, ID), "PLOX_Set_SerialCOMM");
    return SendAcked(*this, Frame(ID, kGroupExtended, {0x14, static_cast<uint8_t>(mode)}, 0), ID,
                     kWindowWaitMs);
}

// Sends three key bytes, or six to family 15 with new enough firmware. Style 19 reports success
// without sending, even when key is null.
int CZOL_Net::ZOL_SetColorKEY(int ID, const char* key, unsigned char sid) {
    m_CommandName = Format("ZOL_SetColorKEY Id %d ", ID);
    if (ValidId(ID) && m_Style[ID] == 19) return 1;
    if (!ValidId(ID) || key == nullptr) return 0;
    // The label reads six values whatever number is sent later, so key must point to at least six
    // bytes.
    const std::string label = Format("IP:%s ID%2d ---R%d G%d B%d R%d G%d B%d", m_IP.c_str(), ID, key[0],
                                     key[1], key[2], key[3], key[4], key[5]);
    TraceLinef("ZOL_SetColorKEY ID%d ", ID);
    const uint8_t style = m_Style[ID];
    const int c = (m_BIOSver[ID] >= 0x20061005u && (style & 0x7F) == 15) ? 6 : 3;
    std::vector<uint8_t> data = {0x85};
    for (int i = 0; i < c; ++i)
        data.push_back(static_cast<uint8_t>(key[i]));
    // Style 20 takes sid as one more byte after its three key values, giving five data bytes with
    // the leading 0x85.
    if (style == 20) data.push_back(sid);
    const auto frame = Frame(ID, kGroupShortVideo, data, 0);
    TraceLine(*this, label, "ZOL_SetColorKEY");
    if (SendAcked(*this, frame, ID, 5000)) return 1;
    return SendAcked(*this, frame, ID, 2500);
}

int CZOL_Net::ZOL_SetVideoStandard(int ID, int standard, unsigned char) {
    if (!ValidId(ID)) return 0;
    const uint8_t style = m_Style[ID];
    // Families from 13 up report success with nothing sent or stored, so m_VideoStandard keeps its
    // earlier value for them.
    if ((style & 0x7F) >= 13) return 1;
    m_VideoStandard[ID] = standard;
    // The caller's number is what gets stored; only the transmitted value is shifted. Standard 2
    // goes out as 3 to PLOX styles, 12 to style 10 and 2 to the rest.
    int value = standard;
    if (IsPlox(style))
        value = standard + 1;
    else if (style == 10)
        value = standard + 10;
    TraceLine(*this, Format("IP:%s ID%2d VideoStandard%d---", m_IP.c_str(), ID, value),
              "ZOL_SetVideoStandard");
    return SendAcked(*this, Frame(ID, kGroupShortVideo, {0x89, static_cast<uint8_t>(value)}, 0), ID,
                     kWindowWaitMs);
}

// Returns 0 without sending while m_SendState is set, or for PLOX styles. A result of 1 may mean
// just that the module answered, since window status is decoded only from a long enough network
// reply.
int CZOL_Net::Tessel_Check_Signal(int ID, int P, unsigned char) {
    if (!ValidId(ID) || IsPlox(m_Style[ID]) || m_SendState) return 0;
    TraceLine(*this, ProcessLabel(*this, ID, P), "Tessel_Check_Signal");
    // The last argument is the sum of the four query bytes: 4 x 0x1F = 0x7C.
    const auto frame = Frame(ID, kGroupQuery, {0x1F, 0x1F, 0x1F, 0x1F}, 0x7C);
    // The module's whole group-B answer is taken in, as long as it gives it to the signal-type query
    // (an acknowledgement still ends the read at 5 bytes): nothing of it is left for the next reply.
    m_DataSocket.SetReplyType(kReceiveFixed, SignalQueryReplyLength(*this, ID));
    SendData(frame.data(), static_cast<int>(frame.size()));
    uint8_t reply[5] = {};
    if (ReadReply(*this, reply, 5, ID, 2000) <= 0) return 0; // the module gave no answer
    // A network read keeps the module's whole answer: its status bytes tell the window's signal.
    if (m_LinkMode == kLinkSerial || m_ReadFileReturnlen < kSignalAnswerLength) return 1;
    return SignalOfAnswer(reinterpret_cast<const uint8_t*>(m_ReadData), ID, m_Style[ID] & 0x7F, P);
}
