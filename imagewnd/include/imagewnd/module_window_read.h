// The window a module made for one of its images (chip 130): read back, checked and turned into the
// image's goal rates.
#pragma once

#include "ctrl_zol/win_types.h"

struct timage;

struct ModuleWindowRect {
    int x = 0, y = 0, width = 0, height = 0; // output pixels
    BYTE aspectX = 0, aspectY = 0;           // the aspect the module detected
    bool inside = false;                     // a size, and within the output it was checked against
};

// Reads the 10-byte block (big-endian x, y, width, height, then the two aspect bytes) of image on
// module id and checks it against an output of outputWidth x outputHeight.
ModuleWindowRect ReadModuleWindowRect(int link, int id, int image, int outputWidth, int outputHeight);

// The goal rates of im from a rectangle that lies inside an output of outputWidth x outputHeight.
void SetGoalRatesFromModuleWindow(timage& im, const ModuleWindowRect& r, int outputWidth, int outputHeight);

// The trace line of a rectangle that is not used.
void TraceUnusedModuleWindow(const ModuleWindowRect& r, int image);
