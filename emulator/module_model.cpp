/*
 * Plays the modules behind an Emulator: it answers the frames sent to them and greets new data
 * connections. The constructor registers Answer as the frame handler, which filters by group and
 * ID and then picks a reply builder in Impl by the first data byte. Writes and setters change the
 * maps in Impl, and later queries read them back. A separate greeter thread sends the
 * identification bytes. Handler, greeter and setters share that state under one mutex, and the
 * destructor stops the thread before the state goes away.
 */
#include "zolemu/module_model.h"
#include "zolemu/chip_writes.h"
#include "zolemu/status_answers.h"

#include "release_listener.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace zolemu {

namespace {

constexpr uint8_t kGroupExtended = 0x0F;
constexpr uint8_t kGroupQuery = 0x0B;
constexpr uint8_t kBroadcastId = 15;
// A new data connection is greeted once the connection count has stayed the same this long, so the
// reachability probe that comes just before the real connection is not greeted by mistake.
constexpr auto kGreetingSettle = std::chrono::milliseconds(50);
// Pause between two looks at the connection count. The wait is on the condition variable, so a
// shutdown cuts it short.
constexpr auto kGreetingPoll = std::chrono::milliseconds(2);

// The acknowledgement, four fixed bytes and the status. It is a reply of its own or the tail of a
// longer one.
std::vector<uint8_t> Ack(uint8_t status) {
    return {0x00, 0xFF, 0x5A, 0xA5, status};
}

Reply Bytes(std::vector<uint8_t> bytes) {
    Reply r;
    r.bytes = std::move(bytes);
    return r;
}

// Entries are 20 characters wide with the date at offset 9, month and day before the year. The
// digits are packed one per nibble, year first, so "12/30/2005" becomes 0x20051230 and dates
// compare as plain numbers. Text too short for the entry gives 0, which counts as older than any
// date.
uint32_t DateOfEntry(const std::string& text, int entry) {
    const size_t at = static_cast<size_t>(20 * entry + 9);
    if (text.size() < at + 10) return 0;
    const char* d = text.data() + at;
    const char order[8] = {d[6], d[7], d[8], d[9], d[0], d[1], d[3], d[4]};
    uint32_t word = 0;
    for (char c : order)
        word = (word << 4) | (static_cast<uint32_t>(c - '0') & 0x0F);
    return word;
}

// Reply length of the version query, as the library announces it for the board's style.
size_t VersionReplyLength(uint8_t style, bool ownBoard) {
    const uint8_t s = style & 0x7F;
    if (s == 13) return 45;
    if (s == 14) return 40;
    if (s == 15 || s == 16) return 85;
    if (s == 18) return 25;
    // The high bit matters only from here on, because s has it masked off. Style 0x8D still gets
    // the 45 of style 13, but 0x88 gets 25 where plain 8 gets 24. This test must therefore stay
    // ahead of the one for 8, 9 and 11.
    if (style == 17 || style == 20 || ownBoard || (style & 0x80)) return 25;
    if (s == 8 || s == 9 || s == 11) return 24;
    return 25;
}

} // namespace

// Apart from Greet, which locks for itself, the methods here expect the caller to hold mu. The
// mutex is not recursive, so none of them may lock it again.
struct ModuleModel::Impl {
    explicit Impl(Emulator& e) : emulator(e) {}

    Emulator& emulator;
    std::mutex mu;
    std::condition_variable cv;
    bool stopping = false;
    std::map<int, ModuleSetup> modules;
    // Board state queries seen so far by ID; SetModule starts the count again.
    std::map<int, int> boardStateQueries;
    std::vector<uint8_t> identification;
    // Sparse memory: (ID, nIC, page) leads to the written bytes by address.
    std::map<std::tuple<int, uint8_t, uint8_t>, std::map<uint32_t, uint8_t>> memory;
    std::map<int, std::vector<uint8_t>> recordLists;
    // Keyed by (ID, nIC, address) without the page, so a refusal holds on every page.
    std::set<std::tuple<int, uint8_t, uint32_t>> refusedReads;
    std::map<std::pair<int, uint8_t>, uint32_t> hdHigh; // the 2310 high address byte by (ID, process)
    int writeAckDelayMs = 100;
    // How many chip program commands are acknowledged before the connection is closed; negative
    // means no limit.
    int chipProgramAnswered = -1;
    int chipProgramDelayMs = 0;
    std::vector<uint8_t> chipProgramBytes;
    std::function<void(uint8_t)> onChipProgram;
    std::vector<Packet8028> packets8028;
    // Positions in packets8028, counted from 0, whose block is to be refused. Each entry is used
    // up when it strikes.
    std::set<size_t> refusedPackets8028;
    std::optional<Packet8028> pending8028; // the head taken, its block still to come
    int refuseEEPROM = 0;
    ReleaseListener release;
    std::thread greeter;

