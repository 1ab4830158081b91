// Re-placement of the image windows of an output on the canvas of a re-layout: each box clamped to
// its image's size limits and the canvas, aligned to the hardware grid, and sent when it changed.
#pragma once

#include "ctrl_zol/win_types.h"

class W_ControlWnd;

// R is the snapped client rectangle the limits were computed on; the canvas is the output's stored
// window rectangle less the non-client sizes.
void ReplaceImageWindows(W_ControlWnd* window, int link, int module, int output, const RECT& R, int forceSend,
                         int fillFullScreen);
