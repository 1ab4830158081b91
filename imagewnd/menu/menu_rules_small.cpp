// Rule tables of the image menu for the cekmeter popup, type 20 and type 18 (Ostrell).
#include <algorithm>

#include "menu_pass.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Positions in the type 18 popup, which differ from those of the other menus: the source row is 3
// here.
constexpr UINT kOstrellSize = 0, kOstrellFullScreen = 1, kOstrellSource = 3, kOstrellCheck = 4,
               kOstrellMeter = 6, kOstrellLabel = 7, kOstrellBorder = 8, kOstrellUnderscan = 10,
               kOstrellBring = 12, kOstrellVga = 14;

// Accepts multiples of 4 from 4 to 44, so 8 passes while 6 and 48 do not. Type 0 passes only if
// G_NoSignalSizeReferto is 0 or 1.
bool SignalSizesQuarter(int signal) {
    if (signal == 0) return G_NoSignalSizeReferto == 0 || G_NoSignalSizeReferto == 1;
    return signal >= 4 && signal <= 44 && signal % 4 == 0;
}

} // namespace

void RunCekmeterRules(MenuPass& x) {
    const tmodule& m = x.m;
    if (I_MeterFlag1(m) == 0 && (I_MeterFlag4(m) == 1 || I_MeterFlag3(m) == 1))
        x.EnablePositions({0, 1}, false);
    if (MeterInputKind(x.im) == 16) {
        x.EnablePos(3, false);
        x.Rename(kMenuMeter34Master, "Meter34 AES / AA");
    } else {
        x.EnablePos(3, true);
        x.Rename(kMenuMeter34Master, "Meter34 Master Channel");
    }
    // All four ticks are cleared first, so at most one is set below and none when the meter
    // belongs to another image.
    for (UINT pos = 0; pos < 4; ++pos)
        x.CheckPos(pos, false);
    const taudiosetting& audio = m.B_AudioSetting[x.out];
    const bool shown = (audio.H & 1) == 1;
    // The low two bits of A hold the image that has the meter.
    if (shown && (audio.A & 3) == x.image) {
        const UINT checked = 2 * (audio.I != 0) + (m.B_AudioChannel[x.out][x.image] != 0);
        x.CheckPos(checked, true);
    }
}

// Sub-types other than 0, 1 and 3 get only the label rule.
void RunR20(MenuPass& x) {
    if (x.sub == 0 || x.sub == 1 || x.sub == 3) {
        x.EnablePositions({0, 1}, false);
        x.Enable(kMenuAspectDetect, true);
        x.Check(kMenuAspectDetect, x.AspectDetect(x.out));
    }
    x.Enable(kMenuLabel, x.LabelOn());
}

