// Tally lamps of RUV windows, the 8000-series tally table and the TSL address map.
#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"
#include "overlay_support.h"
#include "twin_frames.h"

using namespace ctrl_zol;
using namespace ctrl_zol::commands;

namespace ctrl_zol::commands {

// Builds the tally commands for windows and sends them over the module link. Each CZOL_Net method
// checks the id, fills a byte vector that starts with its own command byte (0x6B, 0x7C or 0x6F),
// wraps it with Frame in the extended group and waits through SendAcked, whose result goes back to
// the caller. The order of the pushes is the order of the bytes in the frame. TallyFrame stands
// apart from RUV_Tally because the CCOM link sends the same bytes.
TwinFrame TallyFrame(int id, int P, uint8_t t1, uint8_t t2, const unsigned char* colour, bool withT3,
                     uint8_t t3) {
    std::vector<uint8_t> data = {0x6B, Lo(P), t1, t2};
    Put(data, colour, 3);
    if (withT3) data.push_back(t3);
    return Frame(id, kGroupExtended, data, 0);
}

} // namespace ctrl_zol::commands

int CZOL_Net::RUV_Tally(int id, int P, unsigned char t1, unsigned char t2, unsigned char* colour,
                        unsigned char t3) {
    // The id test must come first, because it guards the index into m_Style. Style 17 gets no
    // frame and the caller sees 0, as for a bad id.
    if (!ValidId(id) || m_Style[id] == 17) return 0;
    // The mask drops bit 7, so styles 15 and 143 both match. A match adds t3 to the frame and
    // raises the wait from 4000 to 10000.
    const bool ruv8004 = (m_Style[id] & 0x7F) == 15;
    return SendAcked(*this, TallyFrame(id, P, t1, t2, colour, ruv8004, t3), id, ruv8004 ? 10000 : 4000);
}

int CZOL_Net::RUV_Tally_8000(int id, unsigned char Isshow, unsigned char IsFlash, unsigned char* colour,
                             unsigned char* TallyTable, unsigned char* GPILableColor,
                             unsigned char* GPIBorderColor, unsigned char* SerialLableColor,
                             unsigned char* SerialBorderColor, int sid) {
    if (!ValidId(id)) return 0;
    const std::string label = IdLabel(*this, id);
    TraceLine(
        *this, label,
        Format("RUV_Tally_8000Isshow %d IsFlash %d GPILableColor %d %d %d \r GPIBorderColor %d %d %d \r "
               "SerialLableColor %d %d %d \r SerialBorderColor %d %d %d TallyTable ---",
               Isshow, IsFlash, At(GPILableColor, 0), At(GPILableColor, 1), At(GPILableColor, 2),
               At(GPIBorderColor, 0), At(GPIBorderColor, 1), At(GPIBorderColor, 2), At(SerialLableColor, 0),
               At(SerialLableColor, 1), At(SerialLableColor, 2), At(SerialBorderColor, 0),
               At(SerialBorderColor, 1), At(SerialBorderColor, 2))
            .c_str());
    for (std::size_t i = 0; i < 20; ++i)
        TraceLine(*this, label, Format("event%d:%d ---", static_cast<int>(i), At(TallyTable, i)).c_str());

    // Three head bytes, five colour triples and the 20 table entries make 38 bytes; style 20 gets
    // one more at the end.
    std::vector<uint8_t> data = {0x7C, Isshow, IsFlash};
    Put(data, colour, 3);
    Put(data, GPILableColor, 3);
    Put(data, GPIBorderColor, 3);
    Put(data, TallyTable, 20);
    Put(data, SerialLableColor, 3);
    Put(data, SerialBorderColor, 3);
    if (m_Style[id] == 20) data.push_back(Lo(sid));
    return SendAcked(*this, Frame(id, kGroupExtended, data, 0), id, 4000);
}

int CZOL_Net::RUV_Tally2Address(int id, unsigned char* map, unsigned char sid) {
    // Id 15 is let through here, unlike an id out of range, and takes the broadcast branch below.
    // The map must hold 30 bytes.
    if (id < 0 || id > 15 || map == nullptr) return 0;
    TraceLine(*this, IdLabel(*this, id), "RUV_Tally2Address");
    std::vector<uint8_t> data = {0x6F, sid};
    Put(data, map, 30);
    const auto frame = Frame(id, kGroupExtended, data, 0);
    if (id == 15) { // every module: nobody answers
        // The 1 returned after this only says that the frame was handed to SendData.
        SendData(frame.data(), static_cast<int>(frame.size()));
        return 1;
    }
    return SendAcked(*this, frame, id, 4000);
}
