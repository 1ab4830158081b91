// The re-layout of the control window around output `output` of module `module` on link `link`:
// the window sized to the output's aspect (or, in product mode 2, to a scale of 1/1, 1/2 or 1/4),
// the frame measured and the canvas margins set, the output's window rectangle stored, the meter
// windows of an audio module rescaled, the image size limits recomputed and every image window
// re-placed, the clock window repositioned and the right module and window brought forward.
#pragma once

class W_ControlWnd;

// limitCode is the caller's sizing-edge code (255 none); it is not consulted. forceSend 1 sends every
// image fitted to its source aspect again; fillFullScreen 1 makes a full-screen image cover the canvas.
// An output without a size or an aspect leaves the canvas as it is.
void RelayoutControlWindow(W_ControlWnd* window, int link, int module, int limitCode, int forceSend,
                           int fillFullScreen, int output);
