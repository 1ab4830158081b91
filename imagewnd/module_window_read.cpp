/*
 * Reads an image's window rectangle from a module, converts it to crop goal rates, and traces a
 * rectangle that was not used. Check `inside` before converting, as it rules out the zero output
 * sizes that would be divisors.
 */
#include "imagewnd/module_window_read.h"

#include <cstdio>

#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

namespace {

constexpr char kChipWindowRect = static_cast<char>(130);

// High byte first; the BYTE casts stop sign extension, so 0x04 0x80 gives 1152.
int Word(const char* b) {
    return (static_cast<BYTE>(b[0]) << 8) | static_cast<BYTE>(b[1]);
}

} // namespace

ModuleWindowRect ReadModuleWindowRect(int link, int id, int image, int outputWidth, int outputHeight) {
    char block[10] = {};
    // The block starts zeroed, so if nothing is written to it the width is 0 and `inside` is
    // false.
    G_ZOLNet[link].RUV_8000_Parameter(id, image, 1, kChipWindowRect, 0, sizeof block, block, 0);
    ModuleWindowRect r;
    r.x = Word(block);
    r.y = Word(block + 2);
    r.width = Word(block + 4);
    r.height = Word(block + 6);
    r.aspectX = static_cast<BYTE>(block[8]);
    r.aspectY = static_cast<BYTE>(block[9]);
    r.inside = outputWidth > 0 && outputHeight > 0 && r.width > 0 && r.height > 0 &&
               r.x + r.width <= outputWidth && r.y + r.height <= outputHeight;
    return r;
}

void SetGoalRatesFromModuleWindow(timage& im, const ModuleWindowRect& r, int outputWidth, int outputHeight) {
    im.I_CropGoalLeftRate = double(r.x) / outputWidth;
    im.I_CropGoalTopRate = double(r.y) / outputHeight;
    // Right and bottom are edges, not sizes: x 480 and width 960 on 1920 give 0.25 and 0.75.
    im.I_CropGoalRightRate = double(r.x + r.width) / outputWidth;
    im.I_CropGoalBottomRate = double(r.y + r.height) / outputHeight;
}

void TraceUnusedModuleWindow(const ModuleWindowRect& r, int image) {
    char line[96];
    std::snprintf(line, sizeof line, "CWnd read-back %d,%d %dx%d of image %d not used", r.x, r.y, r.width,
                  r.height, image);
    TraceDataEx(0, line, 0, nullptr, 0);
}
