// A TEQ meter window for tests: no widget, only its records (header, labels, items), with a count of
// what is asked of it.
#pragma once

#include <utility>

#include "moduledb/preset/preset_host.h"

class CountingMeter : public AnalogMeterWindow {
  public:
    void InitWindow() override {}
    void MoveToMeterInfo() override { ++moves; }
    int RescaleMeterInfo(int w, int h, BOOL) override {
        rescaled = {w, h};
        ++rescales;
        return 1;
    }
    void ShowWindow(bool show) override { shown = show; }
    void DestroyWindow() override {}
    void EnableLabel(BOOL) override {}
    void SetLabelStyle(int, const BYTE*, const BYTE*) override {}
    void RedrawFrame() override {}
    void BringToTop() override { ++raises; }
    int moves = 0, rescales = 0, raises = 0;
    bool shown = true;
    std::pair<int, int> rescaled{};
};
