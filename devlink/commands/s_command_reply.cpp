// The reply checks of the s-commands: length, body and acknowledgement read straight from the COM port.
#include <cstring>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"

using ctrl_zol::port::SleepMs;
using ctrl_zol::port::TickCount;
using ctrl_zol::port::TickDistance;

namespace {

constexpr int kLengthPolls = 200;
constexpr int kLengthPollMs = 10;
constexpr int kEmptyPolls = 100;
constexpr int kAckBytes = 5; // 00 FF 5A A5 status

} // namespace

// Returns the body length with the five acknowledgement bytes included, or 0 on any failure. The
// body buffer needs kSReplyMax + 1 bytes, because the loop below tries to read one byte more than
// announced.
int CZOL_Net::ReadSReply(int timeoutMs, unsigned char* body) {
    const uint32_t start = TickCount();
    // The two length bytes, low byte first; a byte that comes alone waits for its partner.
    unsigned char head[2] = {0, 0};
    int have = 0;
    for (int poll = 0; have < 2; ++poll) {
        // This wait ignores timeoutMs: 199 pauses of 10 ms, about 2 s, pass before a missing
        // length gives up.
        if (poll == kLengthPolls) return 0;
        if (poll > 0) SleepMs(kLengthPollMs);
        const int got = ReadData(head + have, 2 - have);
        if (got > 0) have += got;
    }
    const int length = head[0] | (head[1] << 8);
    // No room for the acknowledgement, or more than the body buffer takes: refused unread.
    if (length < kAckBytes || length > kSReplyMax) return 0;

    int count = 0;
    for (;;) {
        if (ComInQueue() > 0) {
            // Asking for length + 1 bytes exposes a reply that runs on. Each byte received resets
            // the count of empty polls, so only 100 in a row end the read.
            for (int empty = 0; count < length + 1 && empty < kEmptyPolls;) {
                if (ComInQueue() == 0 || ReadData(body + count, 1) != 1) {
                    ++empty;
                    continue;
                }
                ++count;
                empty = 0;
                SleepMs(1);
            }
        }
        if (count != length) return 0; // short, or a byte beyond the announced length
        // For a length of 12 the mark sits at body[7] to body[10] and the status at body[11],
        // which is where the callers pick it up.
        if (ctrl_zol::IsAckMark(body + length - kAckBytes, 4)) return length;
        if (TickDistance(TickCount(), start) > static_cast<uint32_t>(timeoutMs)) return 0;
        m_hComm.WaitInput(1);
    }
}

// The result is the module's status byte, so 0 can mean either a failed read or a zero status.
// With m_SendState set, nothing is read and 1 is returned.
unsigned char CZOL_Net::fAck(int, unsigned char, int timeoutMs, int) {
    if (m_LinkMode != kLinkSerial) return 0;
    if (m_SendState) return 1;
    unsigned char body[kSReplyMax + 1];
    const int length = ReadSReply(timeoutMs, body);
    return length ? body[length - 1] : 0;
}

unsigned char CZOL_Net::fRetBoardType(int, unsigned char, int timeoutMs, int mode, void* out) {
    if (m_LinkMode != kLinkSerial) return 0;
    if (m_SendState) return 1;
    unsigned char body[kSReplyMax + 1];
    const int length = ReadSReply(timeoutMs, body);
    if (!length) return 0;
    const unsigned char status = body[length - 1];
    if (status != 0 && out) {
        // Mode 0 writes one byte, and 0 when only the acknowledgement came. Mode 1 writes four
        // bytes, so out must have room for them; memcpy avoids any alignment demand on out.
        if (mode == 0) {
            *static_cast<unsigned char*>(out) = length == kAckBytes ? 0 : body[0];
        } else if (mode == 1) {
            uint32_t value = 0;
            std::memcpy(&value, body, sizeof value);
            std::memcpy(out, &value, sizeof value);
        }
    }
    return status;
}

unsigned char CZOL_Net::fDataAck(int, unsigned char, int timeoutMs, int, unsigned short* lengthOut,
                                 unsigned char* data) {
    if (m_LinkMode != kLinkSerial) return 0;
    if (m_SendState) return 1;
    unsigned char body[kSReplyMax + 1];
    const int length = ReadSReply(timeoutMs, body);
    if (!length) return 0;
    const unsigned char status = body[length - 1];
    if (status != 0 && length > kAckBytes) {
        // Length and data both include the acknowledgement: three data bytes are reported as 8. A
        // bare acknowledgement leaves both outputs untouched.
        if (lengthOut) *lengthOut = static_cast<unsigned short>(length);
        if (data) std::memcpy(data, body, static_cast<std::size_t>(length));
    }
    return status;
}
