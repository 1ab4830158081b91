// One emulated network board as the zol-emulator program runs it: the emulator on its address, the
// modules behind the board with their flash files, the watchdog keep-alive and the named faults.
#pragma once

#include "zolemu/emulator.h"
#include "zolemu/faults.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zolemu {

// Bytes of a chip the module answers to parameter-block reads.
struct ChipBytes {
    uint8_t chip = 0, page = 0;
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
};

struct BoardModule {
    uint8_t id = 0;
    uint8_t style = 17;
    int outputs = 1; // more than one: the sub-IDs 0.. answered to the sub-ID style query
    std::string versionText = "N5.00.01 01/15/2009 M1.00.00 01/15/2009 "; // firmware of 2009
    uint8_t boardState = 0;                                               // answered to the board state query
    // (module ID, style) answered to the sub-ID style query; empty: the sub-IDs of `outputs`.
    std::vector<std::pair<uint8_t, uint8_t>> subModules;
    std::vector<ChipBytes> memory;
    std::map<std::string, std::vector<uint8_t>> files; // the module's flash files
    std::vector<uint8_t> signalStatus;                 // the signal query's answer (ModuleSetup)
    std::vector<uint8_t> stateBlock;                   // the state query's answer (ModuleSetup)
    // Not empty: the picture directory follows the files (FlashStore::KeepPictureDirectory), this its
    // first entry.
    std::string pictureStore;
};

struct BoardSetup {
    std::string address = "127.0.0.2";
    std::vector<BoardModule> modules; // the first is the board's own: identification and keep-alive
    uint8_t ackStatus = 1;
    int keepAliveMs = 0; // 0: no automatic keep-alive
    FaultOptions faults;
};

// The board state byte the module answers: the one given, else for an RUV-8001 the sub-type of its
// outputs (0 one, 1 two, 3 four).
uint8_t AnsweredBoardState(const BoardModule& m);

// The RUV-8001 modules of a board as they come from the factory: each holds a "Latest" (its start-up
// stops without one) unless its files bring their own.
void GiveFactoryLatest(BoardSetup& setup);

class Board {
  public:
    using FrameObserver = std::function<void(const ReceivedFrame&)>;

    explicit Board(BoardSetup setup, FrameObserver observer = {});
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    bool Start(); // false with errno set when the address cannot be listened on
    const BoardSetup& Setup() const { return setup_; }
    Emulator& Emu() { return emulator_; }
    FlashStore& Store() { return store_; }
    ModuleModel& Model() { return model_; }

  private:
    BoardSetup setup_;
    Emulator emulator_;
    ModuleModel model_{emulator_};
    FlashStore store_{emulator_, model_};
};

} // namespace zolemu
