// The serial leg of CZOL_Net: writes, queued reads and the polled reads of replies.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/trace.h"
#include "serial_poll.h"

using ctrl_zol::PollRead;
using ctrl_zol::TraceLinef;
using ctrl_zol::port::SleepMs;

namespace {

constexpr int kWriteWaitMs = 80000;
constexpr int kByteWriteWaitMs = 1000;
constexpr int kReadWaitMs = 2000;
// One clearing takes at most this many bytes; whatever is queued beyond them stays for the next
// read.
constexpr int kClearBufferMax = 2048;
constexpr const char* kReadTimeOutText = "***************ReadDataEx Time Out**************";

} // namespace

int CZOL_Net::ComInQueue() {
    if (!m_bComOpen || !m_hComm.IsOpen()) return 0;
    return m_hComm.BytesWaiting();
}

// The receive queue is emptied first, so that bytes left from an earlier exchange are not taken
// for the reply to this write.
int CZOL_Net::ComWrite(const unsigned char* bytes, int count) {
    PLOX_ClearBuffer();
    if (!m_bComOpen || !m_hComm.IsOpen() || !bytes || count <= 0) return 0;
    const int written = m_hComm.Write(bytes, static_cast<std::size_t>(count), kWriteWaitMs);
    m_osWrite.Offset += static_cast<uint64_t>(written);
    return written;
}

// Returns 1 whatever became of the byte; only the write offset shows whether the port took it.
int CZOL_Net::ComWriteByte(unsigned char byte) {
    if (m_hComm.IsOpen())
        m_osWrite.Offset += static_cast<uint64_t>(m_hComm.Write(&byte, 1, kByteWriteWaitMs));
    return 1;
}

// Clears the queue once before the first byte. SendDataByByte does not clear, so an answer that
// starts while bytes are still going out is kept.
int CZOL_Net::SendData_signed(char* bytes, int count) {
    if (m_SendState) return 1;
    PLOX_ClearBuffer();
    return SendDataByByte(reinterpret_cast<const unsigned char*>(bytes), count);
}

// The result is the count asked for, not the count the port took, because ComWriteByte's result
// carries no such information.
int CZOL_Net::SendDataByByte(const unsigned char* bytes, int count) {
    if (m_SendState) return 1;
    if (!m_bComOpen || !m_hComm.IsOpen() || !bytes || count <= 0) return 0;
    for (int i = 0; i < count; ++i)
        ComWriteByte(bytes[i]);
    return count;
}

// Asks only for bytes already queued: with 3 waiting and room for 8 it reads 3. While m_SendState
// is set it returns 1 and leaves the buffer untouched, so a result of 1 alone does not prove that
// a byte arrived.
int CZOL_Net::ReadData(unsigned char* buffer, int maximum) {
    if (m_SendState) return 1;
    const int queued = ComInQueue();
    if (queued <= 0 || !buffer || maximum <= 0) return 0;
    const int want = std::min(queued, maximum);
    const int got = m_hComm.Read(buffer, static_cast<std::size_t>(want), kReadWaitMs);
    m_osRead.Offset += static_cast<uint64_t>(got);
    return got;
}

int CZOL_Net::PLOX_ClearBuffer() {
    unsigned char bytes[kClearBufferMax];
    // The trace line prints the first 15 bytes however few came, so these must hold zeros after a
    // short read.
    std::memset(bytes, 0, 16);
    const int count = ReadData(bytes, kClearBufferMax);
    // The second test keeps ReadData's 1 under m_SendState from being traced as a received byte.
    if (count > 0 && !m_SendState) {
        auto b = [&](int i) { return static_cast<unsigned>(bytes[i]); };
        auto c = [&](int i) { return static_cast<char>(bytes[i]); };
        std::snprintf(
            m_ScratchText, sizeof m_ScratchText,
            "-------------------------------------------------ClearBuffer len%d %x %c %x %c %x %c %x %c "
            "%x %c %x %c %x %c %x %c %x %c %x %c %x %c %x %c %x %c %x %c %x %c",
            count, b(0), c(0), b(1), c(1), b(2), c(2), b(3), c(3), b(4), c(4), b(5), c(5), b(6), c(6), b(7),
            c(7), b(8), c(8), b(9), c(9), b(10), c(10), b(11), c(11), b(12), c(12), b(13), c(13), b(14),
            c(14));
        TraceData(0, m_ScratchText, 0, nullptr, 0);
        SleepMs(50);
    }
    return count;
}

