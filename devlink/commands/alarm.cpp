// Alarm switches of the 8000 series: one frame form per board kind and firmware date.
#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"
#include "overlay_support.h"

using namespace ctrl_zol;
using namespace ctrl_zol::commands;

// The first matching form wins, so the order of the tests matters: style 17 has three special
// forms that must come before the general ones chosen by the bios value alone. The parameters a
// form does not use are dropped silently; A15, for example, is sent for style 20 only.
int CZOL_Net::RUV_Alarm_8000(int id, unsigned short Switch, unsigned char NVSwitch, unsigned char NASwitch,
                             unsigned char VCSwitch, unsigned char CCSwitch, unsigned char* reactiontime,
                             unsigned char* B8, unsigned char* B9, unsigned char* B10, unsigned char A11,
                             unsigned char* B12, unsigned char* B13, unsigned char* B14, unsigned char A15) {
    if (!ValidId(id)) return 0;
    const uint8_t style = m_Style[id];
    const uint8_t board = m_BoardState[id] & 0x7F;
    const uint32_t bios = m_BIOSver[id];
    const unsigned char* R = reactiontime;
    TraceLine(
        *this, IdLabel(*this, id),
        Format("RUV_Alarm_8000Switch %d NVSwitch %d NASwitch %d VCSwitch %d CCSwitch %d reactiontime %d---",
               Switch, NVSwitch, NASwitch, VCSwitch, CCSwitch, At(R, 0))
            .c_str());

    std::vector<uint8_t> d = {0x7D};
    // Every fourth byte of the 32-byte reaction-time block.
    const auto quarterR = [&] {
        // Takes indexes 0, 4, 8 and so on up to 28, which makes eight bytes.
        for (std::size_t i = 0; i < 32; i += 4)
            d.push_back(At(R, i));
    };
    const auto switches = [&] { d.insert(d.end(), {Lo(Switch), NVSwitch, NASwitch, VCSwitch, CCSwitch}); };
    const auto blocks = [&] { // R[0-15], B8, B9, B10
        Put(d, R, 16);
        Put(d, B8, 4);
        Put(d, B9, 4);
        Put(d, B10, 4);
    };

    if (style == 20) {
        switches();
        blocks();
        d.push_back(A11);
        Put(d, B12, 2);
        Put(d, B13, 3);
        d.push_back(A15);
    } else if (style == 17 && IsBrennicBoard(board)) {
        d.insert(d.end(), {At(B14, 0), At(R, 1), At(B13, 0), At(B13, 1), NVSwitch, At(B14, 16), At(R, 0), 0,
                           0, 0, NASwitch, At(R, 1), A11});
        for (std::size_t i = 8; i < 14; ++i)
            d.push_back(At(B12, i));
        // Two values share the byte: B12[0] = 2 and B12[1] = 5 give 0x25.
        d.push_back(static_cast<uint8_t>((At(B12, 1) & 0x0F) | (At(B12, 0) << 4)));
    } else if (style == 17 && board == 0x41) {
        d.insert(d.end(), {Lo(Switch), Hi(Switch), NVSwitch});
        quarterR();
        // The last byte here holds NASwitch below and B14[16] above: 3 and 2 give 0x23. NASwitch
        // has to stay within 0-15, or it runs into the upper nibble.
        d.insert(d.end(),
                 {At(B8, 0), At(B9, 0), At(B10, 0), static_cast<uint8_t>(NASwitch | (At(B14, 16) << 4))});
        Put(d, B14, 4);
        d.insert(d.end(), {At(R, 1), At(R, 5), At(R, 9), At(R, 13)});
    } else if (style == 17 && bios > 0x20090600u) {
        d.insert(d.end(), {Lo(Switch), Hi(Switch), NVSwitch});
        quarterR();
        d.insert(d.end(), {At(B8, 0), At(B9, 0), At(B10, 0)});
    } else if (bios < 0x20051031u) {
        switches();
        d.push_back(At(R, 0));
    } else {
        switches();
        blocks();
        // The payload grows step by step, and each later threshold includes the earlier ones, so
        // the order of the appends fixes the byte positions. At bios 0x20070616 it has 1 + 5 + 28
        // + 3 + 14 = 51 bytes.
        if (bios >= 0x20060921u) {
            d.push_back(A11);
            Put(d, B12, 2);
        }
        if (bios >= 0x20070616u) Put(d, B13, 14);
        if (bios >= 0x20090301u) Put(d, B14, 4);
        if (bios >= 0x20090715u) d.push_back(At(B14, 16));
        if (bios >= 0x20090818u)
            for (std::size_t i = 20; i < 28; ++i)
                d.push_back(At(B14, i));
    }
    return SendAcked(*this, Frame(id, kGroupExtended, d, 0), id, 10000);
}
