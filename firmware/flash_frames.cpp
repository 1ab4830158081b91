// The frames of the flash programming interface, polled through the UART's status register.
#include "firmware/flash_frames.h"

#include <cstdio>
#include <utility>

#include "ctrl_zol/port/port_io.h"
#include "platform/clock.h"

using namespace ctrl_zol::port;

namespace {

// A number of reads, not a time: how long a wait lasts depends on the speed of the port access.
constexpr int kPolls = 1001;
constexpr uint8_t kWriteCycle = 0x80;
constexpr uint8_t kProgramByte = 0xC0;

// Polls the status register until `bit` is set; false after kPolls reads without it.
bool WaitStatus(uint16_t base, uint8_t bit) {
    for (int i = 0; i < kPolls; ++i)
        if (PortIn(static_cast<uint16_t>(base + kUartLsr)) & bit) return true;
    return false;
}

uint8_t ReadData(uint16_t base) {
    return static_cast<uint8_t>(PortIn(static_cast<uint16_t>(base + kUartData)));
}

// The address travels lowest byte first and only 24 bits of it fit: 0x012345 becomes 45 23 01.
void Frame(uint8_t command, uint32_t address, uint8_t data, uint8_t (&out)[5]) {
    out[0] = command;
    out[1] = static_cast<uint8_t>(address);
    out[2] = static_cast<uint8_t>(address >> 8);
    out[3] = static_cast<uint8_t>(address >> 16);
    out[4] = data;
}

} // namespace

void FlashReport::SetError(std::string text) {
    // Guards the text against a reader on another thread; stage and count are atomics and need no
    // lock. A later error replaces an earlier one.
    std::lock_guard lock(m_mu);
    m_error = std::move(text);
}

std::string FlashReport::Error() const {
    // The copy is made under the lock, so the caller's string cannot change beneath it.
    std::lock_guard lock(m_mu);
    return m_error;
}

// On success the first answer byte is waiting but unread. The caller must fetch it, or the next
// frame would take it for its own answer.
bool SendFlashFrame(const uint8_t (&frame)[5], uint16_t base, FlashReport& report) {
    for (uint8_t byte : frame) {
        if (!WaitStatus(base, kLsrTransmitEmpty)) {
            report.SetError("1.The FLASH does not have any response.\nPlease check device or serial line.\n");
            return false;
        }
        PortOut(static_cast<uint16_t>(base + kUartData), byte);
    }
    if (!WaitStatus(base, kLsrDataReady)) {
        report.SetError("2.The FLASH does not have any response.\nPlease check device or serial line.\n");
        return false;
    }
    return true;
}

bool FlashWriteCycle(uint32_t address, uint8_t data, uint16_t base, FlashReport& report) {
    uint8_t frame[5];
    Frame(kWriteCycle, address, data, frame);
    if (!SendFlashFrame(frame, base, report)) return false;
    ReadData(base); // the answer byte carries nothing
    return true;
}

// The device answers twice: the first byte is dropped, and the second is the value read back,
// which must equal the data sent.
void FlashProgramByte(uint32_t address, uint8_t data, uint16_t base, FlashReport& report) {
    uint8_t frame[5];
    Frame(kProgramByte, address, data, frame);
    if (!SendFlashFrame(frame, base, report)) {
        // Replaces the more detailed text that SendFlashFrame has just set.
        report.SetError("This function is broken ...\nPlease restart Flash Program !!\n");
        return;
    }
    // Reading clears the data-ready bit, so the wait below really waits for the second byte.
    ReadData(base);
    if (!WaitStatus(base, kLsrDataReady)) {
        report.SetError("The FLASH does not have any response.\nPlease check device or serial line.\n");
        return;
    }
    const uint8_t back = ReadData(base);
    if (back != data) {
        char text[100];
        std::snprintf(text, sizeof text, "Program 0x%x with Data 0x%x Failed !!\n",
                      static_cast<unsigned>(address), static_cast<unsigned>(data));
        report.SetError(text);
    }
}

bool FlashChipErase(int eraseSeconds, uint16_t base, FlashReport& report) {
    // The usual six-cycle chip erase command of parallel flash: two unlock writes, 0x80, two more
    // unlock writes, then 0x10.
    static constexpr std::pair<uint32_t, uint8_t> kErase[] = {{0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0x80},
                                                              {0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0x10}};
    for (auto [address, data] : kErase)
        if (!FlashWriteCycle(address, data, base, report)) return false;
    // No polling of the chip: the fixed wait is the whole erase time.
    for (int second = 1; second <= eraseSeconds; ++second) {
        Sleep(1000);
        report.count.store(second, std::memory_order_release);
    }
    return true;
}

// The 0x20 command enters unlock bypass mode, in which a byte needs only 0xA0 and its data instead
// of the full unlock sequence. The 0x90 and 0xF0 writes at the end leave that mode.
bool FlashProgramImage(uint16_t base, int length, const uint8_t* image, FlashReport& report) {
    FlashWriteCycle(0x555, 0xAA, base, report);
    FlashWriteCycle(0x2AA, 0x55, base, report);
    FlashWriteCycle(0x555, 0x20, base, report);
    // During the erase this counter held seconds; from here it holds bytes done.
    report.count.store(0, std::memory_order_release);
    for (int i = 0; i < length; ++i) {
        FlashWriteCycle(0x333, 0xA0, base, report);
        FlashProgramByte(static_cast<uint32_t>(i), image[i], base, report);
        report.count.store(i + 1, std::memory_order_release);
    }
    FlashWriteCycle(0x333, 0x90, base, report);
    FlashWriteCycle(0x333, 0xF0, base, report);
    return true;
}

// Erases first, because programming can only turn 1 bits into 0. Returns -2 if an erase command
// got no answer, with stage still at 1. How the programming went is told by the report's error
// text, not by the result.
int FlashEraseAndProgram(int eraseSeconds, uint16_t base, int length, const uint8_t* image,
                         FlashReport& report) {
    report.stage.store(1, std::memory_order_release);
    if (!FlashChipErase(eraseSeconds, base, report)) return -2;
    report.stage.store(3, std::memory_order_release);
    FlashProgramImage(base, length, image, report);
    return 0;
}
