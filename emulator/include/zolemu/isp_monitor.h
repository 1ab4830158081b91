// The ISP monitor of a control board or scaler chip, on a serial line: length-and-checksum frames,
// the RAM loader written by RAMHEX frames, Run, FlashErase, the firmware blocks after Upload FW, and
// the resets. Each command is acknowledged with 03 0C F1 unless the test scripts another answer;
// Reset_1 is never answered. Thread-safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "zolemu/line_device.h"

namespace zolemu {

class IspMonitor : public LineDevice {
  public:
    // Command codes of the frames.
    static constexpr uint8_t kDebugon = 0x09, kUploadFw = 0x10, kRamHex = 0x13, kFlashErase = 0x19,
                             kRun = 0x1D, kReset = 0x20;

    // The next `times` answers to `command` are `reply` (empty: none).
    void Answer(uint8_t command, std::vector<uint8_t> reply, int times = 1);

    std::vector<uint8_t> OnBytes(const uint8_t* bytes, size_t count, int baud, int dataBits) override;

    // Every frame the PC sent, whole, in order (an Upload FW block follows its frame as one entry).
    std::vector<std::vector<uint8_t>> Frames() const;
    // Frames whose length or checksum did not hold.
    int BadFrames() const;
    // Device RAM as RAMHEX wrote it (address -> byte).
    std::map<uint16_t, uint8_t> Ram() const;
    // The firmware blocks received since the last FlashErase, as they came (F, L, data, check).
    std::vector<uint8_t> Flash() const;
    bool Erased() const;
    std::vector<std::string> Events() const; // "Debugon", "Reset_0", "RAMHEX", "Run 0580", "FlashErase",
                                             // "Upload FW", "Reset_1"
    // Waits up to `timeoutMs` for the unanswered Reset_1 to come; true when it did.
    bool WaitReset1(int timeoutMs) const;

  private:
    std::vector<uint8_t> Frame(const std::vector<uint8_t>& frame);
    std::vector<uint8_t> Reply(uint8_t command);

    mutable std::mutex m_mu;
    mutable std::condition_variable m_changed;
    std::vector<uint8_t> m_pending;
    bool m_inBlock = false; // an Upload FW block comes after its frame
    std::vector<uint8_t> m_block;
    std::map<uint8_t, std::vector<std::pair<std::vector<uint8_t>, int>>> m_answers;
    std::vector<std::vector<uint8_t>> m_frames;
    int m_bad = 0;
    std::map<uint16_t, uint8_t> m_ram;
    std::vector<uint8_t> m_flash;
    bool m_erased = false;
    std::vector<std::string> m_events;
};

} // namespace zolemu
