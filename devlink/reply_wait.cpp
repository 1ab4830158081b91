// Sending a frame and waiting for the module's answer: the network and serial reply waits.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/trace.h"

using ctrl_zol::IsAckMark;
using ctrl_zol::TraceCounterLine;
using ctrl_zol::TraceLinef;
using ctrl_zol::port::SleepMs;
using ctrl_zol::port::TickCount;
using ctrl_zol::port::TickDistance;

namespace {

constexpr const char* kTimeOutText = "***************Time Out**************";
constexpr const char* kDataErrorText = "*******CheckReturn Data Error******** ";
constexpr const char* kDataOkText = "************CheckReturn Data OK******";
constexpr int kReleasePauseMs = 5;
constexpr int kLongtimeMs = 15000;

// Styles whose serial answer has six bytes instead of five: 17, 19 and those with the high bit
// set, such as 0x85.
bool IsSixByteStyle(int style) {
    return (style & 0x80) || style == 17 || style == 19;
}

} // namespace

// Empties the reply slot under the mutex and wakes the waiter. Only the length, the first byte and
// the ready flag are reset; the other bytes stay until the next reply overwrites them.
void CZOL_Net::ClearReply() {
    {
        std::lock_guard lock(m_ReplyMutex);
        m_ReplyLen.store(0, std::memory_order_relaxed);
        m_ReplyBuf[0] = 0;
        m_ReplyReady.store(0, std::memory_order_release);
    }
    m_ReplyCv.notify_all();
}

void CZOL_Net::ReleaseReply() {
    ClearReply();
}

// Hands a reply to the thread in NetworkWait. Bytes and length are written before the ready flag's
// release store, so a waiter that sees 1 also sees them. A count out of range is published as an
// empty reply, which still wakes the waiter.
void CZOL_Net::PublishReply(const BYTE* bytes, int count) {
    if (count < 0 || count > kReplyBufSize) count = 0;
    {
        std::lock_guard lock(m_ReplyMutex);
        if (count) std::memcpy(m_ReplyBuf, bytes, static_cast<std::size_t>(count));
        m_ReplyLen.store(count, std::memory_order_relaxed);
        m_ReplyReady.store(1, std::memory_order_release);
    }
    m_ReplyCv.notify_all();
}

// Withdraws an unread reply together with the online flag, so a waiter woken here takes the
// offline path instead of judging old bytes.
void CZOL_Net::SetOffline() {
    {
        std::lock_guard lock(m_ReplyMutex);
        m_IsOnline.store(0, std::memory_order_release);
        m_ReplyReady.store(0, std::memory_order_release);
    }
    m_ReplyCv.notify_all();
}

// Sends one frame; the answer is then collected with Check_Return. While m_SendState is set
// nothing is sent and 1 is returned. On the network link the result is 1 even when offline, and
// the outcome shows in Check_Return; on the serial link it is ComWrite's result.
int CZOL_Net::SendData(const unsigned char* bytes, int count) {
    std::memset(m_ReadData, 0, sizeof m_ReadData);
    if (m_SendState) return 1;
    if (m_LinkMode == kLinkSerial) {
        PLOX_ClearBuffer();
        if (!m_bComOpen || !m_hComm.IsOpen()) return 0;
        return ComWrite(bytes, count);
    }
    // The slot is emptied before the send, because clearing it afterwards could wipe out a fast
    // answer.
    ClearReply();
    if (m_IsOnline.load(std::memory_order_acquire) == 1 && bytes && count > 0)
        m_DataSocket.Send(bytes, count);
    return 1;
}

// Sends the frame and, if the first wait gives 0, sends it once more. Any non-zero first result is
// returned as 1, while the second is returned as it came, so two silent attempts take both time
// limits and give 0.
char CZOL_Net::SendTwoBytes(int ID, int group, unsigned char b, unsigned char c) {
    const unsigned char data[2] = {b, c};
    const auto frame = ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(ID, group), data, 2,
                                                   ctrl_zol::FrameDataSum(data, 2));
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(frame.data(), static_cast<int>(frame.size()));
    if (Check_Return(kReplyAck, ID, 5000) != 0) return 1;
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(frame.data(), static_cast<int>(frame.size()));
    return static_cast<char>(Check_Return(kReplyAck, ID, 5000));
}