void RunR18(MenuPass& x) {
    tmodule& m = x.m;
    const int W = x.W(), H = x.H();
    // Both paths below revise these limits. The image 4 path still relies on them for kCmdSize36
    // at heights from 1104, where it sets only kCmdSize64.
    if (W == 800) {
        x.EnableAll({kCmdSize36, kCmdSize64}, false);
    } else if (H > 768) {
        x.EnableAll({kCmdSize36, kCmdSize64}, true);
    } else {
        x.Enable(kCmdSize64, false);
    }
    // Image 4 of a module with sub bit 0x80 has its own rules and returns early.
    if ((x.sub & 0x80) && x.image == 4) {
        x.EnableAll({kCmdSize1, kCmdSize4, kCmdSize9, kCmdSize16, kCmdSize25}, true);
        x.EnablePositions({kOstrellSize, kOstrellFullScreen, kOstrellVga}, true);
        x.EnablePositions({kOstrellSource, kOstrellCheck, kOstrellMeter, kOstrellLabel, kOstrellBorder,
                           kOstrellUnderscan, kOstrellBring},
                          false);
        x.EnableAll({kMenuTSL, kCmdInputAspect}, false);
        x.EnablePos(kOstrellSize, !x.FullScreen());
        x.CheckPos(kOstrellFullScreen, x.FullScreen());
        x.LockAndViewRule();
        // The first match wins. At 1280 x 1024 the height is under 1104, so 36 and 64 are greyed
        // and 25 stays.
        if (H < 736) {
            x.EnableAll({kCmdSize16, kCmdSize25, kCmdSize36, kCmdSize64}, false);
        } else if (W < 920) {
            x.EnableAll({kCmdSize25, kCmdSize36, kCmdSize64}, false);
        } else if (H < 1104) {
            x.EnableAll({kCmdSize36, kCmdSize64}, false);
        } else {
            x.Enable(kCmdSize64, true);
        }
        x.Enable(kMenuAspectDetect, false);
        return;
    }
    x.EnablePositions({kOstrellSource, kOstrellCheck}, true);
    x.Enable(kMenuTSL, true);
    x.EnablePos(kOstrellUnderscan, false);
    x.EnablePos(kOstrellMeter, (x.sub & 0x7F) != 0 && (x.sub & 0x7F) != 66);
    x.EnablePos(kOstrellVga, false);
    x.EnablePos(kOstrellSize, !x.FullScreen());
    x.CheckPos(kOstrellFullScreen, x.FullScreen());
    x.Enable(kMenuBringOverlays, false);
    x.EnablePos(kOstrellBorder, !x.FullScreen());
    // The label row follows the image named by B_WndTop_ZOL4x on output 0, not x.image; the clamp
    // keeps the index inside B_Image.
    const int top = std::clamp(m.B_WndTop_ZOL4x[0], 0, kImagesPerOutput - 1);
    x.EnablePos(kOstrellLabel, (m.B_Image[0][top].I_Flags & 1) != 0);
    const int sources = std::clamp<int>(m.B_ImageCount[x.out], 0, 4);
    for (int k = 0; k < sources; ++k)
        x.Check(kMenuSource1 + UINT(k), false);
    x.Check(kMenuSource1 + UINT(x.im.I_DisplayValue), true);
    x.EnableAll({kCmdInputAspect, kCmdSize1}, false);
    // Overrides the full-screen rule for kOstrellSize set above.
    if (!(x.sub & 0x80)) x.EnablePos(kOstrellSize, false);
    x.LockAndViewRule();
    // Remains enabled if the signal query fails; a successful one replaces it with the stricter
    // test.
    x.Enable(kCmdSize4, true);

    BYTE types[8];
    if (x.QuerySignalTypes(types)) {
        const int signal = x.image < 4 ? types[x.image] : 0;
        x.Enable(kCmdSize4, SignalSizesQuarter(signal) && H <= 1080 && (x.sub & 0x7F) == 0x40);
        if (signal == 64 || signal == 128) x.EnablePos(kOstrellMeter, false);
    }
    if (x.sub & 0x40) {
        x.Enable(kMenuAspectDetect, true);
        x.Check(kMenuAspectDetect, x.AspectDetect(x.out));
    } else {
        x.Enable(kMenuAspectDetect, false);
    }
    x.EnableAll({kCmdSize9, kCmdSize16, kCmdSize25, kCmdSize36, kCmdSize64}, true);
    const int W0 = m.B_OutputSize[0].width, H0 = m.B_OutputSize[0].height;
    if (W0 == 800) x.EnableAll({kCmdSize36, kCmdSize64}, false);

    // Smallest image height for the larger size commands. It grows with output width while image 4
    // is open and bit 0 of B_DVIFullScreen is clear.
    int minH = 120;
    if (m.B_Image[0][4].I_IsOpen == 1 && !(m.B_DVIFullScreen & 1))
        minH = W0 <= 1120 ? 160 : W0 <= 1328 ? 184 : W0 <= 1600 ? 220 : 264;
    int L = x.LabelHeightIfOn();
    // A label that fits in the extra height costs nothing: with minH 160, L = 30 becomes 0, but L
    // = 40 is kept and 200 is needed.
    if (L + 120 < minH) L = 0;
    // Sizes 25, 36 and 64 put 5, 6 and 8 images in a column. With H0 = 1080, minH 120 and L = 20,
    // 140 is needed: 216 and 180 pass, 135 does not, so only 64 is greyed.
    if (H0 / 5 < minH + L)
        x.EnableAll({kCmdSize25, kCmdSize36, kCmdSize64}, false);
    else if (H0 / 6 < minH + L)
        x.EnableAll({kCmdSize36, kCmdSize64}, false);
    else if (H0 / 8 < minH + L)
        x.Enable(kCmdSize64, false);
    if (x.GroupBlocked()) x.EnablePos(kOstrellFullScreen, false);
}