    ModuleSetup Module(int id) {
        auto it = modules.find(id);
        return it == modules.end() ? ModuleSetup{} : it->second;
    }

    // The setup of module `id`. A module never set up that a board lists among its sub-modules answers
    // as the board does, with the style the board lists for it.
    ModuleSetup& Setup(int id) {
        // A module's own setup wins over any listing. The copy made below is stored under its ID,
        // so from then on it is found here, and later changes to the board no longer reach it.
        if (auto it = modules.find(id); it != modules.end()) return it->second;
        for (const auto& [boardId, board] : modules)
            for (const auto& [subId, style] : board.subModules) {
                if (subId != id) continue;
                ModuleSetup listed = board;
                listed.style = style;
                listed.subModules.clear();
                return modules[id] = listed;
            }
        // Neither set up nor listed: a default setup is stored and returned.
        return modules[id];
    }

    std::vector<uint8_t> Read(int id, uint8_t nIC, uint8_t page, uint32_t address, size_t length) {
        std::vector<uint8_t> out(length, 0);
        // Looked up with find, so reading never creates an entry; bytes never written read as 0.
        auto it = memory.find({id, nIC, page});
        if (it == memory.end()) return out;
        for (size_t i = 0; i < length; ++i) {
            auto b = it->second.find(address + static_cast<uint32_t>(i));
            if (b != it->second.end()) out[i] = b->second;
        }
        return out;
    }

    void Write(int id, uint8_t nIC, uint8_t page, uint32_t address, const uint8_t* bytes, size_t count) {
        auto& cells = memory[{id, nIC, page}];
        for (size_t i = 0; i < count; ++i)
            cells[address + static_cast<uint32_t>(i)] = bytes[i];
    }

    // A chip-specific write into the chip's register map: the FPGA's (address, value) pairs, the 2310's
    // high address byte kept for the write that follows it.
    void ChipCommandInto(const ChipWrite& w) {
        if (w.command == "FPGA_WriteData") {
            // Pairs go to page 0 of the chip: 10 AA 11 BB (hex) stores AA at 10 and BB at 11. A
            // last byte without a partner is left out.
            for (size_t k = 0; k + 1 < w.bytes.size(); k += 2)
                Write(w.id, w.chip, 0, w.bytes[k], &w.bytes[k + 1], 1);
            return;
        }
        uint32_t address = w.address;
        if (w.command == "RUV_HD_Adjustment") {
            auto& high = hdHigh[{w.id, w.process}];
            // A single byte written to 0xFF is held as the high byte and is not stored itself.
            // After 0x12 there, a write to 0x34 lands at 0x1234. The high byte is then cleared, so
            // it serves one write only.
            if (address == 0xFF && w.bytes.size() == 1) {
                high = uint32_t(w.bytes[0]) << 8;
                return;
            }
            address |= high;
            high = 0;
        }
        // The process number takes the place of the page here, so Memory finds the byte under page
        // = process. Only the first byte is stored.
        if (!w.bytes.empty()) Write(w.id, w.chip, w.process, address, w.bytes.data(), 1);
    }

