// Status answers of emulated modules: the state block query and the group-B signal query, sized
// by the module's style and board class as the modules send them.
#pragma once

#include "zolemu/emulator.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace zolemu {

struct StatusModule {
    uint8_t style = 3;
    uint8_t boardClass = 1;
    // The state block after the frame head (12 bytes used, 28 on RUV-8004); bytes 0-3 per window
    // (bit 6 set: no signal), byte 3 also the signal mask (bit 4 + w: checked, bit w: lost).
    std::vector<uint8_t> state;
    // Data of the group-B signal reply: the signal types of windows 0-3 (status bytes on Tessel boards).
    std::vector<uint8_t> signal;
    // Style of the board the PC reaches: style-20 modules behind an RUV-8004 or style-17 board answer
    // shorter.
    uint8_t boardStyle = 0;
};

class StatusAnswers {
  public:
    void SetModule(int id, const StatusModule& module);
    // The answer to one frame, or nullopt when the frame is not a status query of a known module.
    std::optional<Reply> Answer(const ReceivedFrame& frame);

    // Head of a group-B reply: 55 AA A ~A N ~N with A = (id << 4) | 0x0B.
    static std::vector<uint8_t> QueryHead(int id, uint8_t n);
    // Reply lengths of the two queries for a module.
    static int StateLength(const StatusModule& m);
    static int SignalLength(const StatusModule& m);

  private:
    std::mutex mu_;
    std::map<int, StatusModule> modules_;
};

} // namespace zolemu
