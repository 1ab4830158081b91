// The arithmetic of the RUV-8004 output resolution refit (big-endian files, window edges in pixels).
#pragma once

#include <vector>

#include "ctrl_zol/win_types.h"

// Size limits of one image in output pixels and the rules of its module.
struct RuvWindowLimits {
    int maxW = 0, maxH = 0, minW = 0, minH = 0;
    bool family15 = false;     // family 15
    bool audioOptP = false;    // B_AudioOptP is 1
    bool newLabelTable = true; // family 15 with OSD firmware from 0x20070723
};

// Canvas limits to output pixels: value x output size / drawing-area size (integer division); 0 for an
// area of size 0.
int CanvasToOutput(int value, int outputSize, int areaSize);

// One window record refitted from an oldW x oldH output to W x H within its limits.
void RefitRuvWindowRecord(BYTE* record, int oldW, int oldH, int W, int H, const RuvWindowLimits& limits);

// Header byte 4 = code, the clock box and every window refitted, length and CRC-16 rewritten; header
// bytes past the first 135 kept. False, and the file left alone, when its header or records do not lie
// within its bytes or a size is 0. limits holds one entry per record.
bool RefitRuvPreset(std::vector<BYTE>& file, BYTE code, int oldW, int oldH, int W, int H,
                    const std::vector<RuvWindowLimits>& limits);
