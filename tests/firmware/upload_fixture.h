// The Update BIOS dialog in front of an emulated module reached three ways: attached to the current
// link, at a typed address (standalone, scratch link 1) or on a COM port's pseudo-terminal, where a
// serial chain answers the detection and the flash store takes the file.
#pragma once

#include <arpa/inet.h>

#include <algorithm>
#include <array>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/emulator_link.h"
#include "common/serial_line.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/port/serial_port.h"
#include "platform/console_hooks.h"
#include "startup/progress_window.h"
#include "update_bios_fixture.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"
#include "zolemu/serial_module.h"

namespace firmware_test {

using Bytes = std::vector<uint8_t>;

enum class Road { Attached, Network, Serial };

inline const char* RoadName(Road r) {
    return r == Road::Attached ? "Attached" : r == Road::Network ? "Network" : "Serial";
}

// The dialog with what its progress window showed at each progress message of the library, and one
// screenshot of that window at the first.
class ProbeDialog : public D_UpdataBIOS {
  public:
    ProbeDialog(int standalone, std::string shot)
        : D_UpdataBIOS(nullptr, standalone), m_shot(std::move(shot)) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kProgressMessage && m_pProgress && m_pProgress->m_Status) {
            const std::string lines = m_pProgress->m_Status->GetWindowText() + " | " +
                                      (m_pProgress->m_Second ? m_pProgress->m_Second->GetWindowText() : "");
            if (m_lines.empty() || m_lines.back() != lines) m_lines.push_back(lines);
            if (!m_shot.empty()) {
                guikit::SaveScreenshot(m_pProgress, m_shot);
                m_shot.clear();
            }
        }
        return D_UpdataBIOS::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> m_lines;

  private:
    std::string m_shot;
};

class HostHooksInstalled {
  public:
    HostHooksInstalled() : m_saved(ctrl_zol::GetHostHooks()) { ctrl_zol::SetHostHooks(ConsoleHostHooks()); }
    ~HostHooksInstalled() { ctrl_zol::SetHostHooks(m_saved); }
    HostHooksInstalled(const HostHooksInstalled&) = delete;
    HostHooksInstalled& operator=(const HostHooksInstalled&) = delete;

  private:
    ctrl_zol::HostHooks m_saved;
};

class UploadTest : public UpdateBIOSTest {
  protected:
    static constexpr int kId = 2;
    static constexpr int kCom = 3;
    // The job let go of the serial line: it opens again, exclusively.
    static bool PortFree() {
        ctrl_zol::port::SerialPort port;
        return port.OpenCom(kCom);
    }
    static constexpr const char* kVersion = "N5.00.01 01/15/2012 "; // 0x20120115

    // What a connect or a detection leaves in the scratch link object, put back for the suites after.
    struct LinkState {
        int connectToPcID, toPCStyle, comPort;
        BYTE updateMode, tslMode;
        std::array<BYTE, 16> style, ipBoard;
        std::array<BYTE, 15> boardState;
        std::array<uint32_t, 15> bios;
    };
    static LinkState Save(const CZOL_Net& n) {
        LinkState s{
            n.m_ConnectToPcID, n.m_ToPCStyle, n.m_ComPort, n.m_UpdateMode, n.m_TSLMode, {}, {}, {}, {}};
        std::copy(std::begin(n.m_Style), std::end(n.m_Style), s.style.begin());
        std::copy(std::begin(n.m_IsIPBoard), std::end(n.m_IsIPBoard), s.ipBoard.begin());
        std::copy(std::begin(n.m_BoardState), std::end(n.m_BoardState), s.boardState.begin());
        std::copy(std::begin(n.m_BIOSver), std::end(n.m_BIOSver), s.bios.begin());
        return s;
    }
    static void Restore(CZOL_Net& n, const LinkState& s) {
        n.m_ConnectToPcID = s.connectToPcID;
        n.m_ToPCStyle = s.toPCStyle;
        n.m_ComPort = s.comPort;
        n.m_UpdateMode = s.updateMode;
        n.m_TSLMode = s.tslMode;
        std::copy(s.style.begin(), s.style.end(), n.m_Style);
        std::copy(s.ipBoard.begin(), s.ipBoard.end(), n.m_IsIPBoard);
        std::copy(s.boardState.begin(), s.boardState.end(), n.m_BoardState);
        std::copy(s.bios.begin(), s.bios.end(), n.m_BIOSver);
    }