    // Greets every data connection accepted after `seen` ones, once the accepts have settled. A connection
    // that is already closed again by then (a reachability probe) is not greeted.
    void Greet(int seen) {
        std::unique_lock lk(mu);
        while (!stopping) {
            // mu is released around every call into the emulator, so Answer and the setters can
            // run meanwhile.
            lk.unlock();
            int now = emulator.DataConnectionCount();
            lk.lock();
            if (now == seen) {
                cv.wait_for(lk, kGreetingPoll, [&] { return stopping; });
                continue;
            }
            for (;;) {
                // Each change of the count starts the 50 ms again. A probe and the real connection
                // in quick succession, 0 to 1 to 2, thus end in one greeting.
                if (cv.wait_for(lk, kGreetingSettle, [&] { return stopping; })) return;
                lk.unlock();
                const int again = emulator.DataConnectionCount();
                lk.lock();
                if (again == now) break;
                now = again;
            }
            // Copied under the lock, because the sending happens without it and SetIdentification
            // may replace the bytes at any time.
            auto bytes = identification;
            lk.unlock();
            // Greet only a connection still open, with no accept in between (it would take the greeting).
            const bool open = emulator.WaitDataConnection(0);
            if (emulator.DataConnectionCount() != now) {
                lk.lock();
                // seen keeps its old value, so the next round finds the count changed and settles
                // afresh.
                continue;
            }
            if (!bytes.empty() && open) emulator.SendRaw(bytes, kChannelData);
            lk.lock();
            // Moves on even when nothing was sent, so a closed probe or an empty identification is
            // not tried again.
            seen = now;
        }
    }

    Reply Version(const ReceivedFrame& f, const ModuleSetup& m) {
        const bool ownBoard = f.data.size() >= 2 && f.data[1] == 0xFF;
        const size_t length = VersionReplyLength(m.style, ownBoard);
        const uint8_t s = m.style & 0x7F;
        // The usual reply is text plus the five bytes of the acknowledgement: 25 is 20 + 5, and 45
        // is 40 + 5. Style 14 sends 40 bytes of text and no acknowledgement. The 24-byte form has
        // 20 of text and an acknowledgement without its status byte.
        size_t textLength = length - 5;
        if (s == 14)
            textLength = length;
        else if (length == 24)
            textLength = 20;
        std::vector<uint8_t> out(textLength, ' ');
        std::copy_n(m.versionText.begin(), std::min(textLength, m.versionText.size()), out.begin());
        auto ack = Ack(m.status);
        if (length == 24) ack.pop_back();
        if (s != 14) out.insert(out.end(), ack.begin(), ack.end());
        return Bytes(out);
    }

    Reply SubModules(const ModuleSetup& m) {
        // The leading byte counts bytes, not modules: three sub-modules give 6, then six bytes of
        // ID and style pairs.
        std::vector<uint8_t> out{static_cast<uint8_t>(2 * m.subModules.size())};
        for (auto [id, style] : m.subModules) {
            out.push_back(id);
            out.push_back(style);
        }
        auto ack = Ack(m.status);
        out.insert(out.end(), ack.begin(), ack.end());
        return Bytes(out);
    }

    Reply BoardState(const ReceivedFrame& f, ModuleSetup& m) {
        // Counted even when the module stays silent. The value is the number of earlier queries,
        // so with probesBeforeState 2 the first two get earlyBoardState and the third gets
        // boardState.
        const int query = boardStateQueries[f.id]++;
        if (m.silentBoardState) return Reply{};
        const uint8_t state = query < m.probesBeforeState ? m.earlyBoardState : m.boardState;
        const uint8_t s = m.style & 0x7F;
        const bool classTwo = m.versionText.size() > 1 && m.versionText[1] == '5';
        const bool longForm = classTwo || s == 15 || (m.style >= 17 && m.style <= 20);
        // Seven bytes end with the state; the long form adds six zero bytes, and n announces just
        // those extra bytes.
        const size_t r = longForm ? 13 : 7;
        const auto n = static_cast<uint8_t>(r - 7);
        std::vector<uint8_t> out{
            0x55, 0xAA, f.address, static_cast<uint8_t>(0xFF - f.address), n, static_cast<uint8_t>(0xFF - n),
            state};
        out.resize(r, 0);
        // Spoils only the first byte; length and state stay as they were.
        if (m.garbledBoardState) out[0] = 0xAA;
        return Bytes(out);
    }

