// Cuts a byte stream into command frames, resynchronising on the two sync bytes.
#pragma once

#include "zolemu/emulator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zolemu {

class FrameParser {
  public:
    explicit FrameParser(int channel) : channel_(channel) {}

    // Appends bytes and returns every frame completed by them, valid or not, in stream order.
    std::vector<ReceivedFrame> Feed(const uint8_t* bytes, size_t count);
    // The stream ended: a frame begun and not completed comes back as an invalid frame.
    std::vector<ReceivedFrame> Finish();
    // Bytes skipped while looking for the sync bytes.
    size_t Discarded() const { return discarded_; }

  private:
    ReceivedFrame Decode(size_t count, bool valid) const;

    int channel_;
    std::vector<uint8_t> pending_;
    size_t discarded_ = 0;
};

} // namespace zolemu
