// The arithmetic of the ZOL-8000 output resolution refit: the clock box, the aspect-locked window fit
// of "Latest" and the rescale of a stored preset's windows (big-endian files).
#pragma once

#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PixelBox&) const = default;
};

// Label height in output lines by size index 0..4; 0 for another index.
int RefitLabelHeight(int sizeIndex);

// The clock box from an oldW x oldH output to newW x newH, its label `label` lines high below it.
PixelBox RefitClockBox(const PixelBox& box, int oldW, int oldH, int newW, int newH, int label);

struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRect&) const = default;
};

// An aspect-locked window (4:3, or 16:9 when wide) of border B and label L fitted on a W x H output and
// kept inside it.
WindowRect FitAspectLockedWindow(WindowRect w, int border, int label, bool wide, int W, int H);

// The kind of a stored preset by its name (the part before a ".GP" group suffix).
enum class StoredPresetKind { Other, Layout1, Layout2, Layout3 };
StoredPresetKind StoredPresetKindOf(const std::string& name);

struct StoredPresetRefit {
    BYTE code = 0;          // the target V_MODE
    int oldW = 0, oldH = 0; // the size of the file's V_MODE
    int newW = 0, newH = 0; // the size of the target
    int windows = 0;        // records rewritten
    int subType = 0;        // the module's B_SubType
    StoredPresetKind kind = StoredPresetKind::Other;
    int link = 0, id = 0; // for the hardware alignment
};

// V_MODE, the clock box and every window record of a stored ZOL-8000 preset refitted; length and CRC-16
// rewritten. False, and the file left alone, when its header or records do not lie within its bytes or
// a size is 0.
bool RefitStoredZol8000Preset(std::vector<BYTE>& file, const StoredPresetRefit& refit);
