// A device at the far end of one byte line: a chain of modules on a serial port, a loop-back plug, a Winbond
// loader, a switch box, or the network chip's boot menu.
//
// The line is the master side of a pseudo-terminal (the PC opens the slave path) or one TCP connection on a
// loopback address (the switch boxes that sit on a network link). On a pseudo-terminal the device understands
// only its own baud rate: it reads the rate that the PC set on the line and ignores bytes sent at any other
// rate, as a real module would see only noise.
// Every public operation is thread-safe; Stop() and the destructor return promptly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zolemu/emulator.h"
#include "zolemu/line_device.h"

namespace zolemu {

class FlashStore;

enum class LineRole {
    Modules,       // command frames: master identify, per-ID probes, versions, board state, acknowledgements
    Loopback,      // a loop-back plug: every byte comes back, at any rate
    WinbondLoader, // the loader side of the Winbond handshake
    DviSwitcher,   // DVI switch box: answers its probe, switches silently
    Rs485Switcher, // RS485 switch box: answers its probe, "OK" to a switch
    RgbhvSwitcher, // RGBHV switch box: answers each text command with the next queued text
    Device,        // a LineDevice (SetDevice): a chip's loader or monitor, a flash programmer
    Ax11015BootMenu, // the network chip's RS232 boot loader: sends its texts, takes the menu choice
};

// How the chain answers a baud-rate change (sub-command 1A): follow it (acknowledge, then listen at the new
// rate), ignore it (no answer, rate kept) or acknowledge it and keep the old rate.
enum class RateChange { Follow, Ignore, AckOnly };

struct SerialModuleOptions {
    int baud = 9600; // the only rate the device understands on a pseudo-terminal (0: every rate)
    LineRole role = LineRole::Modules;
};

struct ChainModule {
    uint8_t id = 0;
    uint8_t style = 0;
    std::string biosText = "N5.00.01 01/15/2009 "; // version text entries (20 characters each)
    uint8_t boardState = 0;
    std::vector<uint8_t> subModules; // (ID, style) pairs of a board with sub-IDs
    // A family-20 board's chips (sub-IDs 0 to 3): the rate at which each answers its check (10 04 00 00
    // 00 sub) and its EEPROM default (75 sub); 0 for no chip, -1 for a missing chip that the board
    // reports as such (status 0) at every rate. The board's own frames go at the line's rate. The chip
    // `refusedChip` acknowledges its EEPROM default with status 0.
    std::vector<int> chipBauds;
    int refusedChip = -1;
};

class SerialModule : public Recorder {
  public:
    using Options = SerialModuleOptions;
    using Handler = std::function<std::optional<Reply>(const ReceivedFrame&)>;

    explicit SerialModule(Options options = {});
    ~SerialModule();
    SerialModule(const SerialModule&) = delete;
    SerialModule& operator=(const SerialModule&) = delete;

    std::string OpenSerial(); // a pseudo-terminal; returns the slave path ("" on failure)
    // A free 127.x.y.z listening on the data port 20036 (or on `port`, say a serial-to-IP converter's);
    // returns it ("" on failure).
    std::string ListenTcp(int port = 0);
    void Stop();

    void SetBaud(int baud);
    void SetRole(LineRole role);
    int LineBaud();       // the rate the PC last set on the pseudo-terminal (0 when unknown)
    unsigned LineFlags(); // the control flags (c_cflag) the line had at the last bytes

    // Modules.
    void AddModule(ChainModule module);
    void SetMaster(int id);                        // the module that answers the master identify; -1 none
    void SetMasterReply(std::vector<uint8_t> raw); // replaces the built-in identify answer
    void SetAckStatus(uint8_t status);             // status of the built-in acknowledgements (default 1)
    // Consulted before the built-in answers; a reply's rawFollows bytes come back to it as one raw record.
    void SetHandler(Handler handler);
    // The chain's modules hold their files and memory in `store` (the one the TCP side serves, never a
    // copy): file transfers, parameter reads and writes and their data go to it, after the handler.
    // Null: the built-in answers only. The store must outlive the line or be unset first.
    void ShareStore(FlashStore* store);
    void SetRateChange(RateChange mode); // answer to a baud-rate change (default Follow)
    // Take s-command frames too (a header whose length bytes are not complements): recorded with
    // ReceivedFrame::sCommand and answered with the s-reply 05 00 00 FF 5A A5 status (off by default).
    void SetSCommands(bool on);

    // Switch boxes.
    void SetBoxAddress(int address);            // the box answers only its own address (default 1)
    void SetBoxReplyDelay(int ms);              // wait before a probe answer
    void QueueText(std::vector<uint8_t> reply); // RGBHV: the answer to the next text command

    // Device: the line handed to `device` (role Device); ControlLinePulse delivers every byte still
    // waiting on the line, then the DTR pulse, on the line's thread.
    void SetDevice(std::shared_ptr<LineDevice> device);
    void ControlLinePulse();
    // Delivers every byte still waiting on the line at the rate it has now (a test's rate hook calls
    // it before the PC changes the rate).
    void DeliverPending();

    // Winbond loader: the byte answered to the rate code (-1: echo the code of the device's rate).
    void SetLoaderRateAnswer(int byte);

    // AX11015 boot menu: the backlog goes out now (what the PC drains), the menu text menuAfterMs later
    // (the module restarted). What the PC answers is recorded.
    void SendBootMenu(std::vector<uint8_t> backlog, std::string menu, int menuAfterMs);

    // Recording (Recorder): every chunk read with the line rate, and the valid frames the PC sent at any
    // rate, with the rate in ReceivedFrame::baud.

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zolemu
