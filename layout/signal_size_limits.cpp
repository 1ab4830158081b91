// The signal-dependent image size limits of the first derivation and the re-layout.
#include "layout/image_size_limits.h"

#include <algorithm>
#include <initializer_list>

#include "moduledb/tables/globals.h"

namespace {

constexpr int kSignalInputs = 4; // one signal code for each of the first four inputs

bool OneOf(int v, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

} // namespace

bool NTSCLike(int code) {
    // Codes can belong to more than one group: 4, 16, 28 and 36 also pass HighDefinition, and so
    // do several PAL codes. The caller's later tests therefore overrule earlier ones.
    return OneOf(code, {1, 4, 16, 28, 36, 48, 64});
}
bool PALLike(int code) {
    return OneOf(code, {2, 8, 12, 20, 24, 32, 40, 44, 128});
}
bool HighDefinition(int code) {
    // Accepts the multiples of 4 from 4 to 44.
    return code >= 4 && code <= 44 && code % 4 == 0;
}

void DeriveSignalSizeLimits(int link, int module, int output, const RECT& canvas, LimitVariant variant,
                            const RECT& reread) {
    tmodule& m = G_Module[link][module];
    const int family = m.I_Style & 0x7F;
    if ((family != 13 && family != 15 && family != 18) || m.BoardVariant != 0) return;
    // Images past the fourth have no signal code and keep the limits they had.
    const int count = std::min<int>(m.B_ImageCount[output], kSignalInputs);
    if (count < 1) return;

    unsigned char codes[kSignalInputs] = {};
    // A failed query leaves the limits untouched. In simulation the query is skipped and the codes
    // stay 0, which takes the no-signal choice below.
    if (G_SimulationMode == 0 && !G_ZOLNet[link].RUV_Check_SignalType(module, codes, 0)) return;

    const bool relayout = variant == LimitVariant::Relayout;
    int widthOf800 = canvas.Width();
    if (relayout) {
        m.B_CanvasOddWidth[output] = reread.Width() % 2 != 0 ? 1 : 0;
        m.B_CanvasOddHeight[output] = reread.Height() % 2 != 0 ? 1 : 0;
        // A re-layout takes the width for 800-wide outputs from the window as read again; the
        // scale below still uses canvas.
        widthOf800 = reread.Width();
    }
    const tcanvasscale c = OutputCanvasScale(link, module, output, canvas);
    const int W = m.B_OutputSize[output].width, H = m.B_OutputSize[output].height;
    const bool type18 = m.I_Style == 18;
    // Sub-types sized as high definition: Halvard-class 64 in a derivation, any non-zero one in a re-layout.
    const bool hdSubType = relayout ? (m.B_SubType & 0x7F) != 0 : (m.B_SubType & 0x7F) == 64;
    for (int i = 0; i < count; ++i) {
        const int code = codes[i];
        BYTE& flag = m.B_GeometryFlags[output * kImagesPerOutput + i];
        // Used as they are when no test below matches, as with code 3; the flag then keeps its
        // earlier value.
        double Ws = 408, Hs = 232.5;
        if (NTSCLike(code) || (code == 0 && G_NoSignalSizeReferto == 0)) {
            Hs = type18 ? 230 : 232.5;
            flag = 0;
        }
        // Comes after the NTSC test because a type-18 re-layout with the top sub-type bit clear
        // takes this height whatever the code.
        if (PALLike(code) || (code == 0 && G_NoSignalSizeReferto == 1) ||
            (relayout && type18 && !(m.B_SubType & 0x80))) {
            Hs = 280;
            flag = 1;
        }
        // Has to follow both tests, which overwrite the flag. For type 18, sub-type 64 and code 4
        // in a derivation, the height goes from 230 to 300 and the flag from 0 to 0x80.
        if (type18 && hdSubType && (HighDefinition(code) || code == 0)) {
            Ws = 480;
            // Compares the full sub-type, so 0xC0 passes the masked test above but gets 270.
            Hs = m.B_SubType == 64 ? 300 : 270;
            flag |= 0x80;
        }
        // Added to what is there: a PAL-like code 2 has set 1 before, so the flag ends as 0x41.
        if (type18 && (code == 1 || code == 2)) flag |= 0x40;

        SetSignalSizeLimits(m.B_Image[output][i].I_InputSize, W, H, c, widthOf800, Ws, Hs);
    }
}

void SetSignalSizeLimits(tinputsize& lim, int W, int H, const tcanvasscale& c, int widthOf800, double Ws,
                         double Hs) {
    // Width and height are looked up separately, and an unlisted size leaves its limit unchanged:
    // 1280 x 960 sets the width limit but not the height limit.
    if (W == 800)
        lim.I_WD2 = widthOf800;
    else if (OneOf(W, {1024, 1280, 1360, 1366, 1392, 1440, 1600, 1680, 1920, 2048}))
        lim.I_WD2 = CanvasScaled(Ws * c.cw, c.kW);
    if (OneOf(H, {600, 720, 768, 800, 900, 1024, 1050, 1080, 1200}))
        lim.I_HD2 = CanvasScaled(Hs * c.ch, c.kH);
}
