#include "zolemu/board.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "ctrl_zol/crc16.h"
#include "factory_latest.h"

namespace zolemu {

namespace {

// The board's address as four bytes; 0.0.0.0 when it is not dotted.
std::array<uint8_t, 4> AddressBytes(const std::string& dotted) {
    std::array<uint8_t, 4> a{};
    in_addr in{};
    if (inet_pton(AF_INET, dotted.c_str(), &in) == 1) std::memcpy(a.data(), &in.s_addr, 4);
    return a;
}

// Where a big-endian Module.sys of this size keeps the board's network settings (address, mask,
// gateway), as the console reads them: the ZOL-8000's 164 bytes and the 263 bytes of families 13, 15
// and 16.
struct NetworkFields {
    size_t size, ip, mask, gateway;
};
constexpr NetworkFields kNetworkFields[] = {{164, 9, 13, 50}, {263, 49, 53, 224}};

// The board's own Module.sys holds its address and mask (gateway 0.0.0.0), sealed again.
void PutNetworkSettings(std::vector<uint8_t>& sys, const std::array<uint8_t, 4>& address) {
    for (const NetworkFields& n : kNetworkFields) {
        if (sys.size() != n.size || ((sys[0] << 8) | sys[1]) != static_cast<int>(n.size)) continue;
        const uint8_t mask[4] = {255, 0, 0, 0};
        std::copy(address.begin(), address.end(), sys.begin() + static_cast<long>(n.ip));
        std::copy(std::begin(mask), std::end(mask), sys.begin() + static_cast<long>(n.mask));
        std::fill_n(sys.begin() + static_cast<long>(n.gateway), 4, 0);
        const int crc = ctrl_zol::CRC16(sys.data() + 4, static_cast<int>(sys.size()) - 4);
        sys[2] = static_cast<uint8_t>(crc >> 8);
        sys[3] = static_cast<uint8_t>(crc & 0xFF);
    }
}

} // namespace

Board::Board(BoardSetup setup, FrameObserver observer)
    : setup_(std::move(setup)), emulator_(EmulatorOptions{setup_.address}) {
    emulator_.SetAckStatus(setup_.ackStatus);
    const std::array<uint8_t, 4> address = AddressBytes(setup_.address);
    if (!setup_.modules.empty() && setup_.modules.front().files.count("Module.sys") &&
        (setup_.modules.front().style & 0x7F) != 18 && (setup_.modules.front().style & 0x7F) != 20)
        PutNetworkSettings(setup_.modules.front().files["Module.sys"], address);
    for (const BoardModule& m : setup_.modules) {
        ModuleSetup ms;
        ms.style = m.style;
        ms.address = address;
        ms.versionText = m.versionText;
        ms.status = setup_.ackStatus;
        ms.boardState = AnsweredBoardState(m);
        ms.subModules = m.subModules;
        ms.signalStatus = m.signalStatus;
        ms.stateBlock = m.stateBlock;
        for (int sid = 0; ms.subModules.empty() && m.outputs > 1 && sid < m.outputs; ++sid)
            ms.subModules.emplace_back(static_cast<uint8_t>(sid), m.style);
        model_.SetModule(m.id, ms);
        for (const ChipBytes& c : m.memory)
            model_.SetMemory(m.id, c.chip, c.page, c.address, c.bytes);
        store_.SetStyle(m.id, m.style);
        // A TEQ-8000 of several outputs keeps the files of each output apart, as the PC sends them.
        const int sets = (m.style & 0x7F) == 19 && m.outputs > 1 ? m.outputs : 0;
        if (sets > 0) store_.KeepFilesPerSubId(m.id);
        for (const auto& [name, bytes] : m.files)
            for (int sid = 0; sid < std::max(sets, 1); ++sid)
                store_.SetFile(m.id, sid, name, bytes);
        if (!m.pictureStore.empty()) store_.KeepPictureDirectory(m.id, m.pictureStore);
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

uint8_t AnsweredBoardState(const BoardModule& m) {
    if (m.style != 20 || m.boardState != 0) return m.boardState;
    return m.outputs == 4 ? 3 : m.outputs == 2 ? 1 : 0;
}

void GiveFactoryLatest(BoardSetup& setup) {
    for (BoardModule& m : setup.modules)
        if (m.style == 20 && !m.files.count("Latest")) m.files["Latest"] = FactoryLatestRUV8001();
}

} // namespace zolemu
