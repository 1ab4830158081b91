#include "frame_parser.h"

#include "ctrl_zol/command_frame.h"

#include <algorithm>

namespace zolemu {

namespace {

constexpr size_t kHeaderSize = 6; // sync x2, address x2, length x2

} // namespace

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
        const size_t n = std::min<size_t>(pending_[4], count - kHeaderSize);
        f.data.assign(f.raw.begin() + kHeaderSize,
                      f.raw.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + n));
        if (count > kHeaderSize + n) f.trailing = f.raw[kHeaderSize + n];
    }
    return f;
}

std::vector<ReceivedFrame> FrameParser::Feed(const uint8_t* bytes, size_t count) {
    pending_.insert(pending_.end(), bytes, bytes + count);
    std::vector<ReceivedFrame> out;
    for (;;) {
        // Skip to the next 55 AA; a lone 55 at the end may begin one.
        size_t start = 0;
        while (start < pending_.size() &&
               !(pending_[start] == ctrl_zol::kFrameSync1 &&
                 (start + 1 == pending_.size() || pending_[start + 1] == ctrl_zol::kFrameSync2)))
            ++start;
        discarded_ += start;
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
        if (pending_.size() < 4) break;
        // A bad complement is reported at once; the search goes on after the sync bytes.
        if (pending_[2] + pending_[3] != 0xFF) {
            out.push_back(Decode(4, false));
            pending_.erase(pending_.begin(), pending_.begin() + 2);
            continue;
        }
        if (pending_.size() < kHeaderSize) break;
        if (pending_[4] + pending_[5] != 0xFF) {
            out.push_back(Decode(kHeaderSize, false));
            pending_.erase(pending_.begin(), pending_.begin() + 2);
            continue;
        }
        const size_t total = ctrl_zol::kFrameOverhead + pending_[4];
        if (pending_.size() < total) break;
        out.push_back(Decode(total, true));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(total));
    }
    return out;
}

std::vector<ReceivedFrame> FrameParser::Finish() {
    std::vector<ReceivedFrame> out;
    if (pending_.size() >= 2)
        out.push_back(Decode(pending_.size(), false));
    else
        discarded_ += pending_.size();
    pending_.clear();
    return out;
}

} // namespace zolemu
