// What an emulated device received, as every device records it: the command frames it decoded and the
// bytes as they came off the line. Thread-safe; the waits return false on time-out.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zolemu {

constexpr int kChannelData = 0;   // TCP data link
constexpr int kChannelSerial = 1; // pseudo-terminal or a serial-line device

struct ReceivedFrame {                      // one command frame as the device decoded it
    int channel = kChannelData;             // kChannelData or kChannelSerial
    int baud = 0;                           // the rate the PC had set on a pseudo-terminal (0 on TCP)
    uint8_t address = 0, id = 0, group = 0; // id = address >> 4, group = address & 0x0F
    std::vector<uint8_t> data;              // the N data bytes (s-command: code, parameters)
    uint8_t trailing = 0;
    std::vector<uint8_t> raw; // every byte of the frame as received
    bool valid = false;       // sync, complements and length all correct
    bool rawData = false;  // unframed bytes taken after a frame whose reply set rawFollows (in raw and data)
    bool sCommand = false; // an s-command frame (16-bit length, low byte first): data = code, parameters
};

struct LineChunk { // bytes read from a line in one go, with the rate the PC had set (0 on TCP)
    int baud = 0;
    std::vector<uint8_t> bytes;
};

class Recorder {
  public:
    std::vector<ReceivedFrame> Frames();
    bool WaitFrames(size_t n, int timeoutMs);
    std::vector<LineChunk> Chunks();
    std::vector<uint8_t> Received(int baud = -1); // every byte received (at `baud` only, when given)
    bool WaitBytes(size_t n, int timeoutMs);
    void ClearRecords();

  protected:
    // For the device's I/O loop.
    void RecordFrame(ReceivedFrame frame);
    void RecordBytes(int baud, const uint8_t* bytes, size_t count);
    // Called once a frame's answer is decided, before it is written: whoever reads the records after
    // the answer arrived sees everything the handler did as done.
    void Answered();

  private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<ReceivedFrame> frames_;
    std::vector<LineChunk> chunks_;
    size_t bytes_ = 0;
};

} // namespace zolemu
