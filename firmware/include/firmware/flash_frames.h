// The flash programming interface's frames through the UART registers ("io" PortOut/PortIn): JEDEC
// chip erase and unlock-bypass programming with a read-back of every byte. No GUI.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// What the sequence reports while it runs: the stage (1 erase started, 3 programming started, 0
// nothing new), the count (seconds of the erase, then bytes programmed) and the last error text
// ("OKOK" while there is none). Readable from any thread.
class FlashReport {
  public:
    std::atomic<int> stage{0};
    std::atomic<int> count{0};
    void SetError(std::string text);
    std::string Error() const;

  private:
    mutable std::mutex m_mu;
    std::string m_error = "OKOK";
};

// 0 when the sequence ran to its end, -2 when the erase got no answer.
int FlashEraseAndProgram(int eraseSeconds, uint16_t base, int length, const uint8_t* image,
                         FlashReport& report);
bool FlashChipErase(int eraseSeconds, uint16_t base, FlashReport& report);
bool FlashProgramImage(uint16_t base, int length, const uint8_t* image, FlashReport& report);
bool FlashWriteCycle(uint32_t address, uint8_t data, uint16_t base, FlashReport& report);
void FlashProgramByte(uint32_t address, uint8_t data, uint16_t base, FlashReport& report);
bool SendFlashFrame(const uint8_t (&frame)[5], uint16_t base, FlashReport& report);
