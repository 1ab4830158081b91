// The geometry of one module output on the control window: resolution and aspect from the output
// mode, the first canvas, the control window's size limits and the image size limits.
#pragma once

// Derives output `output` of module `module` on link `link`: with keep 0 its size and aspect from
// its mode index (a non-zero keep leaves the stored ones); then the module's window size limits,
// the output's window rectangle and odd flags (a canvas of half the screen width, centred and
// snapped), and the size limits of every image of the output.
void DeriveOutputGeometry(int link, int module, int keep, int output);
