// Audio level meters drawn over RUV windows: the older form and the 8000-series forms by board.
#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"
#include "overlay_support.h"
#include "twin_frames.h"

using namespace ctrl_zol;
using namespace ctrl_zol::commands;

namespace {

// Sends the audio meter settings of a window and waits for the acknowledgement. RUV_SetMeter
// gathers its arguments into a MeterArgs for the older fixed layout. RUV_SetMeter_8000 chooses
// among three layouts by style and board: two of them spread the IsShow and IsShow1 bits over
// other bytes, and the general one sends both bytes as they are.
constexpr int kMeterWaitMs = 4000;

uint8_t Bit(int value, int bit) {
    return static_cast<uint8_t>((value >> bit) & 1);
}

} // namespace

namespace ctrl_zol::commands {

// The bytes do not follow the argument order: a14 comes first and a5 and a4 come last of their
// group. W takes one byte, H and the four positions two each, which makes 19 bytes.
TwinFrame MeterFrame(int id, const MeterArgs& m) {
    std::vector<uint8_t> data = {0x66, Lo(m.P), m.a14, m.a3, m.a6, m.a7, m.a5, m.a4, m.W};
    PutLe16(data, m.H);
    PutLe16(data, m.M0X);
    PutLe16(data, m.M0Y);
    PutLe16(data, m.M1X);
    PutLe16(data, m.M1Y);
    return Frame(id, kGroupExtended, data, 0);
}

} // namespace ctrl_zol::commands

int CZOL_Net::RUV_SetMeter(int id, int P, unsigned char a3, unsigned char a4, unsigned char a5,
                           unsigned char a6, unsigned char a7, unsigned char W, int H, int M0X, int M0Y,
                           int M1X, int M1Y, char a14) {
    if (!ValidId(id)) return 0;
    TraceLine(
        *this, IdLabel(*this, id),
        Format("RUV_SetMeterM0:X %d Y %d M1:X %d Y %d W %d H %d ---", M0X, M0Y, M1X, M1Y, W, H).c_str());
    // Filled by position, so the order here must match the members of MeterArgs.
    const MeterArgs m{P, a3, a4, a5, a6, a7, W, H, M0X, M0Y, M1X, M1Y, Byte(a14)};
    return SendAcked(*this, MeterFrame(id, m), id, kMeterWaitMs);
}

int CZOL_Net::RUV_SetMeter_8000(int id, int P, unsigned char OVU_Level, unsigned char Source,
                                unsigned char Meter_Width, unsigned char Transparency, char IsShow,
                                char IsShow1, unsigned char high, unsigned char low, char IsTestmode,
                                unsigned char M12_Group, unsigned char M34_Group, unsigned char Gain,
                                unsigned char) {
    if (!ValidId(id)) return 0;
    const uint8_t style = m_Style[id];
    const uint8_t board = m_BoardState[id];
    // On style 15 the test mode is forced off unless the module's audio bit is exactly 1.
    if ((style & 0x7F) == 15 && m_AudioBit6[id] != 1) IsTestmode = 0;
    // Nothing is sent until the audio state of this module is known.
    if (m_AudioStateKnown[id] == 0) return 0;
    // Taken as unsigned bytes so that the shifts below bring in zeros and no copies of a sign bit.
    const int s = Byte(IsShow);
    const int s1 = Byte(IsShow1);

    std::vector<uint8_t> data;
    if (style == 17 && IsBrennicBoard(board)) {
        // Read IsShow as bits 0-7 and IsShow1 as bits 8-15. Bits 1, 4, 7 and 10 go to bits10 and
        // the other bits up to 11 to bits9, so IsShow 0x07 gives bits9 = 0x03 and bits10 = 0x01.
        const auto bits9 =
            static_cast<uint8_t>(Bit(s1, 3) << 7 | Bit(s1, 1) << 6 | Bit(s1, 0) << 5 | Bit(s, 6) << 4 |
                                 Bit(s, 5) << 3 | Bit(s, 3) << 2 | Bit(s, 2) << 1 | Bit(s, 0));
        const auto bits10 =
            static_cast<uint8_t>(Bit(s1, 2) << 3 | Bit(s, 7) << 2 | Bit(s, 4) << 1 | Bit(s, 1));
        // The two groups share one byte: 2 and 3 give 0x32, so M12_Group must stay below 16. Only
        // the upper half of Gain is sent.
        data = {0x7B,
                Lo(P),
                Bit(s1, 7),
                bits9,
                bits10,
                static_cast<uint8_t>(M12_Group | (M34_Group << 4)),
                high,
                low,
                OVU_Level,
                0,
                static_cast<uint8_t>(Gain >> 4),
                Bit(s1, 6),
                Meter_Width,
                Transparency,
                0,
                0,
                0,
                0};
    } else if (style == 17 && (board & 0x7F) == 0x41) {
        // Windows 0 to 3 use bits 4 to 7 of Gain; any other window sends 0.
        const uint8_t gainBit = P >= 0 && P < 4 ? Bit(Gain, 4 + P) : 0;
        // The same twelve bits go out here three to a byte, in order. IsShow1 bit 7 counts 1 and a
        // clear bit 6 counts 2, so 0x80 gives 3 and 0x40 gives 0.
        data = {0x7B,
                Lo(P),
                Transparency,
                static_cast<uint8_t>(Bit(s1, 7) + (Bit(s1, 6) == 0 ? 2 : 0)),
                static_cast<uint8_t>(s & 7),
                static_cast<uint8_t>((s >> 3) & 7),
                static_cast<uint8_t>(((s >> 6) & 3) | ((s1 & 1) << 2)),
                static_cast<uint8_t>((s1 >> 1) & 7),
                OVU_Level,
                Meter_Width,
                high,
                low,
                M12_Group,
                M34_Group,
                Source,
                gainBit};
    } else {
        TraceLine(
            *this, IdLabel(*this, id),
            Format("RUV_SetMeter_8000OVU_Level %d Source %d Transparency %d Meter_Width %d IsShow %x IsShow1 "
                   "%x  IsTestmode %d  high %d low %d M12_Group %d M34_Group %d Gain %d---",
                   OVU_Level, Source, Transparency, Meter_Width, HexOf(IsShow), HexOf(IsShow1), IsTestmode,
                   high, low, M12_Group, M34_Group, Gain)
                .c_str());
        data = {0x7B,        Lo(P),        OVU_Level, Source, Byte(IsShow), Byte(IsShow1), Byte(IsTestmode),
                Meter_Width, Transparency, high,      low,    M12_Group,    M34_Group};
        // Other modules get the 13-byte form, and Gain is then not sent.
        if (((style & 0x7F) == 15 && m_BIOSver[id] > 0x20060724u) || style == 18) data.push_back(Gain);
    }
    return SendAcked(*this, Frame(id, kGroupExtended, data, 0), id, kMeterWaitMs);
}
