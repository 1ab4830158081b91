// The flash programming interface of a network board, as test equipment on a serial line: it takes
// 5-byte frames (command, address low to high, data) and performs bus write cycles on a 64 KB
// parallel NOR flash, which follows the JEDEC command state machine of the datasheets (unlock
// cycles, chip erase, single and unlock-bypass programming, bypass exit, reset to read mode). A 0x80
// frame is a write cycle, answered with one byte; a 0xC0 frame is a write cycle followed by a read of
// the same address, answered with two bytes, the second the value read. Faults on request: a stuck
// bit at an address, silence from a given frame on. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "zolemu/line_device.h"

namespace zolemu {

class NorFlash {
  public:
    static constexpr size_t kSize = 65536;
    NorFlash();
    void Write(uint32_t address, uint8_t data); // one bus write cycle
    uint8_t Read(uint32_t address) const;       // in read mode: the cell, with its stuck bit
    void SetStuckBit(uint32_t address, int bit, bool value);
    const std::vector<uint8_t>& Cells() const { return cells_; }
    bool InReadMode() const { return state_ == State::Read; }
    int Erases() const { return erases_; }

  private:
    enum class State {
        Read,
        Unlock1,
        Unlock2,
        EraseSetup,
        EraseUnlock1,
        EraseUnlock2,
        Program,
        Bypass,
        BypassProgram,
        BypassReset,
    };
    std::vector<uint8_t> cells_;
    State state_ = State::Read;
    int erases_ = 0;
    struct Stuck {
        uint32_t address;
        uint8_t mask, value;
    };
    std::vector<Stuck> stuck_;
};

struct FlashFrame {
    uint8_t command = 0;
    uint32_t address = 0;
    uint8_t data = 0;
};

class FlashProgrammer : public LineDevice {
  public:
    // The answer to the bytes that came off the line (frames are cut every five bytes).
    std::vector<uint8_t> OnBytes(const uint8_t* bytes, size_t count);
    std::vector<uint8_t> OnBytes(const uint8_t* bytes, size_t count, int, int) override {
        return OnBytes(bytes, count);
    }

    void SetStuckBit(uint32_t address, int bit, bool value);
    void SetSilentFrom(size_t frame); // frames from this index on get no answer and do nothing

    std::vector<FlashFrame> Frames();
    std::vector<uint8_t> Image(); // the 64 KB of the flash
    bool InReadMode();
    int Erases();

  private:
    std::mutex mu_;
    NorFlash flash_;
    std::vector<uint8_t> pending_;
    std::vector<FlashFrame> frames_;
    std::optional<size_t> silentFrom_;
};

} // namespace zolemu
