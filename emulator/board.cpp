#include "zolemu/board.h"

#include "factory_latest.h"

namespace zolemu {

Board::Board(BoardSetup setup, FrameObserver observer)
    : setup_(std::move(setup)), emulator_(EmulatorOptions{setup_.address}) {
    emulator_.SetAckStatus(setup_.ackStatus);
    for (const BoardModule& m : setup_.modules) {
        ModuleSetup ms;
        ms.style = m.style;
        ms.versionText = m.versionText;
        ms.status = setup_.ackStatus;
        for (int sid = 0; m.outputs > 1 && sid < m.outputs; ++sid)
            ms.subModules.emplace_back(static_cast<uint8_t>(sid), m.style);
        model_.SetModule(m.id, ms);
        store_.SetStyle(m.id, m.style);
        for (const auto& [name, bytes] : m.files)
            store_.SetFile(m.id, name, bytes);
    }
    if (!setup_.modules.empty()) {
        const BoardModule& own = setup_.modules.front();
        model_.SetBoard(own.id, own.style);
        if (setup_.keepAliveMs > 0)
            emulator_.SetAutoKeepAlive(own.id, own.style, setup_.keepAliveMs,
                                       setup_.faults.watchdogStopsAfter);
    }
    // The store answers first (without modules, the emulator's acknowledgement); the faults and the
    // observer wrap what it answers.
    Emulator::Handler answer;
    if (!setup_.modules.empty()) answer = [this](const ReceivedFrame& f) { return store_.Answer(f); };
    if (setup_.faults.Any())
        answer = WithFaults(setup_.faults, std::move(answer), AckBytes(setup_.ackStatus));
    if (observer)
        answer = [observer = std::move(observer), answer = std::move(answer)](const ReceivedFrame& f) {
            observer(f);
            return answer ? answer(f) : std::nullopt;
        };
    emulator_.SetHandler(std::move(answer));
}

Board::~Board() {
    emulator_.Stop(); // no frame is answered while the store and the model go
}

bool Board::Start() {
    return emulator_.Start();
}

void GiveFactoryLatest(BoardSetup& setup) {
    for (BoardModule& m : setup.modules)
        if (m.style == 20 && !m.files.count("Latest")) m.files["Latest"] = FactoryLatestRUV8001();
}

} // namespace zolemu
