// Window size caps of HD boards whose firmware predates April 2006.
#pragma once

#include "ctrl_zol/win_types.h"

constexpr DWORD kOldFirmwareDate = 0x20060401;

// The largest window height, as a fraction of the canvas, of a narrow window on an output of the
// given height; 0 where the output height has no cap.
constexpr double OldFirmwareHeightCap(int outputHeight) {
    switch (outputHeight) {
    case 720:
        return 0.638888;
    case 768:
        return 0.5;
    case 1024:
        return 0.44921;
    case 1050:
        return 0.438095;
    case 1080:
        return 0.4259;
    case 1200:
        return 0.38;
    default:
        return 0;
    }
}
