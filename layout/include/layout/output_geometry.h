// The geometry of one module output on the control window: resolution and aspect from the output
// mode, the first canvas, the control window's size limits and the image size limits.
#pragma once

#include "ctrl_zol/win_types.h"

struct tmodule;

// Derives output `output` of module `module` on link `link`: with keep 0 its size and aspect from
// its mode index (a non-zero keep leaves the stored ones); then the module's window size limits,
// the output's window rectangle and odd flags (a canvas of half the screen width, centred and
// snapped), and the size limits of every image of the output.
void DeriveOutputGeometry(int link, int module, int keep, int output);

// The odd flags of a snapped canvas r and the control window's outer rectangle for the output around
// it; an odd side is given up on the right or at the bottom.
void StoreOutputWindowRect(tmodule& m, int output, const RECT& r);
