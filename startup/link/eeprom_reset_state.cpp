// CZOL_Net::SetEEPROMResetState: the probe state of a chip EEPROM reset, no I/O.
#include "ctrl_zol/czol_net.h"

namespace {

constexpr BYTE kFamily20 = 20;
constexpr BYTE kSubIdReplyMode = 0x81; // sub-ID framing, a wait before each serial reply

} // namespace

void CZOL_Net::SetEEPROMResetState(int ID) {
    if (ID < 0 || ID > 14) return;
    m_Style[ID] = kFamily20;
    m_ToPCStyle = kFamily20;
    m_ConnectToPcID = ID;
    m_TSLMode = kSubIdReplyMode;
}
