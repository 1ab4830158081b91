// The switch that hides or shows every overlay of a module (ID 15: every module, no answer).
#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"

#include <chrono>
#include <thread>

using namespace ctrl_zol;
using namespace ctrl_zol::commands;

int CZOL_Net::RUV_CloseAllOSD(int id, char on, unsigned char) {
    if (id < 0 || id > 15) return 0;
    TraceLine(*this, Format("IP:%s ID%2d ---SW %d", m_IP.c_str(), id, on), "RUV_CloseAllOSD");
    const auto frame = Frame(id, kGroupExtended, {0x71, Byte(on)}, 0);
    if (id == 15) {
        SendAnnounced(*this, frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return 1;
    }
    return SendAcked(*this, frame, id, 10000);
}
