// Size limits of the images of an output on the canvas, in canvas pixels (I_WD2, I_HD2, I_MinWD,
// I_MinHD of each image), as the first derivation and the re-layout of the output compute them.
#pragma once

#include "ctrl_zol/win_types.h"

// 1 when the module's windows are held to half the canvas: firmware before 0x20050819, family 18
// or window-size mode 0; never in simulation mode 1.
int HalfSizeRule(int link, int module);

// The canvas of an output: R the snapped client rectangle, cw x ch its even part, and the scales
// 1 / (W / 2) and 1 / (H / 2) from output pixels (0 when the output has no size).
struct tcanvasscale {
    int Rw = 0, Rh = 0;
    int cw = 0, ch = 0;
    double kW = 0, kH = 0;
};
tcanvasscale OutputCanvasScale(int link, int module, int output, const RECT& canvas);
// The same for a canvas with the given odd flags and an output of W x H.
tcanvasscale CanvasScale(const RECT& canvas, int oddWidth, int oddHeight, int W, int H);

// An output-pixel value v on the canvas: v x k in floating point, + 0.5, truncated.
inline int CanvasScaled(double v, double k) {
    return static_cast<int>(v * k + 0.5);
}

// Which computation runs: the first derivation of an output, or a re-layout of its canvas, which
// keeps the height ratio the derivation stored and uses other references and family rules.
enum class LimitVariant { Derivation, Relayout };

// The limits of every image of the output, from the module's family and the output size.
void DeriveImageSizeLimits(int link, int module, int output, const RECT& canvas, int halfSize,
                           LimitVariant variant = LimitVariant::Derivation);

// Families 13, 15 and 18 in window-size mode 0: the limits of images 0 to 3 from the signal of their
// inputs (no-signal sizing by G_NoSignalSizeReferto); nothing when the signal query fails. A re-layout
// passes the client rectangle read and snapped again: its odd flags are stored and its width serves
// an 800-wide output.
void DeriveSignalSizeLimits(int link, int module, int output, const RECT& canvas,
                            LimitVariant variant = LimitVariant::Derivation, const RECT& reread = {});

struct tinputsize;
// Steps B6 and B7 for one image: I_WD2 from the signal width Ws on the canvas for the listed output
// widths (widthOf800 for W = 800), I_HD2 from the signal height Hs for the listed heights.
void SetSignalSizeLimits(tinputsize& lim, int W, int H, const tcanvasscale& c, int widthOf800, double Ws,
                         double Hs);

// Signal-type classes of an input: NTSC-like, PAL-like and the HD codes.
bool NTSCLike(int code);
bool PALLike(int code);
bool HighDefinition(int code);
