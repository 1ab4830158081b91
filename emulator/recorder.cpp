/*
 * Keeps what a device received, as raw chunks with their line rate and as parsed frames, for other
 * threads to fetch or wait for. One mutex guards both lists, and one condition variable serves
 * both kinds of wait. The getters return copies, so recording can go on while a caller looks at
 * them.
 */
#include "zolemu/recorder.h"

#include <chrono>

namespace zolemu {

std::vector<ReceivedFrame> Recorder::Frames() {
    std::lock_guard lk(mu_);
    return frames_;
}

bool Recorder::WaitFrames(size_t n, int timeoutMs) {
    std::unique_lock lk(mu_);
    return cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return frames_.size() >= n; });
}

std::vector<LineChunk> Recorder::Chunks() {
    std::lock_guard lk(mu_);
    return chunks_;
}

std::vector<uint8_t> Recorder::Received(int baud) {
    std::lock_guard lk(mu_);
    std::vector<uint8_t> all;
    // A negative rate joins the chunks of all rates, in order of arrival.
    for (const LineChunk& c : chunks_)
        if (baud < 0 || c.baud == baud) all.insert(all.end(), c.bytes.begin(), c.bytes.end());
    return all;
}

bool Recorder::WaitBytes(size_t n, int timeoutMs) {
    std::unique_lock lk(mu_);
    // Counts bytes of all rates together, from the last ClearRecords() on.
    return cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return bytes_ >= n; });
}

void Recorder::ClearRecords() {
    std::lock_guard lk(mu_);
    frames_.clear();
    chunks_.clear();
    bytes_ = 0;
}

void Recorder::RecordFrame(ReceivedFrame frame) {
    std::lock_guard lk(mu_);
    frames_.push_back(std::move(frame));
    cv_.notify_all();
}

void Recorder::RecordBytes(int baud, const uint8_t* bytes, size_t count) {
    std::lock_guard lk(mu_);
    chunks_.push_back({baud, std::vector<uint8_t>(bytes, bytes + count)});
    bytes_ += count;
    cv_.notify_all();
}

void Recorder::Answered() {
    std::lock_guard lk(mu_);
}

} // namespace zolemu