    Reply Parameter(const ReceivedFrame& f, const ModuleSetup& m) {
        const auto& d = f.data;
        // Everything below reads up to d[6], so a shorter frame is turned down with status 0.
        if (d.size() < 7) return Bytes(Ack(0));
        const int id = f.id;
        const uint8_t nIC = d[2];
        const uint8_t page = d[3];
        const uint32_t address = static_cast<uint32_t>(d[4] | (d[5] << 8));
        // This packet head has to be caught before the general write, since its fields sit
        // differently: the chip is in d[3], the type in d[4] and d[5], and the block length in
        // d[6] and d[7], low byte first.
        if (d[1] == 'W' && d.size() == 8 && d[2] == 0x0D) {
            Packet8028 p;
            p.id = id;
            p.chip = d[3];
            p.type = static_cast<uint16_t>(d[4] | (d[5] << 8));
            const size_t length = static_cast<size_t>(d[6] | (d[7] << 8));
            // Without a block the packet is complete at once. Otherwise it waits in pending8028,
            // and the acknowledgement comes from Block8028 when the announced bytes are in.
            if (length == 0) {
                packets8028.push_back(p);
                return Bytes(Ack(m.status));
            }
            pending8028 = p;
            Reply r;
            r.rawFollows = length;
            return r;
        }
        if (d[1] == 'W') {
            // The old form carries a one-byte count in d[6] and the data behind it. Eight or nine
            // bytes could be either form, so the firmware date decides: 8 bytes with d[6] = 1 is
            // an old write up to 2005-12-30 and a new one after that. Other sizes are taken as
            // old.
            const bool oldForm = (d.size() == 7u + d[6] && DateOfEntry(m.versionText, 0) <= 0x20051230) ||
                                 (d.size() != 8 && d.size() != 9);
            if (oldForm) {
                Write(id, nIC, page, address, d.data() + 7, d.size() - 7);
                return Bytes(Ack(m.status));
            }
            // The new form stores nothing from this frame; it is acknowledged after the set delay.
            Reply r = Bytes(Ack(m.status));
            r.delayMs = writeAckDelayMs;
            return r;
        }
        const bool oldRead = d.size() == 7;
        const size_t n = oldRead ? d[6] : static_cast<size_t>(d[6] | (d[7] << 8));
        const size_t head = oldRead ? 13 : (d.size() >= 9 ? 16 : 15);
        std::vector<uint8_t> data;
        size_t count = n;
        // A new-form read of 0xFB returns the whole record list whatever length was asked for, so
        // count becomes the real size.
        if (nIC == 0xFB && !oldRead) {
            data = recordLists[id];
            count = data.size();
        } else {
            data = Read(id, nIC, page, address, n);
        }
        std::vector<uint8_t> out(f.raw.begin(),
                                 f.raw.begin() + static_cast<std::ptrdiff_t>(std::min(head, f.raw.size())));
        out.resize(head, 0);
        out[12] = static_cast<uint8_t>(count & 0xFF);
        out[13] = static_cast<uint8_t>((count >> 8) & 0xFF);
        out.insert(out.end(), data.begin(), data.end());
        if (oldRead) out.push_back(0);
        // A refused read still carries its data; only the status turns to 0xFF.
        auto ack = Ack(refusedReads.count({id, nIC, address}) ? uint8_t(0xFF) : m.status);
        out.insert(out.end(), ack.begin(), ack.end());
        return Bytes(out);
    }

    // The block behind an 8028 packet head, acknowledged once it is all in.
    Reply Block8028(const ReceivedFrame& f) {
        // Needs a pending head, which Answer checks. The head is cleared right away, so a further
        // raw block is not taken for the same packet.
        Packet8028 p = *pending8028;
        pending8028.reset();
        p.block = f.data;
        const size_t index = packets8028.size();
        // The index is the place this packet is about to take. Erasing it reports whether a
        // refusal was set and uses it up in one step. The refused packet is still recorded, marked
        // as such.
        p.refused = refusedPackets8028.erase(index) > 0;
        packets8028.push_back(p);
        return Bytes(Ack(p.refused ? uint8_t(0) : Setup(p.id).status));
    }

    Reply ChipProgram(const ReceivedFrame& f, const ModuleSetup& m) {
        // Recorded before the limit is tested: with a limit of 2, the first two commands are
        // acknowledged and the third closes the connection without an acknowledgement, yet all
        // three bytes are kept.
        chipProgramBytes.push_back(f.data[2]);
        // Runs with mu held, so the action must not call a ModuleModel method that locks it.
        if (onChipProgram) onChipProgram(f.data[2]);
        if (chipProgramAnswered >= 0 && chipProgramBytes.size() > static_cast<size_t>(chipProgramAnswered)) {
            Reply r;
            r.closeAfter = true;
            return r;
        }
        Reply r = Bytes(Ack(m.status));
        r.delayMs = chipProgramDelayMs;
        return r;
    }

