// Window borders of RUV modules: switch, width and colour triples by board style.
#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"
#include "overlay_support.h"
#include "twin_frames.h"

using namespace ctrl_zol;
using namespace ctrl_zol::commands;

namespace ctrl_zol::commands {

// Builds and sends the border command of a window in one of three layouts picked by board style.
// The colour block must hold 18 bytes on styles 15, 17, 18 and 20, and 9 on the others, which use
// the short frame.
TwinFrame ShortBorderFrame(int id, int P, uint8_t border, const unsigned char* colours) {
    std::vector<uint8_t> data = {0x65, Lo(P), border};
    Put(data, colours, 9);
    return Frame(id, kGroupExtended, data, 0);
}

} // namespace ctrl_zol::commands

int CZOL_Net::RUV_SetBorder(int id, int P, char border, unsigned char* colours, unsigned char extra,
                            unsigned char sid) {
    if (!ValidId(id) || colours == nullptr) return 0;
    m_CommandName = Format("RUV_SetBorder Id %d Sid %d P %d", id, sid, P);
    const uint8_t style = m_Style[id];
    // Reports success without sending, so callers may treat all windows alike.
    if (style == 18 && P == 4) return 1; // that window has no border
    TraceLinef("RUV_SetBorder Id %d P %d", id, P);
    TraceLine(*this, Format("COM:%d ID:%2d ---", m_ComPort, id), "RUV_SetBorder");

    const uint8_t b = Byte(border);
    std::vector<uint8_t> data = {0x65, Lo(P)};
    // The mask ignores the top bit of the style, so 0x8F is handled like 0x0F.
    if ((style & 0x7F) == 15) {
        data.push_back(b);
        Put(data, colours, 18);
        data.push_back(extra);
        return SendAcked(*this, Frame(id, kGroupExtended, data, 0), id, 10000);
    }
    if (style == 17 || style == 18 || style == 20) {
        // Splits the border byte in two, with its top bit inverted: 0x83 becomes 0 and 3, while
        // 0x03 becomes 1 and 3.
        data.push_back((b & 0x80) == 0 ? 1 : 0);
        data.push_back(b & 0x7F);
        Put(data, colours, 18);
        if (style == 20) data.push_back(sid);
        const auto frame = Frame(id, kGroupExtended, data, 0);
        if (const int r = SendAcked(*this, frame, id, 10000)) return r;
        return SendAcked(*this, frame, id, 10000);
    }
    const auto frame = ShortBorderFrame(id, P, b, colours);
    // One repeat when the first try returns 0, with half the wait.
    if (const int r = SendAcked(*this, frame, id, 5000)) return r;
    return SendAcked(*this, frame, id, 2500);
}
