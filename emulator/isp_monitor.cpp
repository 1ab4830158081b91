/*
 * Plays the device end of a programming line: it splits incoming bytes into frames, records what
 * they did and returns the replies. OnBytes() collects a command frame until its length byte is
 * met and passes it to Frame(), which checks the sum, updates RAM, flash and the event list and
 * picks the reply. The upload command switches OnBytes() to collecting one raw block, answered
 * when complete. One mutex guards the state, so another thread can queue answers, read results or
 * wait for the reset.
 */
#include "zolemu/isp_monitor.h"

#include <chrono>
#include <cstdio>

namespace zolemu {

namespace {

using Bytes = std::vector<uint8_t>;

// Length 3, command byte 0C and a sum byte: 03 + 0C + F1 = 0x100, so the frame sums to 0 as
// Frame() demands of incoming ones.
const Bytes kAck = {0x03, 0x0C, 0xF1};
constexpr size_t kBlockHead = 8; // F and L

uint32_t Be32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

} // namespace

void IspMonitor::Answer(uint8_t command, Bytes reply, int times) {
    std::lock_guard lock(m_mu);
    m_answers[command].push_back({std::move(reply), times});
}

// The caller holds m_mu. An answer queued with times 2 serves two frames before the next in the
// queue; one with 0 or less still serves once.
Bytes IspMonitor::Reply(uint8_t command) {
    auto& queue = m_answers[command];
    if (queue.empty()) return kAck;
    Bytes reply = queue.front().first;
    if (--queue.front().second <= 0) queue.erase(queue.begin());
    return reply;
}

Bytes IspMonitor::OnBytes(const uint8_t* bytes, size_t count, int, int) {
    std::lock_guard lock(m_mu);
    Bytes out;
    for (size_t i = 0; i < count; ++i) {
        if (m_inBlock) {
            m_block.push_back(bytes[i]);
            // The first test keeps Be32() within the bytes received. A block is the 8-byte head, L
            // bytes and 4 more: L = 0x100 completes at 268.
            if (m_block.size() < kBlockHead || m_block.size() < kBlockHead + Be32(m_block, 4) + 4) continue;
            m_frames.push_back(m_block);
            m_flash.insert(m_flash.end(), m_block.begin(), m_block.end());
            m_block.clear();
            m_inBlock = false;
            const Bytes reply = Reply(kUploadFw);
            out.insert(out.end(), reply.begin(), reply.end());
            continue;
        }
        m_pending.push_back(bytes[i]);
        // The first byte counts the whole frame, itself included. One below 3 still takes three
        // bytes, which Frame() then counts as bad.
        if (m_pending.size() < 3 || m_pending.size() < m_pending[0]) continue;
        const Bytes frame = m_pending;
        m_pending.clear();
        const Bytes reply = Frame(frame);
        out.insert(out.end(), reply.begin(), reply.end());
    }
    return out;
}

Bytes IspMonitor::Frame(const Bytes& frame) {
    m_frames.push_back(frame);
    uint8_t sum = 0;
    for (uint8_t b : frame)
        sum = static_cast<uint8_t>(sum + b);
    if (sum != 0 || frame[0] < 3) {
        ++m_bad;
        return {};
    }
    const uint8_t command = frame[1];
    char text[32];
    switch (command) {
    case kDebugon:
        m_events.push_back("Debugon");
        break;
    case kReset:
        if (frame.size() == 4 && frame[2] == 1) {
            m_events.push_back("Reset_1");
            m_changed.notify_all();
            return {};
        }
        m_events.push_back("Reset_0");
        break;
    case kRamHex: {
        const uint16_t at = static_cast<uint16_t>(frame[2] << 8 | frame[3]);
        // The last byte is the sum, not data: after the length and command, 12 34 AA BB and the
        // sum put AA at 1234 and BB at 1235.
        for (size_t i = 4; i + 1 < frame.size(); ++i)
            m_ram[static_cast<uint16_t>(at + (i - 4))] = frame[i];
        m_events.push_back("RAMHEX");
        break;
    }
    case kRun:
        std::snprintf(text, sizeof text, "Run %02X%02X", frame.size() > 3 ? frame[2] : 0,
                      frame.size() > 3 ? frame[3] : 0);
        m_events.push_back(text);
        break;
    case kFlashErase:
        m_flash.clear();
        m_erased = true;
        m_events.push_back("FlashErase");
        break;
    case kUploadFw:
        m_events.push_back("Upload FW");
        m_inBlock = true;
        return {};
    default:
        m_events.push_back("unknown");
        break;
    }
    return Reply(command);
}

std::vector<Bytes> IspMonitor::Frames() const {
    std::lock_guard lock(m_mu);
    return m_frames;
}

int IspMonitor::BadFrames() const {
    std::lock_guard lock(m_mu);
    return m_bad;
}

std::map<uint16_t, uint8_t> IspMonitor::Ram() const {
    std::lock_guard lock(m_mu);
    return m_ram;
}

Bytes IspMonitor::Flash() const {
    std::lock_guard lock(m_mu);
    return m_flash;
}

bool IspMonitor::Erased() const {
    std::lock_guard lock(m_mu);
    return m_erased;
}

bool IspMonitor::WaitReset1(int timeoutMs) const {
    std::unique_lock lock(m_mu);
    // True only while the reset is the latest event; one recorded before the call counts at once.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return !m_events.empty() && m_events.back() == "Reset_1"; });
}

std::vector<std::string> IspMonitor::Events() const {
    std::lock_guard lock(m_mu);
    return m_events;
}

} // namespace zolemu
