// The boot loader of a module's AX11015 network chip, as test equipment on a network the test owns: it
// broadcasts a BOOTREQUEST to port 67 until a reply comes on port 68, asks the server the reply names
// for its file with a read request to port 69, and acknowledges the numbered data blocks, keeping the
// image they carry. Faults on request: a block skipped, a lower or stale number, an acknowledgement
// from another address.
// Every public operation is thread-safe; Stop() and the destructor return promptly.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zolemu {

// What the chip does on one receipt of a data block.
enum class AckAction {
    Ack,          // acknowledges the block
    Skip,         // sends nothing
    Lower,        // acknowledges the block before it instead
    StaleThenAck, // the block before it, then this one
    OtherAddress, // acknowledges it, but from the other address
};

struct Ax11015ChipOptions {
    std::string device = "lo";         // the interface its broadcasts go out on
    std::string address = "10.9.0.77"; // where it asks and acknowledges from (the interface holds it)
    std::string otherAddress = "10.9.0.78";
    std::string requestFrom; // source address of the read request ("": address)
    int requestPort = 0;     // its source port (0: a free one); the acknowledgements go from there
    std::string fileName = "KV-Ostrell4x1v-CB.bin";
    bool sendFileRequest = true; // false: the chip stops at the reply (an outside client asks instead)
    int sessions = 1;            // boot sessions in turn, each from a new BOOTREQUEST
    int requestEveryMs = 200;    // the BOOTREQUEST repeated until a reply comes
    int sessionIdleMs = 1500;    // a session ends when the server is silent this long
    uint32_t transactionId = 0x4158110F;
    std::array<uint8_t, 6> mac = {0x00, 0x0E, 0xC6, 0x11, 0x01, 0x5A};
};

struct ChipDatagram {
    std::vector<uint8_t> bytes;
    std::string from; // dotted source address
    int fromPort = 0;
};

class Ax11015Chip {
  public:
    using Options = Ax11015ChipOptions;
    explicit Ax11015Chip(Options options = {});
    ~Ax11015Chip();
    Ax11015Chip(const Ax11015Chip&) = delete;
    Ax11015Chip& operator=(const Ax11015Chip&) = delete;

    // Binds its sockets and starts asking; false (and the reason in Why()) when a socket fails.
    bool Start();
    void Stop();
    std::string Why() const;

    // The actions for the first, second, ... receipt of `block` (later receipts: Ack).
    void SetAckActions(int block, std::vector<AckAction> actions);

    int BootRequestsSent();
    std::vector<ChipDatagram> Replies(); // what came on port 68
    std::vector<ChipDatagram> Blocks();  // what came to the request's port, in order
    std::vector<uint8_t> Image();        // the blocks' data put together by block number
    int RequestPort();                   // the read request's source port (0 before it went)
    // Sessions ended (image complete, or the server silent for sessionIdleMs) reach n.
    bool WaitSessions(int n, int timeoutMs);
    // A reply has come (the chip has its address).
    bool WaitReply(int timeoutMs);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zolemu
