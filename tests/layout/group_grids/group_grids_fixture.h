// A control window over the members of group 0 on link 1, each on an emulated board and its twin;
// the grid commands are posted to the window and what reached the board is decoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../module_windows/module_windows_fixture.h"
#include "ctrl_zol/command_frame.h"

namespace group_grids_test {

using controlwnd_test::kLink;

// One window position frame as the board received it.
struct WindowFrame {
    int id, window, x, y, w, h;
};

class GroupGrids : public module_windows_test::ModuleWindows {
  protected:
    // Module id of that type as the next member of group 0 (its output 0), 4 open images.
    tmodule& Join(int id, int type, int W = 1920, int H = 1080, BYTE subType = 0) {
        tmodule& m = Signalled(id, type, subType, {1, 1, 1, 1}, W, H);
        for (BYTE& g : m.B_GroupIndex)
            g = 0;
        Member(0, id);
        return m;
    }
    // Module id's second output as the next member: its images have no windows on the canvas, so
    // the records keep the rates the grid computed.
    tmodule& JoinSecondOutput(int id, int type, int W, int H) {
        tmodule& m = Signalled(id, type, 0, {1, 1, 1, 1}, W, H);
        for (BYTE& g : m.B_GroupIndex)
            g = 0;
        Member(0, id, 1);
        return m;
    }
    // The command posted to the window, as the popup menu posts it.
    void Post(UINT command) {
        G_pControlWnd->PostMessage(WM_COMMAND, command, 0);
        guikit::ProcessEvents();
    }
    static int Word(const std::vector<uint8_t>& d, size_t at) { return d[at] | (d[at + 1] << 8); }
    // The window position frames (group 7, one window) the board received.
    std::vector<WindowFrame> Windows() {
        std::vector<WindowFrame> out;
        for (const auto& f : emu.Frames())
            if (f.valid && f.group == ctrl_zol::kGroupWindowPosition && f.data.size() >= 9 && f.data[0] < 8)
                out.push_back(
                    {f.id, f.data[0], Word(f.data, 1), Word(f.data, 3), Word(f.data, 5), Word(f.data, 7)});
        return out;
    }
    // How often the frames a call sends on the twin were received, in order, by the board.
    int Occurrences(const std::vector<std::vector<uint8_t>>& frames) {
        const auto got = Raw(emu);
        int count = 0;
        for (size_t i = 0; frames.size() && i + frames.size() <= got.size(); ++i)
            if (std::equal(frames.begin(), frames.end(), got.begin() + static_cast<std::ptrdiff_t>(i)))
                ++count;
        return count;
    }
    template <class F> std::vector<std::vector<uint8_t>> TwinFrames(F call) {
        twinEmu.ClearRecords();
        call(twin);
        return Raw(twinEmu);
    }
    int CadraneCount() {
        int count = 0;
        for (const auto& f : emu.Frames())
            if (f.valid && f.group == ctrl_zol::kGroupWindowPosition && !f.data.empty() && f.data[0] == 0xFF)
                ++count;
        return count;
    }
    // The 16 values of the first Cadrane_Pos frame, or none.
    std::vector<int> CadraneValues() {
        for (const auto& f : emu.Frames())
            if (f.valid && f.group == ctrl_zol::kGroupWindowPosition && f.data.size() >= 33 &&
                f.data[0] == 0xFF) {
                std::vector<int> v;
                for (int i = 0; i < 16; ++i)
                    v.push_back(static_cast<int16_t>(Word(f.data, 1 + 2 * i)));
                return v;
            }
        return {};
    }
    // Frames that name the file "Latest" (each write names it once).
    int LatestFrames() {
        int count = 0;
        const std::string name = "Latest";
        for (const auto& f : emu.Frames())
            if (std::search(f.data.begin(), f.data.end(), name.begin(), name.end()) != f.data.end()) ++count;
        return count;
    }
    void ExpectInside(const tmodule& m, int id) {
        const int W = m.B_OutputSize[0].width, H = m.B_OutputSize[0].height;
        for (const WindowFrame& f : Windows()) {
            if (f.id != id) continue;
            EXPECT_LE(f.x + f.w, W) << "window " << f.window;
            EXPECT_LE(f.y + f.h, H) << "window " << f.window;
        }
    }
    static void ExpectIdle(const W_ControlWnd& w) {
        EXPECT_EQ(w.m_bGroupLayoutBusy, 0);
        EXPECT_EQ(w.m_DeferWindowSend, 0);
    }
};

} // namespace group_grids_test
