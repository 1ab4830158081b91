// The state block query (0x69) answered from a scripted series of blocks per module: each query takes
// the next block, so a test can play a signal that changes, flickers or breaks from read to read.
#pragma once

#include "zolemu/emulator.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace zolemu {

struct StateSeries {
    uint8_t style = 3; // with the board class, sizes the reply: 18, 24 (class 2) or 40 (family 15)
    uint8_t boardClass = 1;
    // The blocks after the frame head, in turn (cut or zero-filled to the reply). An empty block is
    // answered with a broken head: the read fails at once.
    std::vector<std::vector<uint8_t>> blocks;
    bool holdLast = true; // past the series the last block again, else broken answers
};

class CheckStateAnswers {
  public:
    void SetSeries(int id, StateSeries series);
    // The answer to a state query of a module with a series, else nullopt.
    std::optional<Reply> Answer(const ReceivedFrame& frame);
    int Queries(int id); // state queries module `id` received since SetSeries

  private:
    struct Module {
        StateSeries series;
        size_t next = 0;
    };
    std::mutex mu_;
    std::map<int, Module> modules_;
};

} // namespace zolemu
