/*
 * Sets up a link object against an emulated board and records what the library hands to its host.
 * Board::SetUp installs the hooks, starts the emulator and creates the module model and the link;
 * a test then describes the module with SetBoard and calls Connect, which LinkedBoard does in its
 * own SetUp. Messages and boxes go through the hooks into one process-wide log guarded by g_mu,
 * and tests read copies of it. Trace lines take a separate path through a listener owned by
 * TraceViewer, which prints them when the test has failed.
 */
#include "board_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>

#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/outside_window.h"
#include "ctrl_zol/trace.h"

namespace netconn_test {

namespace {

std::mutex g_mu;
HostLog g_log;

void OnPost(HWND, UINT msg, WPARAM wParam, LPARAM) {
    std::lock_guard lk(g_mu);
    g_log.posts.emplace_back(msg, wParam);
}

void OnBox(const std::string& caption, const std::string& text, UINT) {
    std::lock_guard lk(g_mu);
    g_log.boxes.push_back(caption + ": " + text);
}

} // namespace

void InstallHostHooks() {
    {
        // The lock covers only the reset and is released before the library is called. Tests call
        // this again midway to drop what earlier steps recorded.
        std::lock_guard lk(g_mu);
        g_log = {};
    }
    ctrl_zol::HostHooks hooks;
    hooks.postMessage = OnPost;
    hooks.messageBox = OnBox;
    ctrl_zol::SetHostHooks(hooks);
}

HostLog Recorded() {
    std::lock_guard lk(g_mu);
    return g_log;
}

std::vector<WPARAM> LinkEvents() {
    std::vector<WPARAM> events;
    // The loop's range refers to a member of the returned temporary, which keeps the whole copy
    // alive until the loop ends.
    for (auto [msg, wParam] : Recorded().posts)
        if (msg == ctrl_zol::kMsgLinkEvent) events.push_back(wParam);
    return events;
}

std::string Entry(const std::string& head, const std::string& mdy) {
    std::string e = head.substr(0, 9);
    e.resize(9, ' ');
    return e + mdy + " ";
}

// The viewer socket lives in a folder of this process only, so parallel test processes never share it.
// Set once, before any thread of the process reads it.
void UsePrivateRuntimeFolder() {
    // mkdtemp writes the final name into this array, so it must be writable, and static because
    // the exit handler still uses it.
    static char folder[] = "/tmp/netconn-test-XXXXXX";
    static const bool done = [] {
        if (mkdtemp(folder) == nullptr) return false;
        setenv("XDG_RUNTIME_DIR", folder, 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return true;
    }();
    (void)done;
}

struct TraceViewer::Impl {
    std::mutex mu;
    std::vector<std::string> lines;
    std::unique_ptr<ctrl_zol::OutsideWindowListener> listener;
};

TraceViewer::TraceViewer() : impl_(std::make_unique<Impl>()) {
    UsePrivateRuntimeFolder();
    impl_->listener = std::make_unique<ctrl_zol::OutsideWindowListener>(
        ctrl_zol::kTraceViewerTitle, [this](uint32_t, const std::vector<uint8_t>& block) -> int32_t {
            if (block.size() < 4) return 0;
            int32_t length = 0;
            std::memcpy(&length, block.data(), 4);
            // The block is a 4-byte length followed by the text. The length is cut to what
            // arrived: a 10-byte block that claims 50 yields 6 characters, and a negative length
            // yields an empty line.
            length = std::clamp<int32_t>(length, 0, static_cast<int32_t>(block.size() - 4));
            std::lock_guard lk(impl_->mu);
            impl_->lines.emplace_back(reinterpret_cast<const char*>(block.data() + 4),
                                      static_cast<size_t>(length));
            return 1;
        });
}

TraceViewer::~TraceViewer() {
    // The listener goes first because its callback captures this and appends to the lines printed
    // below.
    impl_->listener.reset();
    if (::testing::Test::HasFailure()) {
        std::lock_guard lk(impl_->mu);
        std::cerr << "---- trace (" << impl_->lines.size() << " lines)\n";
        for (const auto& line : impl_->lines)
            std::cerr << line << "\n";
    }
}

std::vector<std::string> TraceViewer::Lines() {
    std::lock_guard lk(impl_->mu);
    return impl_->lines;
}

bool TraceViewer::Saw(const std::string& line) {
    const auto lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

HWND OptionWindow() {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x4001));
}

void Board::SetUp() {
    InstallHostHooks();
    ASSERT_TRUE(emu.Start());
    model = std::make_unique<zolemu::ModuleModel>(emu);
    net = std::make_unique<CZOL_Net>();
    net->SetOption_m_hWnd(OptionWindow());
}

void Board::TearDown() {
    // The link closes while the emulator still runs, the model goes before the emulator it was
    // built on, and the hooks stay until last so that calls made during closing are still
    // recorded.
    net.reset();
    model.reset();
    emu.Stop();
    ctrl_zol::SetHostHooks({});
}

void Board::SetBoard(uint8_t id, uint8_t style, const std::string& versionText, uint8_t boardState) {
    zolemu::ModuleSetup m;
    m.style = style;
    m.versionText = versionText;
    m.boardState = boardState;
    model->SetModule(id, m);
    model->SetBoard(id, style);
}

int Board::Connect() {
    return net->NetConnect(0, emu.Address().c_str(), out);
}

std::vector<zolemu::ReceivedFrame> Board::FramesWith(uint8_t sub) {
    std::vector<zolemu::ReceivedFrame> found;
    for (auto& f : emu.Frames())
        if (f.valid && f.group == 0x0F && !f.data.empty() && f.data[0] == sub) found.push_back(f);
    return found;
}

void LinkedBoard::SetUp() {
    Board::SetUp();
    SetBoard(kId, 1, "");
    ASSERT_EQ(Connect(), 1);
    emu.ClearRecords();
}

void LinkedBoard::Module(uint8_t style, uint8_t boardState, uint32_t bios, int audioBit6) {
    // Changes only the library's view; the emulated module keeps its setup until Emulated is
    // called, which in turn leaves these arrays alone.
    net->m_Style[kId] = style;
    net->m_BoardState[kId] = boardState;
    net->m_BIOSver[kId] = bios;
    net->m_AudioBit6[kId] = audioBit6;
}

void LinkedBoard::Emulated(uint8_t style, const std::string& versionText, uint8_t status) {
    zolemu::ModuleSetup m;
    m.style = style;
    m.versionText = versionText;
    m.status = status;
    model->SetModule(kId, m);
}

} // namespace netconn_test
