// A module that speaks the s-command set on the master side of a pseudo-terminal: it cuts the frames
// (55 AA ID<<4 ~ N-low N-high code parameters), records them (ReceivedFrame::sCommand, data = code and
// parameters) and answers each with a reply (length low, length high, data, 00 FF 5A A5 status) or as a
// handler says. Every public operation is thread-safe; Stop() and the destructor return promptly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zolemu/emulator.h"
#include "zolemu/recorder.h"

namespace zolemu {

// The reply bytes: L = data + 5 (low byte first), the data, 00 FF 5A A5 status.
std::vector<uint8_t> SReplyBytes(uint8_t status, const std::vector<uint8_t>& data = {});

class SCommandDevice : public Recorder {
  public:
    using Handler = std::function<std::optional<Reply>(const ReceivedFrame&)>;

    SCommandDevice();
    ~SCommandDevice();
    SCommandDevice(const SCommandDevice&) = delete;
    SCommandDevice& operator=(const SCommandDevice&) = delete;

    std::string OpenSerial(); // the slave path ("" on failure)
    void Stop();

    void SetStatus(uint8_t status);   // status of the default reply (no data); default 1
    void SetHandler(Handler handler); // nullopt falls through to the default reply

    // Recording (Recorder): every byte, frames or not, and the s-command frames.

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zolemu
