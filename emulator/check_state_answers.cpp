/*
 * Answers state queries from blocks prepared per ID, moving one block on with each query.
 * SetSeries stores the blocks and restarts the count, Answer takes the next block and puts it
 * behind a status head, and Queries reads the count back. They share one map under one mutex.
 */
#include "zolemu/check_state_answers.h"

#include "zolemu/status_answers.h"

namespace zolemu {

void CheckStateAnswers::SetSeries(int id, StateSeries series) {
    std::lock_guard<std::mutex> lock(mu_);
    modules_[id] = Module{std::move(series), 0};
}

int CheckStateAnswers::Queries(int id) {
    std::lock_guard<std::mutex> lock(mu_);
    const auto it = modules_.find(id);
    return it == modules_.end() ? 0 : static_cast<int>(it->second.next);
}

std::optional<Reply> CheckStateAnswers::Answer(const ReceivedFrame& frame) {
    if (!frame.valid || frame.group != 0x0F || frame.data.size() != 1 || frame.data[0] != 0x69)
        return std::nullopt;
    std::lock_guard<std::mutex> lock(mu_);
    const auto it = modules_.find(frame.id);
    if (it == modules_.end()) return std::nullopt;
    Module& m = it->second;
    const auto& blocks = m.series.blocks;
    // Counts on past the end of the series, so Queries gives the queries answered, not the blocks
    // used up.
    const size_t k = m.next++;
    std::vector<uint8_t> block;
    if (k < blocks.size())
        block = blocks[k];
    else if (m.series.holdLast && !blocks.empty())
        block = blocks.back();
    StatusModule kind;
    kind.style = m.series.style;
    kind.boardClass = m.series.boardClass;
    const int total = StatusAnswers::StateLength(kind);
    const auto n = static_cast<uint8_t>(total - 6);
    std::vector<uint8_t> bytes = StatusAnswers::QueryHead(frame.id, n);
    // Fits the block to the length the module style calls for: a short one is filled up with
    // zeros, a long one cut at n.
    for (int i = 0; i < n; ++i)
        bytes.push_back(i < static_cast<int>(block.size()) ? block[static_cast<size_t>(i)] : 0);
    if (block.empty()) bytes[2] ^= 0xF0; // another module's head
    return ReplyOf(std::move(bytes));
}

} // namespace zolemu
