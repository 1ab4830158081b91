/*
 * Wraps a handler so that its replies come late, refused, garbled, with a false length, followed
 * by a disconnect, or not at all. WithFaults gets the normal reply first, then applies the chosen
 * faults in a fixed order, in which garbage replaces the effect of the earlier changes to the
 * bytes.
 */
#include "zolemu/faults.h"

#include "ctrl_zol/command_frame.h"

#include <algorithm>
#include <atomic>

namespace zolemu {

namespace {

constexpr uint8_t kSubFile = 0x10;
constexpr uint8_t kWireRead = 1;
constexpr uint8_t kRefused = 0xFF;

bool IsFileRead(const ReceivedFrame& f) {
    return f.valid && f.group == ctrl_zol::kGroupExtended && f.data.size() >= 2 && f.data[0] == kSubFile &&
           f.data[1] == kWireRead;
}

// Position of the status byte of the acknowledgement that ends the bytes (5- or 6-byte form), if any.
std::optional<size_t> AckStatusAt(const std::vector<uint8_t>& b) {
    for (size_t tail : {size_t{5}, size_t{6}})
        if (b.size() >= tail && ctrl_zol::IsAckMark(b.data() + b.size() - tail, 4))
            return b.size() - tail + 4;
    return std::nullopt;
}

// Bytes with neither the sync bytes nor the acknowledgement mark in them.
std::vector<uint8_t> Garbage(size_t n) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(0x21 + (i * 7) % 0x30);
    return out;
}

} // namespace

bool FaultOptions::Any() const {
    // Zero is a real setting for silentAfter, silence from the first frame, while for dropAfter it
    // means off.
    return silentAfter >= 0 || lateMs > 0 || refuseAcks || garbage || longLength || dropAfter > 0 ||
           watchdogStopsAfter >= 0;
}

Emulator::Handler WithFaults(const FaultOptions& faults, Emulator::Handler next, std::vector<uint8_t> ack) {
    // Shared because HandleFrame copies the handler for each frame; a counter held by value would
    // start anew in every copy.
    auto answered = std::make_shared<std::atomic<int>>(0);
    return [faults, next = std::move(next), ack = std::move(ack),
            answered](const ReceivedFrame& f) -> std::optional<Reply> {
        std::optional<Reply> reply = next ? next(f) : std::nullopt;
        if (!reply) reply = ReplyOf(ack);
        if (!f.valid && !f.rawData) return reply;
        const int n = ++*answered;
        // With silentAfter at 2, frames 1 and 2 are answered and frame 3 is not. The reply is
        // empty rather than absent, as an absent one would make HandleFrame send its
        // acknowledgement.
        if (faults.silentAfter >= 0 && n > faults.silentAfter) return Reply{};
        if (reply->bytes.empty()) return reply;
        reply->delayMs += faults.lateMs;
        if (faults.refuseAcks)
            if (auto at = AckStatusAt(reply->bytes)) reply->bytes[*at] = kRefused;
        if (faults.longLength && IsFileRead(f) && reply->bytes.size() >= 2)
            reply->bytes[0] = reply->bytes[1] = 0xFF;
        if (faults.garbage) {
            reply->bytes = Garbage(reply->bytes.size());
            // Keeps HandleFrame from setting the parser to expect raw bytes.
            reply->rawFollows = 0;
        }
        // With dropAfter at 3, the link closes after replies 3, 6, 9 and so on.
        if (faults.dropAfter > 0 && n % faults.dropAfter == 0) reply->closeAfter = true;
        return reply;
    };
}

} // namespace zolemu
