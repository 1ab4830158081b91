/*
 * Answers status queries on behalf of emulated modules. SetModule stores a module under its ID,
 * and Answer looks it up by the frame's ID, recognises a state or a signal query and builds a
 * reply of fixed length for the module's style and board class. Both take the same mutex around
 * the shared map.
 */
#include "zolemu/status_answers.h"

#include <algorithm>

namespace zolemu {

namespace {

// `data` cut or zero-filled to `n` bytes behind the query head.
std::vector<uint8_t> QueryReply(int id, const std::vector<uint8_t>& data, int total) {
    // The total includes the six-byte head, so 18 leaves 12 data bytes.
    const auto n = static_cast<uint8_t>(total - 6);
    std::vector<uint8_t> bytes = StatusAnswers::QueryHead(id, n);
    for (int i = 0; i < n; ++i)
        bytes.push_back(i < static_cast<int>(data.size()) ? data[static_cast<size_t>(i)] : 0);
    return bytes;
}

} // namespace

std::vector<uint8_t> StatusAnswers::QueryHead(int id, uint8_t n) {
    // The ID fills the high nibble, and a complement follows each value: ID 3 with 12 data bytes
    // gives 55 AA 3B C4 0C F3.
    const auto a = static_cast<uint8_t>(((id & 0x0F) << 4) | 0x0B);
    return {0x55, 0xAA, a, static_cast<uint8_t>(0xFF - a), n, static_cast<uint8_t>(0xFF - n)};
}

int StatusAnswers::StateLength(const StatusModule& m) {
    if ((m.style & 0x7F) == 15) return 40;
    return m.boardClass == 2 ? 24 : 18;
}

int StatusAnswers::SignalLength(const StatusModule& m) {
    const uint8_t family = m.style & 0x7F;
    int length = m.boardClass == 2 ? 17 : 12;
    if (family == 15 || family == 17 || family == 19 || m.style == 20) length = 17;
    if (m.style == 18) length = 16;
    // Must come after the family rule, which has already set style 20 to 17.
    if (m.style == 20 && ((m.boardStyle & 0x7F) == 15 || m.boardStyle == 17)) length = 16;
    return length;
}

void StatusAnswers::SetModule(int id, const StatusModule& module) {
    std::lock_guard<std::mutex> lock(mu_);
    modules_[id] = module;
}

std::optional<Reply> StatusAnswers::Answer(const ReceivedFrame& frame) {
    StatusModule m;
    {
        // The module is copied out so that the reply is built without holding the lock.
        std::lock_guard<std::mutex> lock(mu_);
        const auto it = modules_.find(frame.id);
        if (it == modules_.end()) return std::nullopt;
        m = it->second;
    }
    const auto& d = frame.data;
    if (frame.group == 0x0F && d.size() == 1 && d[0] == 0x69)
        return ReplyOf(QueryReply(frame.id, m.state, StateLength(m)));
    const bool signalQuery = frame.group == 0x0B && d.size() >= 4 &&
                             std::all_of(d.begin(), d.begin() + 4, [](uint8_t b) { return b == 0x1F; });
    if (signalQuery) return ReplyOf(QueryReply(frame.id, m.signal, SignalLength(m)));
    return std::nullopt;
}

} // namespace zolemu
