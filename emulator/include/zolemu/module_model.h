// Emulated modules behind one network board: identification on connect, version texts, board state,
// sub-module styles, parameter-block reads and writes, the network address query, and the "RIP"
// release datagram on UDP port 60528 of the emulator's address.
#pragma once

#include "zolemu/emulator.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zolemu {

constexpr int kReleasePort = 60528;

struct ModuleSetup {
    uint8_t style = 17;
    uint8_t boardState = 0;         // answered to the board state query
    bool garbledBoardState = false; // the board state answer comes with a broken head
    bool silentBoardState = false;  // the board state query goes unanswered (a module switched off)
    // A module coming back after a reconfiguration: the first `probesBeforeState` board state
    // queries are answered with `earlyBoardState` instead.
    int probesBeforeState = 0;
    uint8_t earlyBoardState = 0;
    std::string versionText; // 20-character entries, a date MM/DD/YYYY at positions 9-18 of each
    // (module ID, style) behind a board with sub-IDs. A listed module that is never set up of its own
    // answers with this setup and its listed style.
    std::vector<std::pair<uint8_t, uint8_t>> subModules;
    std::array<uint8_t, 4> address{127, 0, 0, 2}; // answered to the network address query
    std::array<uint8_t, 4> mask{255, 0, 0, 0};
    std::array<uint8_t, 12> videoAudioState{}; // the older video/audio state query
    uint8_t status = 1;                        // acknowledgement status of every answer
    // The group-B answer to the signal query: status bytes of windows 0-3 (bit 6: no signal), then the
    // signal mask (bit w: lost, bit 4 + w: checked). Empty: the query is acknowledged as any frame.
    std::vector<uint8_t> signalStatus;
    // The group-B answer to the state query 0x69: decoder states 1-4, then the meter values (12 bytes
    // used, 28 on family 15). Empty: the query is not answered.
    std::vector<uint8_t> stateBlock;
};

class ModuleModel {
  public:
    // Installs itself as the emulator's frame handler; the emulator must outlive the model.
    explicit ModuleModel(Emulator& emulator);
    ~ModuleModel();
    ModuleModel(const ModuleModel&) = delete;
    ModuleModel& operator=(const ModuleModel&) = delete;

    void SetModule(int id, const ModuleSetup& setup);
    // Board state queries module `id` received since SetModule.
    int BoardStateQueries(int id);
    // The 7-byte identification the board sends on every new data connection: ID, style, 0...
    void SetBoard(uint8_t id, uint8_t style);
    void SetIdentification(std::vector<uint8_t> bytes); // any bytes; empty: the board stays silent

    // Chip memory read and written by the parameter-block command, keyed by nIC and page byte.
    void SetMemory(int id, uint8_t nIC, uint8_t page, uint32_t address, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> Memory(int id, uint8_t nIC, uint8_t page, uint32_t address, size_t length);
    void SetRecordList(int id, std::vector<uint8_t> records); // nIC 0xFB: 21-byte records
    // Reads of chip `nIC` at `address` are answered with the refusal status 0xFF (the data still comes).
    void RefuseRead(int id, uint8_t nIC, uint32_t address);
    void AcceptRead(int id, uint8_t nIC, uint32_t address); // answered with the module's status again
    // The next `times` EEPROM value commands (RUV_ANY type 3 with an image and an action byte) and port
    // clears (0x75) of any module are answered with status 0.
    void RefuseEEPROMCommands(int times);
    // A new-form write sends its data unframed after the header; the header is acknowledged this late.
    void SetWriteAckDelay(int ms);

    // The scaler chip command (RUV_ANY type 10): the first `answered` (every one when negative) are
    // acknowledged `delayMs` late; the next is never answered and the data link is closed instead, as
    // a module that gave up. The chip bytes as received.
    void SetChipProgramAnswer(int answered, int delayMs = 0);
    std::vector<uint8_t> ChipProgramBytes();
    // Runs with each chip byte as the command arrives, before it is answered (a ChipSwitch selects).
    void OnChipProgram(std::function<void(uint8_t chip)> action);

    // The ST8028 firmware packets (83 'W' 0D chip, type, length, then the block unframed), in order.
    struct Packet8028 {
        int id = 0;
        uint8_t chip = 0;
        uint16_t type = 0;
        std::vector<uint8_t> block;
        bool refused = false;
    };
    std::vector<Packet8028> Packets8028();
    // The packet received as number `index` (from 0) is refused once (status 0).
    void RefusePacket8028(size_t index);

    // Release datagrams received on UDP 60528 of the emulator's address.
    bool ListenForRelease();
    std::vector<std::vector<uint8_t>> ReleaseDatagrams();
    bool WaitReleaseDatagrams(size_t n, int timeoutMs);

    // The handler itself (also usable directly in tests).
    std::optional<Reply> Answer(const ReceivedFrame& frame);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zolemu