// Waits for the answer to the frame just sent, by the link in use. With m_SendState set it returns
// 1 at once, matching SendData, which sent nothing. The kind matters only on the network; the
// serial wait goes by the module's style.
int CZOL_Net::Check_Return(int kind, int id, int timeout) {
    char label[128];
    FormatLabel(label, sizeof label, id);
    if (m_SendState) return 1;
    std::memset(m_ReadData, 0, sizeof m_ReadData);
    std::memset(m_SerialReply, 0, sizeof m_SerialReply);
    SendTraceLine(label, "Check_Return");
    if (m_LinkMode == kLinkSerial) return SerialWait(id, timeout, label);
    return NetworkWait(kind, id, timeout);
}

// Returns the judged result, or 0 when the link drops or the time runs out. The timeout counts
// loop turns, each a wait of up to 1 ms plus the host's blocking step, so it is only roughly
// milliseconds. A timeout of 100 allows 101 waits.
int CZOL_Net::NetworkWait(int kind, int id, int timeout) {
    // Other kinds do not look at the reply slot and end by timeout or by going offline.
    const bool judged = (kind >= 1 && kind <= 13) || kind == kReplyRs485Device;
    for (int steps = 0;; ++steps) {
        // Judging comes before the time check, so a reply that arrived during the last wait still
        // counts.
        if (m_ReplyReady.load(std::memory_order_acquire) == 1 && judged) {
            const int count = m_ReplyLen.load(std::memory_order_relaxed);
            int result = 0;
            if (count >= 0 && count < kReplyBufSize && JudgeReply(kind, id, count, result)) return result;
        }
        if (m_IsOnline.load(std::memory_order_acquire) == 0) {
            ReleaseReply();
            m_ReadFileReturnlen = 0;
            SendTraceLine("", "Offline");
            SendTraceLine("", "Offline");
            return 0;
        }
        if (steps > timeout) {
            // For these kinds a missing answer is neither traced nor added to the timeout counter.
            if (kind == kReplyProbe || kind == kReplyDviSwitcher || kind == kReplyRs485Device) {
                ReleaseReply();
                return 0;
            }
            SendTraceLine("", kTimeOutText);
            TraceCounterLine(m_CommandName, "Check Return Time Out", 19, "TimeoutCounter",
                             TimeoutCounter + 1);
            ++TimeoutCounter;
            return 0;
        }
        // One poll: up to 1 ms, cut short when a reply is published or the link drops.
        {
            std::unique_lock lock(m_ReplyMutex);
            // The judged test keeps a ready reply from ending the wait for a kind that will not
            // use it; otherwise the loop would run through its steps without sleeping.
            m_ReplyCv.wait_for(lock, std::chrono::milliseconds(1), [&] {
                return (judged && m_ReplyReady.load(std::memory_order_acquire) == 1) ||
                       m_IsOnline.load(std::memory_order_acquire) == 0;
            });
        }
        ctrl_zol::BlockingStep();
    }
}