    Reply Address(const ReceivedFrame& f, ModuleSetup& m) {
        const auto& d = f.data;
        // With d[1] = 1 the address and mask are read back. Any other frame of ten bytes or more
        // sets them from d[2] to d[5] and d[6] to d[9], and m refers to the stored setup, so the
        // change lasts. Shorter frames are acknowledged and change nothing.
        if (d.size() >= 10 && d[1] == 1) {
            std::vector<uint8_t> out(m.address.begin(), m.address.end());
            out.insert(out.end(), m.mask.begin(), m.mask.end());
            auto ack = Ack(m.status);
            out.insert(out.end(), ack.begin(), ack.end());
            return Bytes(out);
        }
        if (d.size() >= 10) {
            std::copy_n(d.begin() + 2, 4, m.address.begin());
            std::copy_n(d.begin() + 6, 4, m.mask.begin());
        }
        return Bytes(Ack(m.status));
    }

    // The signal query 1F 1F 1F 1F: a group-B frame of the five status bytes and their sum; families 13
    // and up pad it to the length their kind answers (board class 2, families 15, 17, 19, type 20: 16 or
    // 17 bytes).
    // The module's kind for the lengths of the status answers: its style, and the board class that its
    // firmware generation gives.
    static StatusModule Kind(const ModuleSetup& m) {
        StatusModule kind;
        kind.style = m.style;
        // The second character of the version text gives the class: '4' is 1, '5' is 2, '6' is 3,
        // and others count as 1. Text too short to have one is treated as '5'.
        const char generation = m.versionText.size() > 1 ? m.versionText[1] : '5';
        kind.boardClass = generation >= '4' && generation <= '6' ? uint8_t(generation - '3') : 1;
        return kind;
    }

    std::optional<Reply> Signal(const ReceivedFrame& f, const ModuleSetup& m) {
        const bool query = f.data.size() >= 4 && std::all_of(f.data.begin(), f.data.begin() + 4,
                                                             [](uint8_t b) { return b == 0x1F; });
        if (!query || m.signalStatus.empty()) return std::nullopt;
        const StatusModule kind = Kind(m);
        const bool newer = (m.style & 0x7F) >= 13; // the Tessel and PLOX boards answer the short form
        // 12 is the short form: six bytes of head, five of status and their sum. It is also the
        // least a newer module answers.
        const int total = newer ? std::max(12, StatusAnswers::SignalLength(kind)) : 12;
        // ID in the high nibble, group in the low one: ID 3 gives 0x3B, followed by its complement
        // 0xC4.
        const auto a = static_cast<uint8_t>(((f.id & 0x0F) << 4) | kGroupQuery);
        // The short form announces the five status bytes without the sum, the longer ones all that
        // follows the head: 16 gives 10.
        const auto n = static_cast<uint8_t>(total == 12 ? 5 : total - 6);
        std::vector<uint8_t> out{
            0x55, 0xAA, a, static_cast<uint8_t>(0xFF - a), n, static_cast<uint8_t>(0xFF - n)};
        uint8_t sum = 0;
        for (size_t i = 0; i < 5; ++i) {
            const uint8_t b = i < m.signalStatus.size() ? m.signalStatus[i] : 0;
            out.push_back(b);
            sum = static_cast<uint8_t>(sum + b);
        }
        // The sum, modulo 256, comes directly after the five bytes; the padding goes behind it.
        out.push_back(sum);
        out.resize(static_cast<size_t>(total), 0);
        return Bytes(out);
    }

    // The state query: a group-B frame of the state block, cut or zero-filled to the length the kind
    // answers.
    std::optional<Reply> State(const ReceivedFrame& f, const ModuleSetup& m) {
        if (f.data.size() != 1 || m.stateBlock.empty()) return std::nullopt;
        // The length counts the whole answer, so the six bytes of the head come off.
        const int n = StatusAnswers::StateLength(Kind(m)) - 6;
        std::vector<uint8_t> out = StatusAnswers::QueryHead(f.id, static_cast<uint8_t>(n));
        for (int i = 0; i < n; ++i)
            out.push_back(i < static_cast<int>(m.stateBlock.size()) ? m.stateBlock[static_cast<size_t>(i)]
                                                                    : 0);
        return Bytes(out);
    }

