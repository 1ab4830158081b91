// The worker threads of a TCP link: reply framing on the data link, keep-alive answers on the watchdog link.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/trace.h"

using ctrl_zol::TraceLinef;

namespace {

constexpr int kLengthLimit = 10000; // length-prefixed replies longer than this are framing errors
// Bound on a receive while no reply is awaited.
constexpr int kIdleRemaining = 1000;

// A five-byte acknowledgement: the four mark bytes, then a status of 00, 01 or FF.
bool IsAckChunk(const BYTE* p, int n) {
    return n >= 5 && ctrl_zol::IsAckMark(p, 4) && (p[4] == 0x00 || p[4] == 0x01 || p[4] == 0xFF);
}

} // namespace

// Turns the byte stream of the data link into one reply at a time. SetReplyType announces the
// framing and length, each pass receives one chunk, and the chunk either completes a reply for
// publish or leaves its progress in m_Remaining and m_Received for the next pass. Those two fields
// are atomics because the commanding thread resets them through SetReplyType.
void NetSocket::RecvThread() {
    CZOL_Net* const owner = m_pOwner;
    std::vector<BYTE> chunk(kReplyBufSize);
    std::vector<BYTE> kept(kReplyBufSize);

    for (;;) {
        // The previous reply must have been taken.
        {
            std::unique_lock lock(owner->m_ReplyMutex);
            // The 1 ms limit lets the loop notice a close even when nobody signals the condition
            // variable.
            while (owner->m_ReplyReady.load(std::memory_order_acquire) == 1 && !Closing())
                owner->m_ReplyCv.wait_for(lock, std::chrono::milliseconds(1));
        }
        if (m_Closing.load(std::memory_order_acquire) == kSilent) return;

        // Wait for bytes first, so the receive is bounded by what the latest SetReplyType announced.
        while (!ctrl_zol::port::WaitReadable(Handle(), 100) && !Closing()) {
        }
        // The lower bound of 1 matters: a receive of zero bytes would return 0 and look like the
        // peer closing the link.
        const int want = std::clamp(m_Remaining.load(std::memory_order_acquire), 1, kReplyBufSize);
        const int n = Receive(chunk.data(), static_cast<std::size_t>(want));
        if (m_Closing.load(std::memory_order_acquire) == kSilent) return;
        if (n < 0 || (n == 0 && Closing())) {
            const bool ours = Closing(); // our own close ends the thread without an event
            const int error = ours ? ECONNABORTED : LastError();
            owner->SetOffline();
            // DataLinkEnded posts at most one event per connection, so a Send that failed first
            // does not cause a second one.
            if (!ours) {
                // A reset, a local abort, a time-out: every receive error ends the link the same way.
                if (owner->m_hOptionWnd.load(std::memory_order_acquire))
                    DataLinkEnded(2);
                else if (error == ECONNRESET && owner->m_ToPCStyle != 17)
                    owner->ShowLinkMessage("Recvthread Error!! Cannot Connect to " + m_PeerIP);
            }
            TraceLinef("SOCKET_ERROR %d evel %d ", error, m_Remaining.load(std::memory_order_relaxed));
            if (!ours) CloseAfterPeer();
            return;
        }
        // Zero bytes without a close of our own means the peer ended the link in order. It is
        // reported as 4, a receive error as 2.
        if (n == 0) {
            TraceLinef("res==0 err %d", LastError());
            owner->SetOffline();
            DataLinkEnded(4);
            CloseAfterPeer();
            return;
        }

        const int type = m_ReplyType.load(std::memory_order_acquire);
        int remaining = m_Remaining.load(std::memory_order_acquire);
        // Bytes already kept from earlier chunks of this reply. SetReplyType sets it to 0, which
        // drops a half-received reply when a new command starts.
        int count = std::clamp(m_Received.load(std::memory_order_acquire), 0, kReplyBufSize);
        // Clamps to the room left in the buffer, so an oversized reply is cut instead of written
        // past the end.
        auto keep = [&](const BYTE* p, int len) {
            len = std::clamp(len, 0, kReplyBufSize - count);
            std::memcpy(kept.data() + count, p, static_cast<std::size_t>(len));
            count += len;
        };
        auto publish = [&](const BYTE* p, int len) {
            // Idle until the next SetReplyType, set before the waiter can see the reply.
            m_Remaining.store(kIdleRemaining, std::memory_order_release);
            m_ReplyType.store(kReceiveIdle, std::memory_order_release);
            m_Received.store(0, std::memory_order_release);
            owner->PublishReply(p, len);
        };
        auto framingError = [&](const char* box, const char* line) {
            owner->ShowLinkMessage(box);
            owner->SetOffline();
            TraceLinef("%s", line);
            owner->PostLinkEvent(0);
        };
        // A negative rest means the chunk held more bytes than its own length field allows. After
        // either failure the caller returns and the thread ends.
        auto checkLength = [&]() {
            if (remaining > kLengthLimit) {
                framingError("Read Data Error Length>2048", "pRecv->len>10000");
                ShutdownBoth(); // the data link is closed; the descriptor goes with the next connect
                return false;
            }
            if (remaining < 0) {
                framingError("Read Data Error Length<0", "pRecv->len<0");
                return false;
            }
            return true;
        };

        const BYTE* p = chunk.data();
        bool complete = false;
        switch (type) {
        // Bytes that no command asked for are dropped and an empty reply is published in their
        // place.
        case kReceiveIdle:
            publish(nullptr, 0);
            continue;
        // One count byte, the data, then five acknowledgement bytes: length + 6 in all. With a
        // count of 3 and n = 4, three bytes are kept and 3 + 6 - 4 = 5 are still due. The type
        // becomes fixed first, so later chunks are only counted and not read as a new length.
        case kReceiveLength1: {
            m_ReplyType.store(kReceiveFixed, std::memory_order_release);
            // A count of 0 still has its acknowledgement behind it: it belongs to this reply.
            const int length = p[0];
            keep(p + 1, std::min(n - 1, length + 5));
            remaining = length + 6 - n;
            complete = remaining <= 0;
            break;
        }
        case kReceiveLength2: {
            m_ReplyType.store(kReceiveFixed, std::memory_order_release);
            // A bare acknowledgement can come instead of data. It is tested before the length is
            // read, or its first two mark bytes would be taken for a length.
            if (n == 5 && ctrl_zol::IsAckMark(p, 4)) {
                publish(p, 5);
                continue;
            }
            if (n < 2) {
                TraceLinef("pRecv->type==2 recievelen<2");
                owner->PostLinkEvent(0);
                owner->SetOffline();
                publish(nullptr, 0);
                continue;
            }
            // Low byte first. The whole reply is two length bytes, the data and five
            // acknowledgement bytes: for 0x10 0x00 that is 16 + 7 = 23 bytes.
            const int length = p[0] | (p[1] << 8);
            remaining = length + 7 - n;
            if (!checkLength()) return;
            keep(p + 2, n - 2);
            complete = remaining == 0;
            break;
        }
        case kReceiveSwitchBox:
            // An answer starting E0 or E1 is complete at once, with at most three bytes passed on;
            // anything else is counted like a fixed reply.
            if (n >= 2 && p[0] == 'E' && (p[1] == '0' || p[1] == '1')) {
                publish(p, std::min(n, 3));
                continue;
            }
            [[fallthrough]];
        case kReceiveFixed:
        default:
            // An acknowledgement ends a longer wait: if 40 bytes were due and these five arrive,
            // the rest becomes 5 and the reply completes now instead of running into the waiter's
            // time-out.
            if (type == kReceiveFixed && IsAckChunk(p, n)) remaining = 5;
            if (n <= remaining) {
                keep(p, n);
                remaining -= n;
                complete = remaining <= 0;
            } else {
                keep(p, remaining);
                complete = true;
            }
            break;
        case kReceiveHeader15:
            keep(p, n);
            // The data length sits in bytes 12 and 13 of a 15-byte header, with five more bytes
            // after the data. A length of 10 with 15 bytes kept leaves 10 + 20 - 15 = 15.
            if (count >= 15) {
                m_ReplyType.store(kReceiveFixed, std::memory_order_release);
                const int length = kept[12] | (kept[13] << 8);
                remaining = length + 20 - count;
                if (!checkLength()) return;
                complete = remaining == 0;
            } else {
                // Keeps asking for at least the rest of the header, since the length is unknown
                // until then.
                remaining = std::max(remaining - n, 15 - count);
            }
            break;
        }

        if (complete) {
            publish(kept.data(), count);
        } else {
            m_Remaining.store(remaining, std::memory_order_release);
            m_Received.store(count, std::memory_order_release);
        }
    }
}

