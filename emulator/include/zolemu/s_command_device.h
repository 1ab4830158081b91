// A module that speaks the s-command set on the master side of a pseudo-terminal: it cuts the frames
// (55 AA ID<<4 ~ N-low N-high code parameters), records them and answers each with a reply
// (length low, length high, data, 00 FF 5A A5 status) or as a handler says.
// Every public operation is thread-safe; Stop() and the destructor return promptly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolemu {

struct SCommand { // one s-command frame as received
    uint8_t id = 0;
    uint16_t n = 0; // the length field
    uint8_t code = 0;
    std::vector<uint8_t> params; // the N - 1 bytes after the code
    std::vector<uint8_t> raw;    // the whole frame
};

struct SReply {
    std::vector<uint8_t> bytes; // empty: no answer
    int delayMs = 0;            // before the first byte
    size_t split = 0;           // when set: the first `split` bytes, then the rest after gapMs
    int gapMs = 0;
};

// The reply bytes: L = data + 5 (low byte first), the data, 00 FF 5A A5 status.
std::vector<uint8_t> SReplyBytes(uint8_t status, const std::vector<uint8_t>& data = {});

class SCommandDevice {
  public:
    using Handler = std::function<std::optional<SReply>(const SCommand&)>;

    SCommandDevice();
    ~SCommandDevice();
    SCommandDevice(const SCommandDevice&) = delete;
    SCommandDevice& operator=(const SCommandDevice&) = delete;

    std::string OpenSerial(); // the slave path ("" on failure)
    void Stop();

    void SetStatus(uint8_t status);   // status of the default reply (no data); default 1
    void SetHandler(Handler handler); // nullopt falls through to the default reply

    std::vector<SCommand> Commands();
    std::vector<uint8_t> Received(); // every byte, frames or not
    bool WaitCommands(size_t n, int timeoutMs);
    bool WaitBytes(size_t n, int timeoutMs);
    void ClearRecords();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zolemu
