// A link object and an emulated network board on a random loopback address, with the host hooks recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ctrl_zol/czol_net.h"
#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

namespace netconn_test {

constexpr int kWaitMs = 3000;

// Everything the library handed to the host: message boxes and posted messages.
struct HostLog {
    std::vector<std::string> boxes;
    std::vector<std::pair<UINT, WPARAM>> posts;
};
void InstallHostHooks(); // clears the log
HostLog Recorded();
std::vector<WPARAM> LinkEvents();

// A 20-character version entry: `head` (up to 9 characters, blank-padded), the date MM/DD/YYYY, a blank.
std::string Entry(const std::string& head, const std::string& mdy);

HWND OptionWindow();

// Lines that reached the trace viewer of this test process (a viewer of its own in a private folder).
class TraceViewer {
  public:
    TraceViewer();
    ~TraceViewer();
    std::vector<std::string> Lines();
    bool Saw(const std::string& line);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Board : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The module the PC reaches: identification, style, version text and board state.
    void SetBoard(uint8_t id, uint8_t style, const std::string& versionText, uint8_t boardState = 0);
    int Connect(); // NetConnect to the emulator
    // Frames of group 0xF whose first data byte is `sub`.
    std::vector<zolemu::ReceivedFrame> FramesWith(uint8_t sub);

    TraceViewer trace;
    zolemu::Emulator emu;
    std::unique_ptr<zolemu::ModuleModel> model;
    std::unique_ptr<CZOL_Net> net;
    unsigned char out[3] = {0, 0, 0};
};

using Bytes = std::vector<uint8_t>;

// A connected link to module 1 (style 1, no version text); tests then set the library's view of the module.
class LinkedBoard : public Board {
  protected:
    static constexpr uint8_t kId = 1;
    void SetUp() override;
    void Module(uint8_t style, uint8_t boardState = 0, uint32_t bios = 0, int audioBit6 = 0);
    // The emulated module's own setup (style, version text, status).
    void Emulated(uint8_t style, const std::string& versionText, uint8_t status = 1);
};

} // namespace netconn_test
