// The text ROM loader of a control board's network microcontroller, on a serial line: reset into the
// loader, bank erase, select, load and CRC read-back, and the firmware start. Thread-safe.
//
// A carriage return is a reset only after a DTR pulse (OnPulse), or, when made with quietReset, a
// carriage return after 150 ms of silence (a console run on the command line, where no test sees the
// line). What follows "T1 0 0" up to the next reset is the selected bank's data.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "zolemu/line_device.h"

namespace zolemu {

struct RomLoaderScript {
    int wrongCrcs = 0;       // this many CRC answers are off by one
    int badSelects = 0;      // this many select answers lack the prompt
    int badErases = 0;       // this many preset or address bank erase answers lack the prompt
    int answeredResets = -1; // resets answered before the loader falls silent (-1: every one)
};

class RomLoader : public LineDevice {
  public:
    explicit RomLoader(bool quietReset = false) : m_quietReset(quietReset) {}

    void SetScript(const RomLoaderScript& script);
    std::vector<uint8_t> OnBytes(const uint8_t* bytes, size_t count, int baud, int dataBits) override;
    void OnPulse() override;

    // What the loader saw, in order: "reset", each command line ("Z40", "B40", "T1 0 0", "C 0 7FFF", "E"),
    // "Y" for each erase confirmation, "data <n>" for the bytes that a reset ended.
    std::vector<std::string> Exchange() const;
    // The banks as written by the loads (bank number -> bytes from address 0).
    std::map<int, std::vector<uint8_t>> Banks() const;
    std::vector<std::string> ErasedBanks() const; // "40".."45", "A0".."AE", "B0"
    bool Started() const;                         // the firmware was started ('E', CR)
    int Resets() const;

  private:
    enum class Mode { Firmware, Command, Data };
    std::vector<uint8_t> Byte(uint8_t b);
    std::vector<uint8_t> Line(const std::string& line);
    std::vector<uint8_t> Reset();
    void EndData();

    mutable std::mutex m_mu;
    bool m_quietReset;
    RomLoaderScript m_script;
    Mode m_mode = Mode::Firmware;
    bool m_pulse = false;
    std::chrono::steady_clock::time_point m_last{};
    std::string m_line;
    std::string m_awaitingY; // the erase that waits for its 'Y'
    int m_selected = -1;
    bool m_afterLoad = false;
    std::vector<uint8_t> m_data;
    std::map<int, std::vector<uint8_t>> m_banks;
    std::vector<std::string> m_exchange, m_erased;
    bool m_started = false;
    bool m_startPending = false;
    int m_resets = 0;
};

} // namespace zolemu