// On the serial link this returns the full count, 0 after a time-out, or the signed fifth byte of
// a short acknowledgement. On other links Check_Return does the waiting, the result is just 1 or
// 0, and this method puts nothing into the buffer.
int CZOL_Net::ReadDataEx(unsigned char* buffer, int length, int ID, int polls) {
    if (m_SendState) return 1;
    if (m_LinkMode != kLinkSerial) return Check_Return(kReplyData, ID, polls * 10) ? 1 : 0;

    // The upper bound is the size of chunk, so a read cannot run past it. A length of 0 reads
    // nothing and ends in the time-out.
    const int want = std::clamp(length, 0, kReplyBufSize);
    std::vector<unsigned char> chunk(kReplyBufSize, 0);
    int received = 0;
    int idle = 0;
    for (;;) {
        SleepMs(10);
        const int got = received < want ? ReadData(chunk.data(), want - received) : 0;
        if (got > 0) {
            auto h = [&](int i) { return static_cast<unsigned>(chunk[i]); };
            auto c = [&](int i) { return static_cast<char>(chunk[i]); };
            TraceLinef("ReadDataEx Id %d len %d data %x %x %x %x %x %c %c %c %c %c", ID, got, h(0), h(1),
                       h(2), h(3), h(4), c(0), c(1), c(2), c(3), c(4));
            m_CommandName = "ReadDataEx Time Out";
            if (buffer) std::memcpy(buffer + received, chunk.data(), static_cast<std::size_t>(got));
            received += got;
            idle = 0;
            if (received >= want) {
                m_ReadFileReturnlen = received;
                return received;
            }
        }
        // A poll that brought some bytes also passes here, so it leaves the idle count at 1, not
        // 0.
        ++idle;
        if (idle > polls) {
            SendTraceLine("", kReadTimeOutText);
            auto h = [&](int i) { return static_cast<unsigned>(chunk[i]); };
            auto c = [&](int i) { return static_cast<char>(chunk[i]); };
            TraceLinef("ReadDataEx Time Out Id %d len %d data %x %x %x %x %x %c %c %c %c %c", ID, received,
                       h(0), h(1), h(2), h(3), h(4), c(0), c(1), c(2), c(3), c(4));
            return 0;
        }
        // Exactly five bytes of a longer reply may be an acknowledgement sent in place of the
        // data. A fifth byte of 0xFF is returned as -1. A request for five bytes has already
        // returned above.
        if (received == 5 && buffer) {
            TraceLinef("ReadDataEx Id %d len %d ", ID, received);
            if (ctrl_zol::IsAckMark(buffer, 4)) return static_cast<signed char>(buffer[4]);
        }
    }
}

// Unlike ReadDataEx, a time-out returns the bytes received so far, so callers must compare the
// result with the length.
int CZOL_Net::ReadDataEx_T(char* buffer, int length, int polls) {
    if (m_SendState) return 0;
    const int want = std::max(length, 0);
    const int received =
        PollRead([this](unsigned char* p, int n) { return ReadData(p, n); },
                 reinterpret_cast<unsigned char*>(buffer), want, 50, polls, ctrl_zol::DataPoll::CountsAsIdle);
    if (received >= want) return received;
    SendTraceLine("", kReadTimeOutText);
    // Cleared after the time-out line has been sent; the release order makes earlier writes
    // visible to a thread that loads the null with acquire.
    m_hTraceWnd.store(nullptr, std::memory_order_release);
    return received;
}

int CZOL_Net::ReadSerialReply(unsigned char* buffer, int length, int mode, int flag) {
    if (m_SendState) return 0;
    // Polls are 80 ms apart, so a silent line gives up after 16 polls (1280 ms) in mode 2 and
    // after 2 polls (160 ms) otherwise. Once bytes have come the count restarts at 1, leaving one
    // empty poll fewer.
    const int allowed = mode == 2 ? 15 : 1;
    const int want = std::max(length, 0);
    const int received = PollRead([this](unsigned char* p, int n) { return ReadData(p, n); }, buffer, want,
                                  80, allowed, ctrl_zol::DataPoll::CountsAsIdle);
    if (received >= want) return want;
    // With flag 1 the caller can tell a broken-off reply (-1) from silence (0); otherwise both
    // give 0.
    return (flag == 1 && received > 0) ? -1 : 0;
}
