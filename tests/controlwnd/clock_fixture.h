// A control window over one emulated link with a clock module, and the clock frames the emulator
// received, decoded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/clock_frames.h"
#include "common/emulator_link.h"
#include "control_wnd_fixture.h"
#include "guikit/mouse.h"
#include "moduledb/image_geometry.h"
#include "platform/input.h"
#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

namespace controlwnd_test {

// One RUV_Clock frame as the module received it.
struct ClockFrame {
    int left, top, width, height;
    int show, count, length, textFlags, size, extend, border;
    std::string text;
    std::vector<uint8_t> colours; // clock font, clock back, label fore, label back
};

class ClockWndTest : public ControlWndTest {
  protected:
    static constexpr int kWaitMs = 3000;
    static void SetUpTestSuite() {
        emu = std::make_unique<zolemu::Emulator>();
        model = std::make_unique<zolemu::ModuleModel>(*emu);
        model->SetIdentification({});
        ASSERT_TRUE(emu->Start());
        G_ZOLNet[kLink].m_Style[0] = 15;
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink], *emu, kWaitMs));
    }
    static void TearDownTestSuite() {
        DisconnectDataLink(G_ZOLNet[kLink]);
        model.reset();
        emu.reset();
    }
    void TearDown() override {
        SetTestKeyState(VK_LBUTTON, std::nullopt);
        ControlWndTest::TearDown();
    }

    // Module 0: a type-15 clock module on a 1920 x 1080 output, clock shown off, box 400,200-560,300.
    tmodule& ClockModule(int type = 15, DWORD bios = 0x20050101) {
        G_ZOLNet[kLink].m_Style[0] = static_cast<BYTE>(type);
        tmodule& m = Add(0, type);
        G_ZOLNet[kLink].m_BIOSver[0] = bios;
        tclock& c = m.B_Clock[0];
        SetBox(c, 400, 200, 560, 300);
        c.ClockFontColor[0] = 0x11;
        c.ClockBackColor[1] = 0x22;
        c.ClockLabelFore[2] = 0x33;
        c.ClockLabelBack[0] = 0x44;
        std::memcpy(c.ClockText, "Studio A", 8);
        c.ClockExtend = 5;
        return m;
    }
    static void SetBox(tclock& c, int l, int t, int r, int b) {
        c.ClockRate[0] = l / 1920.0;
        c.ClockRate[1] = t / 1076.0;
        c.ClockRate[2] = r / 1920.0;
        c.ClockRate[3] = b / 1076.0;
    }
    // The control window with a canvas of 960 x 538: canvas pixels are half the output's.
    W_ClockWnd& MakeClock() {
        W_ControlWnd& w = Make();
        RECT outer, client;
        w.GetWindowRect(&outer);
        w.GetClientRect(&client);
        G_HorzMargin = (outer.right - outer.left) - client.right;
        G_VertMargin = (outer.bottom - outer.top) - client.bottom;
        w.MoveWindow(outer.left, outer.top, 960 + G_HorzMargin, 538 + G_VertMargin);
        guikit::ProcessEvents(30);
        w.m_bStartingUp = 0;
        emu->ClearRecords();
        EXPECT_NE(G_pClockWnd[kLink][0][0], nullptr);
        return *G_pClockWnd[kLink][0][0];
    }
    static std::vector<ClockFrame> ClockFrames() {
        std::vector<ClockFrame> out;
        for (const clock_frames::ClockFrame& f : clock_frames::ClockFrames(*emu)) {
            ClockFrame c{f.left,      f.top,  f.width,  f.height, f.state,   f.count,       f.length,
                         f.textFlags, f.size, f.extend, f.border, f.Ascii(), f.clockColours};
            c.colours.insert(c.colours.end(), f.labelColours.begin(), f.labelColours.end());
            out.push_back(c);
        }
        return out;
    }
    // Button-down on a sizing edge (or the client area for HTCAPTION), the window moved to `to`
    // while the button is held, then the release.
    static void Drag(W_ClockWnd& w, UINT hit, RECT to) {
        w.ShowWindow(SW_SHOW);
        guikit::ProcessEvents(10);
        emu->ClearRecords();
        if (hit == HTCAPTION) {
            w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        } else {
            const QPoint p = guikit::WindowPoint(&w, 1, 1);
            w.SendMessage(WM_NCLBUTTONDOWN, hit, MAKELPARAM(unsigned(p.x()), unsigned(p.y())));
        }
        SetTestKeyState(VK_LBUTTON, true);
        w.MoveWindow(to);
        guikit::ProcessEvents(30);
        EXPECT_TRUE(ClockFrames().empty()) << "sent while the button is down";
        SetTestKeyState(VK_LBUTTON, false);
        guikit::WaitFor([] { return !ClockFrames().empty(); }, kWaitMs);
        guikit::ProcessEvents(30);
    }

    guikit::DialogAnswers answers;
    static inline std::unique_ptr<zolemu::Emulator> emu;
    static inline std::unique_ptr<zolemu::ModuleModel> model;
};

} // namespace controlwnd_test
