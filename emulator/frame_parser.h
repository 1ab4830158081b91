// Cuts a byte stream into command frames, resynchronising on the two sync bytes.
#pragma once

#include "zolemu/emulator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zolemu {

class FrameParser {
  public:
    explicit FrameParser(int channel) : channel_(channel) {}

    // Appends bytes and returns every frame completed by them, valid or not, in stream order.
    std::vector<ReceivedFrame> Feed(const uint8_t* bytes, size_t count);
    // The same in steps: Push appends, Next returns the next completed record (nullopt: more bytes needed),
    // so that a record's answer can call ExpectRaw before the bytes after it are cut.
    void Push(const uint8_t* bytes, size_t count);
    std::optional<ReceivedFrame> Next();
    // The next `count` bytes are one rawData record, not frames.
    void ExpectRaw(size_t count) { rawLeft_ = count; }
    // Which headers begin an s-command frame (16-bit length, low byte first): none; those whose length
    // bytes are not complements (a length of exactly 255 reads as a command frame); or every one.
    enum class SFrames { None, Mixed, Only };
    void SetSCommands(SFrames which) { sFrames_ = which; }
    // Frames to module `id` may come without their trailing byte (the first file header the older
    // RUV-8001 firmware takes): such a frame is complete when no byte or a byte other than 0 follows it.
    void SetWithoutTrailing(uint8_t id, bool on) { withoutTrailing_[id & 0x0F] = on; }
    // The stream ended: a frame begun and not completed comes back as an invalid frame.
    std::vector<ReceivedFrame> Finish();
    // Bytes skipped while looking for the sync bytes.
    size_t Discarded() const { return discarded_; }

  private:
    ReceivedFrame Decode(size_t count, bool valid) const;
    ReceivedFrame DecodeS(size_t count) const;

    int channel_;
    std::vector<uint8_t> pending_;
    size_t rawLeft_ = 0;
    size_t discarded_ = 0;
    SFrames sFrames_ = SFrames::None;
    std::array<bool, 16> withoutTrailing_{};
};

} // namespace zolemu
