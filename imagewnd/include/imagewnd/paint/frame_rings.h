// The coloured rings of an image window's frame, from the outside in.
#pragma once

#include "platform/win_gui_types.h"

struct FrameRings {
    int count = 3; // 8 with the 8-pixel canvas frame
    COLORREF colour[8] = {};
};

// The rings of image [output][image] of module (link, id) by the first rule that applies.
FrameRings ImageFrameRings(int link, int id, int output, int image, bool blinkPhase);