// Answers each two-byte keep-alive with kAnswer until the link closes, fails, or names another
// board. While it runs it is the only reader of the watchdog link, so it does its own framing and
// leaves the reply fields alone.
void NetSocket::CheckThread() {
    CZOL_Net* const owner = m_pOwner;
    auto offline = [&] {
        owner->m_IsOnline.store(0, std::memory_order_release);
        owner->m_ReplyCv.notify_all();
    };
    auto lost = [&] {
        if (owner->m_hOptionWnd.load(std::memory_order_acquire))
            owner->PostLinkEvent(1);
        else
            owner->ShowLinkMessage("Cannot Connect to " + m_PeerIP);
    };
    static constexpr BYTE kAnswer[5] = {0x00, 0xFF, 0x5A, 0xA5, 0x01};

    for (;;) {
        BYTE keepAlive[2];
        int held = 0;
        // TCP may deliver the two bytes separately, so they are collected before being compared.
        while (held < 2) {
            const int n = Receive(keepAlive + held, static_cast<std::size_t>(2 - held));
            if (m_Closing.load(std::memory_order_acquire) == kSilent) return;
            if (Closing() && n <= 0) {
                offline();
                return;
            }
            if (n < 0) {
                offline();
                CloseAfterPeer();
                if (LastError() == ECONNRESET) lost();
                owner->PostLinkEvent(0);
                return;
            }
            if (n == 0) {
                offline();
                CloseAfterPeer();
                lost();
                return;
            }
            held += n;
        }
        // The first byte is compared as a signed number, the second with the low byte of the
        // style. A mismatch means this is not the board that was identified, so the data link is
        // closed too.
        if (static_cast<signed char>(keepAlive[0]) != owner->m_ConnectToPcID ||
            keepAlive[1] != (owner->m_ToPCStyle & 0xFF)) {
            owner->m_DataSocket.ShutDown();
            offline();
            lost();
            return;
        }
        int sent;
        {
            // Calls the base class Send to get the byte count, which NetSocket::Send does not
            // return. That skips the lock NetSocket::Send takes, so it is taken here.
            std::lock_guard lock(m_SendMutex);
            sent = TcpSocket::Send(kAnswer, sizeof kAnswer);
        }
        if (sent != static_cast<int>(sizeof kAnswer)) {
            owner->PostLinkEvent(0);
            return;
        }
    }
}
