// Safe-area markers of RUV windows: the short form, the area block of RUV-8004 and RUV-8001, Brennic boards.
#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"
#include "overlay_support.h"

using namespace ctrl_zol;
using namespace ctrl_zol::commands;

// Sends the safe-area markers of a window in a layout chosen by style, board and firmware, and
// waits for the acknowledgement. A null area is sent as zeros; otherwise it must hold 12 bytes.
int CZOL_Net::RUV_SetSafeArea(int id, int P, unsigned char s1, unsigned char s2, unsigned char marker,
                              unsigned char sid, unsigned char* area) {
    if (!ValidId(id)) return 0;
    const uint8_t style = m_Style[id];
    const bool brennic = style == 17 && IsBrennicBoard(m_BoardState[id]);
    // Style 17 has a layout for Brennic boards only.
    if (style == 17 && !brennic) return 0;
    TraceLinef("---------------------------------------RUV_SetSafeArea ID%d Subid %d 4:3 Marker %d ", id << 4,
               sid, marker);

    std::vector<uint8_t> data = {0x6A, Lo(P)};
    if (brennic) {
        data.push_back(At(area, 0) & 1);
        // The second group of four goes before the first; bytes 1 to 3 are not sent.
        for (std::size_t i : {8, 9, 10, 11, 4, 5, 6, 7})
            data.push_back(At(area, i));
        data.push_back(marker);
    } else {
        data.push_back(s1);
        data.push_back(s2);
        data.push_back(marker);
        // Both firmware versions must be newer than their limits.
        const bool withArea =
            ((style & 0x7F) == 15 && m_UBBIOSver[id] > 0x20071028u && m_BIOSver[id] > 0x20071030u);
        if (withArea || style == 20) Put(data, area, 12);
        if (style == 20) data.push_back(sid);
    }
    return SendAcked(*this, Frame(id, kGroupExtended, data, 0), id, 10000);
}