    Reply VideoAudio(const ModuleSetup& m) {
        std::vector<uint8_t> out(25, 0);
        // The state starts at 6 and the acknowledgement at 20, so 14 bytes fit between them; it is
        // written last and would cover anything longer.
        std::copy(m.videoAudioState.begin(), m.videoAudioState.end(), out.begin() + 6);
        const auto ack = Ack(m.status);
        std::copy(ack.begin(), ack.end(), out.begin() + 20);
        return Bytes(out);
    }
};

ModuleModel::ModuleModel(Emulator& emulator) : impl_(std::make_unique<Impl>(emulator)) {
    emulator.SetHandler([this](const ReceivedFrame& f) { return Answer(f); });
    // Read before the thread starts, so a connection accepted while it is starting still counts as
    // new. Connections already there are not greeted.
    const int seen = emulator.DataConnectionCount();
    impl_->greeter = std::thread([this, seen] { impl_->Greet(seen); });
}

ModuleModel::~ModuleModel() {
    // The handler holds this object's address, so it is taken off before anything is torn down.
    impl_->emulator.SetHandler(nullptr);
    {
        std::lock_guard lk(impl_->mu);
        // Set under mu, so the greeter cannot miss it between testing the flag and going to sleep.
        // The join must follow, as the thread uses Impl until it returns.
        impl_->stopping = true;
    }
    impl_->cv.notify_all();
    impl_->greeter.join();
    impl_->release.Stop();
}

void ModuleModel::SetModule(int id, const ModuleSetup& setup) {
    std::lock_guard lk(impl_->mu);
    impl_->modules[id] = setup;
    // Makes probesBeforeState apply afresh to the new setup.
    impl_->boardStateQueries[id] = 0;
}

int ModuleModel::BoardStateQueries(int id) {
    std::lock_guard lk(impl_->mu);
    return impl_->boardStateQueries[id];
}

void ModuleModel::SetBoard(uint8_t id, uint8_t style) {
    SetIdentification({id, style, 0, 0, 0, 0, 0});
}

// The greeter copies the bytes when it greets, so a change affects later greetings only. An empty
// list turns greeting off.
void ModuleModel::SetIdentification(std::vector<uint8_t> bytes) {
    std::lock_guard lk(impl_->mu);
    impl_->identification = std::move(bytes);
}

void ModuleModel::SetMemory(int id, uint8_t nIC, uint8_t page, uint32_t address,
                            const std::vector<uint8_t>& bytes) {
    std::lock_guard lk(impl_->mu);
    impl_->Write(id, nIC, page, address, bytes.data(), bytes.size());
}

// Sets the number instead of adding to it. The 0x82 and 0x75 commands draw on the same counter,
// across all modules.
void ModuleModel::RefuseEEPROMCommands(int times) {
    std::lock_guard lk(impl_->mu);
    impl_->refuseEEPROM = times;
}

void ModuleModel::RefuseRead(int id, uint8_t nIC, uint32_t address) {
    std::lock_guard lk(impl_->mu);
    impl_->refusedReads.insert({id, nIC, address});
}

void ModuleModel::AcceptRead(int id, uint8_t nIC, uint32_t address) {
    std::lock_guard lk(impl_->mu);
    impl_->refusedReads.erase({id, nIC, address});
}

std::vector<uint8_t> ModuleModel::Memory(int id, uint8_t nIC, uint8_t page, uint32_t address, size_t length) {
    std::lock_guard lk(impl_->mu);
    return impl_->Read(id, nIC, page, address, length);
}

void ModuleModel::SetRecordList(int id, std::vector<uint8_t> records) {
    std::lock_guard lk(impl_->mu);
    impl_->recordLists[id] = std::move(records);
}

void ModuleModel::SetWriteAckDelay(int ms) {
    std::lock_guard lk(impl_->mu);
    impl_->writeAckDelayMs = ms;
}

// The limit is compared with all chip program bytes recorded so far, and this call does not clear
// them: a limit of 2 set after three commands closes on the next one.
void ModuleModel::SetChipProgramAnswer(int answered, int delayMs) {
    std::lock_guard lk(impl_->mu);
    impl_->chipProgramAnswered = answered;
    impl_->chipProgramDelayMs = delayMs;
}

