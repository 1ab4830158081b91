// Frame ring colours: VGA router, VGA inputs, hover blink, image colours, OSD off, border colours.
#include "imagewnd/paint/frame_rings.h"

#include <algorithm>

#include "imagewnd/image_canvas.h"
#include "imagewnd/paint/image_colours.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

namespace {

constexpr COLORREF kBlinkGray = 0xA0A0A0;
constexpr COLORREF kBlack = 0;
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr int kWideFrame = 8;

bool BorderFamily(int family) {
    return family == 13 || family == 15 || family == 16 || family == 17 || family == 18 || family == 20;
}

// Outer rings in one colour; the inner ones (from ring 2) black on a link in use, else the same.
void OuterAndInner(FrameRings& r, COLORREF outer, bool inUse) {
    for (int k = 0; k < r.count; ++k)
        r.colour[k] = k < 2 || !inUse ? outer : kBlack;
}

} // namespace

// The first case that matches decides, so the order of the tests is the rule: a VGA router layout
// does not blink, while the blink phase goes before the image, OSD-off and border colours. Only
// the first count entries are set; PaintFrame draws them from the outside in.
FrameRings ImageFrameRings(int link, int id, int output, int image, bool blinkPhase) {
    tmodule& m = G_Module[link][id];
    const timage& im = m.B_Image[output][image];
    const int family = m.I_Style & 0x7F;
    const bool inUse = G_LinkInUse[link] == 1;
    FrameRings r;
    r.count = G_LeftOffset == kWideFrame ? 8 : 3;
    if (m.I_IsVgaRouterLayout()) {
        std::fill(r.colour, r.colour + r.count, VgaInputColour(im.I_VgaInput));
    } else if (family == 11 && image % 2 == 0 && !blinkPhase) {
        OuterAndInner(r, VgaInputColour(im.I_VgaInput), inUse);
    } else if (blinkPhase) {
        // On a link in use this leaves two gray rings and black inside; the fill below turns all
        // of them gray on other links.
        OuterAndInner(r, kBlinkGray, true);
        if (!inUse) std::fill(r.colour, r.colour + r.count, kBlinkGray);
    } else if (!BorderFamily(family)) {
        // The mask keeps the index inside the eight-entry table, so image 9 would take entry 1.
        OuterAndInner(r, G_WindowColour[image & 7], inUse);
    } else if (m.I_Style == 17 && m.I_ModuleOSDOn == 0) {
        // With 3 rings all are gray; with 8, rings 3 to 7 are black.
        for (int k = 0; k < r.count; ++k)
            r.colour[k] = k < 3 ? kBlinkGray : kBlack;
    } else if (inUse && m.I_Style == 18 && image == 4) {
        std::fill(r.colour, r.colour + r.count, kYellow);
    } else {
        for (int k = 0; k < r.count; ++k) {
            // Entries 0 to 5 are read, so with 8 rings the last ones repeat entry 5.
            const BYTE* c = im.I_BorderColor[std::min(k, 5)];
            r.colour[k] = RGB(c[0], c[1], c[2]);
        }
        // On a link in use the innermost ring loses its stored colour to black: ring 2 of 3, or
        // ring 7 of 8.
        if (inUse) r.colour[r.count - 1] = kBlack;
    }
    return r;
}
