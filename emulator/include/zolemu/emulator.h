// A module emulator for tests and for trying the console without hardware.
//
// It listens on a loopback address on the data port and the watchdog port, and on the master side of a
// pseudo-terminal; it decodes the command frames it receives, records them, and answers them as told.
// Every public operation is thread-safe; Stop() and the destructor always return promptly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zolemu/recorder.h"

namespace zolemu {

struct Reply {                  // what a device answers to one frame
    std::vector<uint8_t> bytes; // sent as they are; empty = no answer to that frame
    std::vector<size_t> chunks; // split points: sizes of successive segments (empty = one write)
    int delayMs = 0;            // wait before the first byte
    int gapMs = 0;              // wait between chunks
    size_t rawFollows = 0;      // the next rawFollows bytes on the link are data, not frames: they are
                                // recorded and answered (queue, handler, default) as one rawData record
    bool closeAfter = false;    // close the link (FIN) once these bytes are out
};

// The acknowledgement 00 FF 5A A5 status, with a sixth byte when `extra` is set.
std::vector<uint8_t> AckBytes(uint8_t status, std::optional<uint8_t> extra = std::nullopt);

struct EmulatorOptions {
    std::string address = "auto"; // "auto": a free 127.x.y.z chosen at random
    int dataPort = 20036;
    int checkPort = 20037;
    // An address outside 127.0.0.0/8 (a test's own namespace put it on its loopback), taken only
    // from the loopback device.
    bool onLoopbackDevice = false;
};

// Reply of the given bytes, in one write, at once.
Reply ReplyOf(std::vector<uint8_t> bytes);

class Emulator : public Recorder {
  public:
    using Options = EmulatorOptions;
    using Handler = std::function<std::optional<Reply>(const ReceivedFrame&)>;

    explicit Emulator(Options options = {});
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    bool Start();                // listen on address:dataPort and address:checkPort
    std::string Address() const; // the address listened on (empty before Start)
    std::string OpenSerial();    // a pseudo-terminal; returns the slave path ("" on failure)
    void Stop();                 // closes every socket and the pseudo-terminal

    // Answering. Valid frames are answered by the queue first (FIFO), then the handler, then the
    // default acknowledgement. Invalid frames are recorded and never answered.
    void SetAckStatus(uint8_t status); // default reply: 00 FF 5A A5 status (default 1)
    void SetExtraAckByte(bool on);     // 6-byte acknowledgement, sixth byte 0 (boards with sub-IDs, 17, 19)
    void QueueReply(Reply r);
    void SetHandler(Handler handler); // consulted after the queue; nullopt falls through to the default
    void SetSilent(bool on);          // record but never answer (the queue is kept)
    // Frames to module `id` may come without their trailing byte, as the older RUV-8001 firmware takes
    // its first file header: such a frame ends where nothing or a byte other than 0 follows it.
    void SetFramesWithoutTrailing(uint8_t id, bool on);
    void DropDataLink(bool reset);  // close (FIN) or reset (RST) the current data connection
    void DropCheckLink(bool reset); // the same for the watchdog connection
    // Unsolicited bytes: kChannelData, kChannelSerial, or -1 for the data link when connected, else serial.
    void SendRaw(std::vector<uint8_t> bytes, int channel = -1);

    // Watchdog link.
    bool SendKeepAlive(uint8_t id, uint8_t style); // the board's 2 bytes; false with no watchdog connection
    // Sends the keep-alive every periodMs while a watchdog connection is open; 0 turns it off. With a
    // count of 0 or more, the keep-alive stops for good after that many (a watchdog that stops).
    void SetAutoKeepAlive(uint8_t id, uint8_t style, int periodMs, int count = -1);
    std::vector<std::vector<uint8_t>> KeepAliveAnswers(); // what the PC sent back, in 5-byte records
    bool WaitKeepAliveAnswers(size_t n, int timeoutMs);

    // Recording (Recorder): every frame, valid or not, and the bytes of the data link and the serial line.
    bool WaitDataConnection(int timeoutMs);  // true once a data connection is open
    bool WaitCheckConnection(int timeoutMs); // true once a watchdog connection is open
    int DataConnectionCount();               // data connections accepted since Start

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zolemu
