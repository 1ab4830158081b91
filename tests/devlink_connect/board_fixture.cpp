#include "board_fixture.h"

#include <mutex>

#include "ctrl_zol/host_hooks.h"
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
    for (auto [msg, wParam] : Recorded().posts)
        if (msg == ctrl_zol::kMsgLinkEvent) events.push_back(wParam);
    return events;
}

std::string Entry(const std::string& head, const std::string& mdy) {
    std::string e = head.substr(0, 9);
    e.resize(9, ' ');
    return e + mdy + " ";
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
    emu.ClearFrames();
}

void LinkedBoard::Module(uint8_t style, uint8_t boardState, uint32_t bios, int audioBit6) {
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