// Checks the published reply against the layout its kind expects and puts the outcome in result.
// True ends the wait even when the reply is bad; false is for an unknown kind. Bytes needed later
// are copied to m_ReadData before ReleaseReply, because the slot may then be cleared or refilled.
bool CZOL_Net::JudgeReply(int kind, int id, int count, int& result) {
    const BYTE* r = m_ReplyBuf;
    // Reply bytes as the fixed-size kinds read them: beyond the count (or the cap) as 0xFF.
    auto at = [&](int i, int cap) -> int { return i < std::min(count, cap) ? r[i] : 0xFF; };
    auto keep = [&](int n) {
        // The clamp keeps the copy within both the received bytes and the reply buffer; the length
        // actually copied is returned.
        n = std::clamp(n, 0, std::min(count, kReplyBufSize));
        std::memcpy(m_ReadData, r, static_cast<std::size_t>(n));
        return n;
    };
    auto dataError = [&] {
        char line[96];
        std::snprintf(line, sizeof line, "%s %x %x %x %x", kDataErrorText, count > 0 ? r[0] : 0,
                      count > 1 ? r[1] : 0, count > 2 ? r[2] : 0, count > 3 ? r[3] : 0);
        return std::string(line);
    };

    switch (kind) {
    case kReplyAck: {
        // Four mark bytes are followed by the status at index 4. The result is sign-extended, so
        // 0xFF becomes -1; both 0 and 0xFF are counted as errors.
        if (count >= 5 && IsAckMark(r, 4)) {
            const BYTE status = r[4];
            SleepMs(kReleasePauseMs);
            m_AckStatus = static_cast<signed char>(status);
            ReleaseReply();
            m_ReadFileReturnlen = 0;
            if (status == 0) SendTraceLine("", "************CheckReturn Data Error Byte[4]=0******");
            if (status == 0 || status == 0xFF) {
                const std::string val = " val:" + std::to_string(static_cast<signed char>(status));
                TraceCounterLine(m_CommandName, "Check Return", 58, "AckErrorCounter", AckErrorCounter + 1,
                                 val.c_str());
                ++AckErrorCounter;
            }
            result = static_cast<signed char>(status);
            return true;
        }
        // The text is built before the release, because ReleaseReply zeroes the first byte that it
        // prints.
        const std::string error = dataError();
        const BYTE byte4 = count > 4 ? r[4] : 0;
        SleepMs(kReleasePauseMs);
        m_AckStatus = static_cast<signed char>(byte4);
        ReleaseReply();
        m_ReadFileReturnlen = 0;
        SendTraceLine("", error.c_str());
        TraceCounterLine(m_CommandName, "Check Return", 60, "AckErrorCounter", AckErrorCounter + 1,
                         " val=empty");
        ++AckErrorCounter;
        result = 0;
        return true;
    }
    case kReplyProbe: {
        // Byte 2 carries id | 9 and byte 3 its complement: for id 2 they must be 0x0B and 0xF4,
        // which add up to 0xFF. Bytes 4 and 5 are a complement pair too, and the style is sent
        // twice. If both style bytes are missing they read as 0xFF and match, giving 255, the same
        // value as a failed probe.
        const bool good = at(0, 13) == 0x55 && at(1, 13) == 0xAA && at(2, 13) == ((id | 9) & 0xFF) &&
                          at(2, 13) + at(3, 13) == 0xFF && at(4, 13) + at(5, 13) == 0xFF &&
                          at(6, 13) == at(7, 13);
        const int style = at(6, 13);
        SleepMs(kReleasePauseMs);
        ReleaseReply();
        result = good ? style : 255;
        return true;
    }
    case kReplyData:
        m_ReadFileReturnlen = keep(count);
        SleepMs(kReleasePauseMs);
        ReleaseReply();
        result = 1;
        return true;
    case kReplyAny:
        // Only the length is recorded; unlike kReplyData, nothing is copied to m_ReadData.
        m_ReadFileReturnlen = count;
        SleepMs(kReleasePauseMs);
        ReleaseReply();
        result = 1;
        return true;
    case kReplyDataAck:
    case kReplySubIdStyle: {
        if (count < 5) {
            result = 0; // left for the next send to clear
            return true;
        }
        // The last five bytes are the acknowledgement and the rest is data, so a 20-byte reply
        // keeps 15. A kReplyDataAck reply of exactly five bytes is kept whole instead of leaving
        // no data.
        const int kept = (kind == kReplyDataAck && count == 5) ? 5 : count - 5;
        keep(kept);
        m_ReadFileReturnlen = kept;
        // In a 20-byte reply the mark is at indexes 15 to 18 and the status at 19.
        if (IsAckMark(r + count - 5, 4)) {
            const BYTE status = (kind == kReplyDataAck && kept == 5) ? 0 : r[count - 1];
            m_AckStatus = static_cast<signed char>(status);
            ReleaseReply();
            if (kind == kReplySubIdStyle && status == 0)
                SendTraceLine("", "************CheckReturn Data Byte 5 ==0******");
            else if (status != 0)
                SendTraceLine("", kDataOkText);
            result = static_cast<signed char>(status);
            return true;
        }
        const std::string error = dataError();
        SleepMs(kReleasePauseMs);
        m_AckStatus = static_cast<signed char>(m_ReadData[4]);
        ReleaseReply();
        m_ReadFileReturnlen = 0;
        SendTraceLine("", error.c_str());
        result = 0;
        return true;
    }
    case kReplyIdentify:
        m_ReadFileReturnlen = keep(count > 512 ? 511 : count);
        // Sets the socket back to five-byte replies, the length of a plain acknowledgement, for
        // the commands that follow.
        m_DataSocket.SetReplyType(kReceiveFixed, 5);
        SleepMs(kReleasePauseMs);
        ReleaseReply();
        SendTraceLine("", "--Check_Return OK");
        result = 1;
        return true;
    case kReplyDviSwitcher:
        // Byte 3 must be the complement of byte 2, as 0xD3 is of 0x2C, followed by 00 FF. A reply
        // that ends before byte 4 fails, because the missing byte reads as 0xFF, not 0.
        result = at(2, 6) == (0xFF - at(3, 6)) && at(4, 6) == 0x00 && at(5, 6) == 0xFF;
        ReleaseReply();
        return true;
    case kReplyRs485Ok:
        result = at(0, 2) == 'O' && at(1, 2) == 'K';
        ReleaseReply();
        return true;
    case kReplyPloxDevice:
    case kReplyPloxDevice13:
        result = at(2, 7) == 0x00 && at(3, 7) == 0xFF && at(4, 7) == 0x5A && at(5, 7) == 0xA5;
        // The bytes are kept even when the pattern does not match, so the caller can still look at
        // them.
        keep(std::min(count, 7));
        ReleaseReply();
        return true;
    case kReplyRgbhvText:
        keep(std::min(count, 300));
        ReleaseReply();
        // A reply of exactly three bytes gives 0; any other length gives 1.
        result = count == 3 ? 0 : 1;
        return true;
    case kReplyBios:
        m_ReadFileReturnlen = keep(std::min(count, 8));
        SleepMs(kReleasePauseMs);
        ReleaseReply();
        SendTraceLine("", "BIOS OK");
        result = 1;
        return true;
    case kReplyRs485Device:
        // The same layout as kReplyDviSwitcher, told apart by the last pair: 01 FE here, 00 FF
        // there.
        result = at(2, 6) == (0xFF - at(3, 6)) && at(4, 6) == 0x01 && at(5, 6) == 0xFE;
        ReleaseReply();
        return true;
    default:
        return false;
    }
}

