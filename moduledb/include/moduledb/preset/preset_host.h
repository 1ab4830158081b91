// What the preset applications use of the main control window and of the TEQ analog meter windows.
// The control window implements ControlWndServices and registers it for as long as it exists; the
// analog meter window class derives from AnalogMeterWindow.
#pragma once

#include <array>
#include <memory>

#include "ctrl_zol/win_types.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/module_table.h"

// One analog meter window of a TEQ-8000 output, a child of the main window.
class AnalogMeterWindow {
  public:
    virtual ~AnalogMeterWindow() = default;
    // Reads the module's firmware dates, creates the drawing resources and places the window.
    virtual void InitWindow() = 0;
    // Recomputes the rectangle from the meter and label items, moves and repaints the window.
    virtual void MoveToMeterInfo() = 0;
    // Rescales the meter and label items made for a refWidth x refHeight output to the output's size and,
    // with send set, sends them; returns the label command's result when it sends.
    virtual int RescaleMeterInfo(int refWidth, int refHeight, BOOL send) = 0;
    virtual void ShowWindow(bool show) = 0;
    virtual void DestroyWindow() = 0;
    // Shows or hides the label and sends the records.
    virtual void EnableLabel(BOOL on) = 0;
    // Sets the label's size and colours, keeps the window inside the output and sends.
    virtual void SetLabelStyle(int fontSize, const BYTE fc[3], const BYTE bc[3]) = 0;
    // Repaints the window with its frame.
    virtual void RedrawFrame() = 0;
    // Raises the window above its siblings.
    virtual void BringToTop() = 0;
    // The row (sub-ID) and position of G_pTEQMeterWnd the window now stands in.
    virtual void SetSlot(int /*sid*/, int /*index*/) {}

    BYTE m_bSelected = 0; // selected for the group commands

    std::array<BYTE, kTEQHeaderSize> m_PresetHeader{};             // copy of the TEQ preset header
    std::array<BYTE, kTEQLabelSize> m_LabelInfo{};                 // its label item
    std::array<BYTE, kTEQMaxMeters * kTEQMeterSize> m_MeterInfo{}; // its meter items
};

class ControlWndServices {
  public:
    virtual ~ControlWndServices() = default;
    // Set while the main window re-applies the resolution around a preset load.
    virtual bool IsReapplyingResolution() const = 0;
    // The window's aspect guess: 0 none, 1 4:3, 2 16:9.
    virtual void SetAspectGuess(int guess) = 0;
    // A hidden analog meter window of output sid, window index 0..63, as a child of the main window.
    virtual std::unique_ptr<AnalogMeterWindow> CreateAnalogMeterWnd(int link, int id, int sid, int index) = 0;
};

// The main control window's services; null before the window exists and after it is gone.
extern ControlWndServices* G_pControlWndServices;

// Analog meter windows by link, module ID, sub-ID and window index; null where there is none.
extern std::unique_ptr<AnalogMeterWindow> G_pTEQMeterWnd[kLinkSlots][kModuleIDs][kOutputs][kTEQMaxWindows];
