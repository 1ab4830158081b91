// The flash programming interface and its NOR flash.
#include "zolemu/flash_programmer.h"

namespace zolemu {

namespace {

constexpr uint32_t kUnlockMask = 0x7FF; // the address bits the chip decodes for its commands

// Higher address bits are ignored, so 0x5555 matches 0x555 and 0x2AAA matches 0x2AA.
bool At(uint32_t address, uint32_t command) {
    return (address & kUnlockMask) == command;
}

} // namespace

NorFlash::NorFlash() : cells_(kSize, 0xFF) {}

// Runs the chip's command sequences one write at a time. A wrong step in an unlock sequence falls
// back to Read, and the sequence must start again from its first write.
void NorFlash::Write(uint32_t address, uint8_t data) {
    const auto cell = static_cast<uint32_t>(address % kSize);
    switch (state_) {
    case State::Bypass:
        // Bypass needs no unlock writes: 0xA0 and then the data program one byte, after which the
        // chip is back here for the next.
        if (data == 0xA0) state_ = State::BypassProgram;
        if (data == 0x90) state_ = State::BypassReset;
        return;
    case State::BypassProgram:
        cells_[cell] &= data; // programming clears bits only
        state_ = State::Bypass;
        return;
    case State::BypassReset:
        state_ = (data == 0x00 || data == 0xF0) ? State::Read : State::Bypass;
        return;
    case State::Program:
        // Old and new value are combined: 0x3C written over 0xF0 leaves 0x30. Only an erase brings
        // bits back to 1.
        cells_[cell] &= data;
        state_ = State::Read;
        return;
    default:
        break;
    }
    // Tested after the program states, so that 0xF0 can also be programmed as ordinary data.
    if (data == 0xF0) {
        state_ = State::Read;
        return;
    }
    const bool first = At(address, 0x555) && data == 0xAA;
    const bool second = At(address, 0x2AA) && data == 0x55;
    switch (state_) {
    case State::Read:
        state_ = first ? State::Unlock1 : State::Read;
        break;
    case State::Unlock1:
        state_ = second ? State::Unlock2 : State::Read;
        break;
    case State::Unlock2:
        if (At(address, 0x555) && data == 0x80)
            state_ = State::EraseSetup;
        else if (At(address, 0x555) && data == 0xA0)
            state_ = State::Program;
        else if (At(address, 0x555) && data == 0x20)
            state_ = State::Bypass;
        else
            state_ = State::Read;
        break;
    case State::EraseSetup:
        state_ = first ? State::EraseUnlock1 : State::Read;
        break;
    case State::EraseUnlock1:
        state_ = second ? State::EraseUnlock2 : State::Read;
        break;
    case State::EraseUnlock2:
        // Either command sets the whole array to 0xFF, whatever address comes with 0x30, and
        // counts as one erase.
        if ((At(address, 0x555) && data == 0x10) || data == 0x30) {
            cells_.assign(kSize, 0xFF);
            ++erases_;
        }
        state_ = State::Read;
        break;
    default:
        state_ = State::Read;
        break;
    }
}

uint8_t NorFlash::Read(uint32_t address) const {
    const auto cell = static_cast<uint32_t>(address % kSize);
    uint8_t v = cells_[cell];
    for (const Stuck& s : stuck_)
        if (s.address == cell) v = static_cast<uint8_t>((v & ~s.mask) | s.value);
    return v;
}

// The bit must be 0 to 7; a higher one falls out of the 8-bit mask.
void NorFlash::SetStuckBit(uint32_t address, int bit, bool value) {
    const uint8_t mask = static_cast<uint8_t>(1u << bit);
    stuck_.push_back({static_cast<uint32_t>(address % kSize), mask, value ? mask : uint8_t(0)});
}

// Cuts the input into 5-byte frames of command, address and data. An incomplete frame stays in
// pending_ for the next call: 12 bytes give two frames and leave 2.
std::vector<uint8_t> FlashProgrammer::OnBytes(const uint8_t* bytes, size_t count) {
    std::lock_guard lock(mu_);
    std::vector<uint8_t> answer;
    pending_.insert(pending_.end(), bytes, bytes + count);
    size_t used = 0;
    for (; pending_.size() - used >= 5; used += 5) {
        const uint8_t* f = pending_.data() + used;
        // The address has 24 bits, low byte first: 0x55, 0x05, 0x00 is 0x555.
        const FlashFrame frame{f[0], uint32_t(f[1]) | uint32_t(f[2]) << 8 | uint32_t(f[3]) << 16, f[4]};
        // Compared before the frame is added, so the limit is an index from zero: 3 lets frames 0
        // to 2 through. Later frames are still recorded but do not reach the flash.
        const bool silent = silentFrom_ && frames_.size() >= *silentFrom_;
        frames_.push_back(frame);
        if (silent || (frame.command != 0x80 && frame.command != 0xC0)) continue;
        flash_.Write(frame.address, frame.data);
        answer.push_back(frame.command);
        // Reads after the write, so the byte shows what the cell holds now, stuck bits included.
        if (frame.command == 0xC0) answer.push_back(flash_.Read(frame.address));
    }
    // Done once after the loop, because `used` counts from the start of the buffer.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    return answer;
}

void FlashProgrammer::SetStuckBit(uint32_t address, int bit, bool value) {
    std::lock_guard lock(mu_);
    flash_.SetStuckBit(address, bit, value);
}

void FlashProgrammer::SetSilentFrom(size_t frame) {
    std::lock_guard lock(mu_);
    silentFrom_ = frame;
}

std::vector<FlashFrame> FlashProgrammer::Frames() {
    std::lock_guard lock(mu_);
    return frames_;
}

std::vector<uint8_t> FlashProgrammer::Image() {
    std::lock_guard lock(mu_);
    return flash_.Cells();
}

bool FlashProgrammer::InReadMode() {
    std::lock_guard lock(mu_);
    return flash_.InReadMode();
}

int FlashProgrammer::Erases() {
    std::lock_guard lock(mu_);
    return flash_.Erases();
}

} // namespace zolemu
