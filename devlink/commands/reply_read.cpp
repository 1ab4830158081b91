/*
 * Holds the two shared read steps: a length-checked read of a data reply and the framing of an
 * extended-group command.
 */
#include "reply_read.h"

#include "ctrl_zol/command_frame.h"

namespace ctrl_zol {

bool ReadReplyBytes(CZOL_Net& net, int id, int length, int polls) {
    if (length <= 0 || length > kReplyBufSize) return false;
    // Cleared first, so a count left by an earlier reply cannot pass the check below.
    net.m_ReadFileReturnlen = 0;
    if (net.ReadDataEx(net.m_ReadData, length, id, polls) == 0) return false;
    return net.m_ReadFileReturnlen >= length;
}

std::vector<unsigned char> ExtendedFrame(int id, const unsigned char* data, std::size_t count) {
    return BuildCommandFrame(FrameAddress(id, kGroupExtended), data, count, 0);
}

} // namespace ctrl_zol
