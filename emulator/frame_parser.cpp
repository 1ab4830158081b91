/*
 * Buffers the bytes of one channel and cuts them into records. Push appends to pending_, and Next
 * looks at its front, has Decode or DecodeS copy a record out, then erases what it consumed. Feed
 * runs both until nothing complete is left, and Finish turns the remainder into a last record. A
 * raw count set through ExpectRaw takes precedence over frame search in the next call to Next.
 */
#include "frame_parser.h"

#include "ctrl_zol/command_frame.h"

#include <algorithm>

namespace zolemu {

namespace {

constexpr size_t kHeaderSize = 6;   // sync x2, address x2, length x2
constexpr size_t kSFrameMax = 4096; // N of the longest s-command frame

} // namespace

// Copies without consuming, so the caller erases afterwards. It also serves partial frames: fields
// that count does not reach keep their defaults. count must not exceed the buffered bytes.
ReceivedFrame FrameParser::Decode(size_t count, bool valid) const {
    ReceivedFrame f;
    f.channel = channel_;
    f.valid = valid;
    f.raw.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    if (count > 2) {
        f.address = pending_[2];
        f.id = static_cast<uint8_t>(f.address >> 4);
        f.group = static_cast<uint8_t>(f.address & 0x0F);
    }
    if (count > kHeaderSize) {
        // The announced length is capped by what is present: with 10 announced and count 9, n is 3
        // and no trailing byte is set.
        const size_t n = std::min<size_t>(pending_[4], count - kHeaderSize);
        f.data.assign(f.raw.begin() + kHeaderSize,
                      f.raw.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + n));
        if (count > kHeaderSize + n) f.trailing = f.raw[kHeaderSize + n];
    }
    return f;
}

// Needs a whole frame in pending_, which Next checks first. This form has no trailing byte, so
// everything after the header is data.
ReceivedFrame FrameParser::DecodeS(size_t count) const {
    ReceivedFrame f;
    f.channel = channel_;
    f.valid = true;
    f.sCommand = true;
    f.raw.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    f.address = pending_[2];
    f.id = static_cast<uint8_t>(f.address >> 4);
    f.group = static_cast<uint8_t>(f.address & 0x0F);
    f.data.assign(f.raw.begin() + kHeaderSize, f.raw.end());
    return f;
}

std::vector<ReceivedFrame> FrameParser::Feed(const uint8_t* bytes, size_t count) {
    Push(bytes, count);
    std::vector<ReceivedFrame> out;
    // Drains without a pause, so an ExpectRaw made by the caller applies only to bytes not yet
    // cut.
    while (auto f = Next())
        out.push_back(std::move(*f));
    return out;
}

void FrameParser::Push(const uint8_t* bytes, size_t count) {
    pending_.insert(pending_.end(), bytes, bytes + count);
}

std::optional<ReceivedFrame> FrameParser::Next() {
    if (rawLeft_ > 0) {
        // A raw record is handed out whole or not at all; rawLeft_ stays set until enough bytes
        // have come.
        if (pending_.size() < rawLeft_) return std::nullopt;
        ReceivedFrame f;
        f.channel = channel_;
        f.rawData = true;
        f.raw.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(rawLeft_));
        f.data = f.raw;
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(rawLeft_));
        rawLeft_ = 0;
        return f;
    }
    for (;;) {
        // Skip to the next 55 AA; a lone 55 at the end may begin one.
        size_t start = 0;
        while (start < pending_.size() &&
               !(pending_[start] == ctrl_zol::kFrameSync1 &&
                 (start + 1 == pending_.size() || pending_[start + 1] == ctrl_zol::kFrameSync2)))
            ++start;
        discarded_ += start;
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
        if (pending_.size() < 4) return std::nullopt;
        // A bad complement is reported at once; the search goes on after the sync bytes.
        if (pending_[2] + pending_[3] != 0xFF) {
            auto f = Decode(4, false);
            // Only the sync bytes go, since a real frame may begin inside the rejected one: in 55
            // AA 10 55 AA 01 FE, 10 and 55 do not add up to FF, and the search then finds the
            // second 55 AA.
            pending_.erase(pending_.begin(), pending_.begin() + 2);
            return f;
        }
        if (pending_.size() < kHeaderSize) return std::nullopt;
        const bool complement = pending_[4] + pending_[5] == 0xFF;
        const size_t sLength = static_cast<size_t>(pending_[4] | (pending_[5] << 8));
        const bool sFrame = sFrames_ == SFrames::Only || (sFrames_ == SFrames::Mixed && !complement);
        if (sFrame && sLength >= 1 && sLength <= kSFrameMax) {
            if (pending_.size() < kHeaderSize + sLength) return std::nullopt;
            auto f = DecodeS(kHeaderSize + sLength);
            pending_.erase(pending_.begin(),
                           pending_.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + sLength));
            return f;
        }
        // Also reached by an s-command header whose length is 0 or above kSFrameMax.
        if (sFrame || !complement) {
            auto f = Decode(kHeaderSize, false);
            pending_.erase(pending_.begin(), pending_.begin() + 2);
            return f;
        }
        size_t total = ctrl_zol::kFrameOverhead + pending_[4];
        // Decided on what is buffered now: if the frame ends the buffer it is returned at once,
        // and a 0 arriving later is skipped and counted in discarded_.
        if (withoutTrailing_[pending_[2] >> 4] && pending_.size() >= total - 1 &&
            (pending_.size() == total - 1 || pending_[total - 1] != 0))
            --total;
        if (pending_.size() < total) return std::nullopt;
        auto f = Decode(total, true);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(total));
        return f;
    }
}

// Call it once Next has returned nullopt, because all that is buffered becomes a single record. A
// lone leftover byte is only counted as discarded.
std::vector<ReceivedFrame> FrameParser::Finish() {
    std::vector<ReceivedFrame> out;
    if (rawLeft_ > 0 && !pending_.empty()) {
        // Data cut short by the end of the stream.
        ReceivedFrame f;
        f.channel = channel_;
        f.rawData = true;
        f.raw = pending_;
        f.data = pending_;
        out.push_back(std::move(f));
    } else if (pending_.size() >= 2)
        out.push_back(Decode(pending_.size(), false));
    else
        discarded_ += pending_.size();
    pending_.clear();
    rawLeft_ = 0;
    return out;
}

} // namespace zolemu
