// Meter windows of a TEQ-8000 module on a plain canvas window the size of the output.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "audio/analog_meter_wnd.h"
#include "guikit/gui_kit.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"

namespace audio_test {

constexpr int kLink = 1;
constexpr int kID = 3;

class MeterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        G_Module[kLink][kID] = tmodule{};
        G_Module[kLink][kID].I_Style = 19;
        Output(1920, 1080);
        Dates(0x20090101, 0x20090101);
    }
    void TearDown() override {
        windows.clear();
        canvas.reset();
        G_LeftOffset = G_TopOffset = 0;
        G_OSMajorVersion = 6;
        G_ZOLNet[kLink].m_BIOSver[kID] = G_ZOLNet[kLink].m_OSDBIOSver[kID] = 0;
        guikit::ProcessEvents();
    }
    void Output(int w, int h) { G_Module[kLink][kID].B_OutputSize[0] = tsize{w, h}; }
    void Dates(DWORD main, DWORD osd) {
        G_ZOLNet[kLink].m_BIOSver[kID] = main;
        G_ZOLNet[kLink].m_OSDBIOSver[kID] = osd;
    }
    // A top-level canvas whose client area is w x h.
    CWnd& Canvas(int w, int h) {
        canvas = std::make_unique<CWnd>();
        canvas->Create("canvas", 0, RECT{0, 0, w, h}, nullptr);
        RECT c{};
        canvas->GetClientRect(&c);
        canvas->MoveWindow(0, 0, 2 * w - c.right, 2 * h - c.bottom);
        canvas->ShowWindow(SW_SHOW);
        return *canvas;
    }
    // A window with `n` bar meters at (x, y) 8 wide, `h` high, 16 apart, and a label at (lx, ly) of width lw.
    W_AnalogMeterWnd& Window(int index, int n, int x, int y, int h, int lx, int ly, int lw,
                             BYTE labelControl = 0x80) {
        return WindowOn(kLink, kID, 0, index, n, x, y, h, lx, ly, lw, labelControl);
    }
    // The same on another link, module ID and sub-ID.
    W_AnalogMeterWnd& WindowOn(int link, int id, int sid, int index, int n, int x, int y, int h, int lx,
                               int ly, int lw, BYTE labelControl = 0x80) {
        if (!canvas) Canvas(960, 540);
        auto w = std::make_unique<W_AnalogMeterWnd>(canvas.get(), link, id, sid, index);
        w->Header().HeaderLength = 156;
        w->Header().LabelLength = 51;
        w->Header().MeterLength = 17;
        w->Header().WindowCount = index + 1;
        w->Header().MetersPerWindow[index] = n;
        for (int i = 0; i < n; ++i) {
            teq::tmeter& m = w->Meter(i);
            m.control = 0x80;
            m.X = x + 16 * i;
            m.Y = y;
            m.W = 8;
            m.H = h;
        }
        teq::tlabel& lab = w->Label();
        lab.control = labelControl;
        lab.X = lx;
        lab.Y = ly;
        lab.W = lw;
        windows.push_back(std::move(w));
        return *windows.back();
    }
    // The window's rectangle on the canvas.
    static RECT Placed(const W_AnalogMeterWnd& w) {
        RECT r{};
        w.m_Wnd.GetWindowRect(&r);
        return r;
    }
    W_AnalogMeterWnd* windows_at(size_t k) { return windows[k].get(); }
    std::unique_ptr<CWnd> canvas;
    std::vector<std::unique_ptr<W_AnalogMeterWnd>> windows;
};

} // namespace audio_test