// Adds bytes to m_SerialReply from index held. The caller keeps held between passes, so an answer
// split over several passes is put together. Plain mode stores bytes as they come up to want;
// resync mode searches the stream for the acknowledge mark.
int CZOL_Net::ReadAckBytes(int want, int& held, bool resync, const char* label) {
    // One reading pass; returns the bytes read. Polls spin on the queue count as the board's
    // bytes trickle in; each byte read is followed by a 1 ms pause.
    int read = 0;
    // Counts polls in a row without a byte; each byte read sets the count back to 0, so a pass
    // ends once the line has gone quiet.
    const int maxPolls = resync ? 200 : 100;
    if (ComInQueue() == 0) return 0;
    for (int polls = 0; polls < maxPolls;) {
        if (!resync && held >= want) break;
        if (ComInQueue() == 0) {
            ++polls;
            continue;
        }
        unsigned char b = 0xCC;
        if (m_hComm.ReadQueued(&b, 1) != 1) {
            ++polls;
            continue;
        }
        ++read;
        polls = 0;
        if (!resync) {
            m_SerialReply[held++] = b;
        } else if (held < 4) {
            if (b == ctrl_zol::kAckMark[held]) {
                m_SerialReply[held++] = b;
            } else {
                TraceLinef("************************************************************"
                           "Get_CekReturn Error %c %x*********\n",
                           b, b);
                char line[160];
                std::snprintf(line, sizeof line, "%s  ***************Get_CekReturn Error %c**************",
                              label, b);
                SendTraceLine("", line);
                // A wrong byte discards the partial match but is itself tried as a new start.
                // Stray bytes before the mark, or a repeated first mark byte, therefore do not
                // lose the answer.
                held = 0;
                if (b == ctrl_zol::kAckMark[0]) m_SerialReply[held++] = b;
            }
        } else {
            // The byte after the mark is the status. Resync mode does not stop at want, so further
            // bytes overwrite it until the line goes quiet, and the last one stands.
            m_SerialReply[4] = b;
            held = 5;
            if (b != 1) SendTraceLine(label, "***************Get_CekReturn Error**************");
        }
        SleepMs(1);
    }
    return read;
}