    void SetUp() override {
        UpdateBIOSTest::SetUp();
        saved = Save(G_ZOLNet[1]);
        ASSERT_TRUE(emu.Start());
        Board(17, 0);
        G_UpdateSucceeded = 0;
    }
    void TearDown() override {
        const ctrl_zol::port::SkipSleepsOnThisThread quick;
        CZOL_Net& net = G_ZOLNet[1];
        if (net.IsOnline()) net.CloseNet();
        if (net.m_hComm.IsOpen()) net.CloseCOM();
        DisconnectDataLink(net);
        Restore(net, saved);
        line.Stop();
        emu.Stop();
        UpdateBIOSTest::TearDown();
    }

    // The module's style byte, board state and firmware date as every road sees them.
    void Board(uint8_t style, uint8_t boardState, const char* version = kVersion) {
        model.SetBoard(kId, style);
        zolemu::ModuleSetup s;
        s.style = style;
        s.boardState = boardState;
        s.versionText = version;
        model.SetModule(kId, s);
        store.SetStyle(kId, style);
        chain = {};
        chain.id = kId;
        chain.style = style;
        chain.biosText = version;
        chain.boardState = boardState;
    }

    // Attached: the current link open to the module; standalone: nothing open, the address or the COM
    // port in the dialog's fields.
    void Prepare(Road road) {
        road_ = road;
        if (road == Road::Attached) {
            model.SetIdentification({}); // a link already open: no greeting in the middle of an upload
            ASSERT_TRUE(ConnectDataLink(G_ZOLNet[1], emu, 3000));
            G_V = {1, kId, 0};
            G_ZOLNet[1].m_Style[kId] = chain.style;
            G_ZOLNet[1].m_BIOSver[kId] = 0x20120115;
        } else if (road == Road::Serial) {
            line.SetBaud(2400);
            line.AddModule(chain);
            line.SetMaster(kId);
            line.ShareStore(&store);
            ASSERT_TRUE(PlugSerialLine(line, kCom));
        }
    }

    // Runs `member` in the dialog (standalone unless attached), with the style and the link fields set.
    // The progress lines seen go to `lines`; `shot` names a screenshot of the progress window.
    BOOL Member(int style, const std::function<BOOL(D_UpdataBIOS&)>& member,
                std::vector<std::string>* lines = nullptr, const std::string& shot = "") {
        BOOL result = FALSE;
        // The serial reads count their polls in real sleeps.
        std::optional<ctrl_zol::port::SkipSleepsOnThisThread> quick;
        if (road_ != Road::Serial) quick.emplace();
        const HostHooksInstalled hooks;
        ProbeDialog probe(road_ == Road::Attached ? 0 : 1, shot);
        guikit::RunModal(probe, [&](CDialog&) {
            D_UpdataBIOS& d = probe;
            d.m_FirmwareType = static_cast<BYTE>(style);
            d.m_IsIP = road_ == Road::Network ? 1 : 0;
            d.m_OthersIP.SetAddress(ntohl(inet_addr(emu.Address().c_str())));
            d.m_OthersCom.SetCurSel(kCom - 1);
            result = member(d);
            EXPECT_EQ(d.m_pProgress, nullptr) << "the progress window is gone";
        });
        if (lines) *lines = probe.m_lines;
        return result;
    }

    std::string FileOf(const std::string& name, const Bytes& bytes) {
        const std::string path = dir.file(name);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
    // The registry triple of a file written into the test folder.
    FirmwareFile Chosen(const std::string& name, const Bytes& bytes) {
        const auto dot = name.rfind('.');
        return {FileOf(name, bytes), name, dot == std::string::npos ? "" : name.substr(dot + 1)};
    }
    static Bytes Data(size_t n, int seed = 3) {
        Bytes b(n);
        for (size_t i = 0; i < n; ++i)
            b[i] = static_cast<uint8_t>(i * 13 + seed);
        return b;
    }
    // The upload block: the 32-bit little-endian count, then the bytes.
    static Bytes Block(const Bytes& data) {
        Bytes b{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(data.size() >> 8),
                static_cast<uint8_t>(data.size() >> 16), static_cast<uint8_t>(data.size() >> 24)};
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }

    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
    zolemu::SerialModule line{zolemu::SerialModuleOptions{2400, zolemu::LineRole::Modules}};
    zolemu::ChainModule chain;
    Road road_ = Road::Attached;
    LinkState saved{};
};

} // namespace firmware_test