std::vector<uint8_t> ModuleModel::ChipProgramBytes() {
    std::lock_guard lk(impl_->mu);
    return impl_->chipProgramBytes;
}

void ModuleModel::OnChipProgram(std::function<void(uint8_t chip)> action) {
    std::lock_guard lk(impl_->mu);
    impl_->onChipProgram = std::move(action);
}

std::vector<ModuleModel::Packet8028> ModuleModel::Packets8028() {
    std::lock_guard lk(impl_->mu);
    return impl_->packets8028;
}

// A head without a block takes an index too, so count those packets as well.
void ModuleModel::RefusePacket8028(size_t index) {
    std::lock_guard lk(impl_->mu);
    impl_->refusedPackets8028.insert(index);
}

bool ModuleModel::ListenForRelease() {
    return impl_->release.Start(impl_->emulator.Address(), kReleasePort);
}

std::vector<std::vector<uint8_t>> ModuleModel::ReleaseDatagrams() {
    return impl_->release.Datagrams();
}

// Waits without holding mu, so frames go on being answered meanwhile.
bool ModuleModel::WaitReleaseDatagrams(size_t n, int timeoutMs) {
    return impl_->release.Wait(n, timeoutMs);
}

std::optional<Reply> ModuleModel::Answer(const ReceivedFrame& f) {
    // Raw blocks are handled ahead of the validity and group tests; without a pending head they
    // get an empty reply.
    if (f.rawData) {
        std::lock_guard lk(impl_->mu);
        return impl_->pending8028 ? impl_->Block8028(f) : Reply{};
    }
    if (!f.valid || f.data.empty()) return std::nullopt;
    if (f.group == kGroupQuery && f.id != kBroadcastId) {
        std::lock_guard lk(impl_->mu);
        // Uses find and not Setup, so a signal query does not create a module.
        const auto it = impl_->modules.find(f.id);
        return it == impl_->modules.end() ? std::nullopt : impl_->Signal(f, it->second);
    }
    if (f.id != kBroadcastId)
        if (const auto w = ChipCommand(f)) {
            // Chip writes are stored whatever their group, ahead of the filter below; those in the
            // extended group go on to be answered as well. This lock ends with its block, before
            // mu is taken again further down.
            std::lock_guard lk(impl_->mu);
            impl_->ChipCommandInto(*w);
        }
    if (f.group != kGroupExtended) return std::nullopt;
    if (f.id == kBroadcastId) return Reply{}; // frames to every module are not answered
    std::lock_guard lk(impl_->mu);
    // The reference stays good because mu is held until the reply is built.
    ModuleSetup& m = impl_->Setup(f.id);
    switch (f.data[0]) {
    case 0xFF:
        return impl_->Version(f, m);
    case 0x15:
        return impl_->SubModules(m);
    case 0x6D:
        return impl_->BoardState(f, m);
    case 0x83:
        return impl_->Parameter(f, m);
    case 0x1C:
        return impl_->Address(f, m);
    case 0x84:
        return impl_->VideoAudio(m);
    case 0x69:
        return impl_->State(f, m);
    case 0x82:
        // ChipProgram reads the third data byte, hence the size test.
        if (f.data.size() >= 3 && f.data[1] == 10) return impl_->ChipProgram(f, m);
        if (f.data.size() == 4 && f.data[1] == 3 && impl_->refuseEEPROM > 0) {
            --impl_->refuseEEPROM;
            return Bytes(Ack(0));
        }
        return Bytes(Ack(m.status));
    case 0x75: // the EEPROM clear of one port
        if (impl_->refuseEEPROM > 0) {
            --impl_->refuseEEPROM;
            return Bytes(Ack(0));
        }
        return Bytes(Ack(m.status));
    // These commands are only acknowledged; nothing from them is stored.
    case 0x17:
    case 0x6B: // the older tally
    case 0x7C: // the tally table
    case 0x7B: // the 8000-line meters
    case 0x7D: // the alarm settings
    case 0x85: // the phase marks, Video Black
        return Bytes(Ack(m.status));
    default:
        return std::nullopt;
    }
}

} // namespace zolemu