// Returns the status byte for styles 17 to 20 and those with the high bit, 1 for other styles once
// the mark arrives, and 0 on timeout. A status of 0 and a timeout look alike to the caller, but
// the first raises AckErrorCounter and the second TimeoutCounter.
int CZOL_Net::SerialWait(int id, int timeout, const char* label) {
    std::memset(m_SerialReply, 0x77, 5);
    const uint32_t start = TickCount();
    // An id outside 0 to 14 is not looked up and counts as style 0: a plain five-byte answer.
    const int style = (id >= 0 && id <= 14) ? m_Style[id] : 0;
    const bool resync = style == 18 || style == 20;
    const int want = IsSixByteStyle(style) ? 6 : 5;
    int held = 0;
    for (;;) {
        const int read = ReadAckBytes(want, held, resync, label);
        // Mark and status are complete at five bytes, so a missing sixth byte does not hold up the
        // answer.
        if (held >= 5 && IsAckMark(m_SerialReply, 4)) {
            const BYTE status = m_SerialReply[4];
            m_AckStatus = static_cast<signed char>(status);
            TraceLinef("Check Return ID%d status%d", id, status);
            if ((style & 0x80) || (style >= 17 && style <= 20)) {
                if (status == 0) {
                    TraceCounterLine(m_CommandName, "Check Return Error", 55, "AckErrorCounter",
                                     AckErrorCounter + 1);
                    ++AckErrorCounter;
                }
                return status;
            }
            return 1;
        }
        // The widening makes a negative timeout compare as negative instead of as a huge unsigned
        // number; such a call ends after one pass.
        if (static_cast<int64_t>(TickDistance(TickCount(), start)) > timeout) {
            SendTraceLine("", kTimeOutText);
            TraceCounterLine(m_CommandName, "Check Return Time Out", 62, "TimeoutCounter",
                             TimeoutCounter + 1);
            ++TimeoutCounter;
            return 0;
        }
        // Pauses only when the pass brought nothing. WaitInput also takes its time on a closed
        // port, so the loop does not spin.
        if (read == 0) m_hComm.WaitInput(1);
        ctrl_zol::BlockingStep();
    }
}

// Waits up to 15 seconds for a serial acknowledgement. The caller passes the style instead of a
// module id, and the status is returned for every style, sign-extended: 0xFF gives -1, where
// SerialWait would return 255. A timeout gives 0 and is traced but not counted.
int CZOL_Net::Check_longtime_Return(int style) {
    char label[64];
    std::snprintf(label, sizeof label, "COM:%d ---", m_ComPort);
    if (m_SendState) return 1;
    std::memset(m_SerialReply, 0x77, 5);
    SendTraceLine(label, "-----------Check_longtime_Return");
    // Takes in more styles than IsSixByteStyle: 13, 18 and 20 are read as six bytes here too.
    const bool six = (style & 0x80) || (style & 0x7F) == 13 || (style >= 17 && style <= 20);
    const uint32_t start = TickCount();
    int held = 0;
    for (;;) {
        // Plain mode for every style, so bytes are stored as they come and the mark must be at the
        // start of the answer.
        const int read = ReadAckBytes(six ? 6 : 5, held, false, label);
        if (held >= 5 && IsAckMark(m_SerialReply, 4)) {
            m_AckStatus = static_cast<signed char>(m_SerialReply[4]);
            return m_AckStatus;
        }
        if (TickDistance(TickCount(), start) > static_cast<uint32_t>(kLongtimeMs)) {
            SendTraceLine("", kTimeOutText);
            return 0;
        }
        if (read == 0) m_hComm.WaitInput(1);
        ctrl_zol::BlockingStep();
    }
}
