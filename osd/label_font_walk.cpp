// The label font walk over the image and clock windows.
#include "osd/label_font_walk.h"

#include "controlwnd/clock_wnd.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"

namespace {

// Gives one font to the image and clock windows of the modules in the tables, skipping empty
// entries, and marks each window for repainting.
bool ModuleFound(int link, int id) {
    const int style = G_Module[link][id].I_Style;
    return style != kEmptyStyle && style != 0;
}

} // namespace

void ApplyLabelFontEverywhere(const LOGFONT& lf,
                              const std::function<bool(int link, int id)>& clockTakesFont) {
    // Links count from 1 here; slot 0 is not visited.
    for (int link = 1; link < kLinkSlots; ++link)
        for (int id = 0; id < kModuleIDs; ++id) {
            if (!ModuleFound(link, id)) continue;
            if (G_Module[link][id].I_Style != 19)
                for (int out = 0; out < kOutputs; ++out)
                    for (int k = 0; k < kImagesPerOutput; ++k)
                        if (W_ImageWnd* w = G_pImageWnd[link][id][out][k]) {
                            w->SetLabelFont(lf, 0);
                            w->Invalidate(TRUE);
                        }
            // The caller decides per module whether clocks follow. A refusal comes after the image
            // windows already have the font.
            if (!clockTakesFont(link, id)) continue;
            for (W_ClockWnd* c : G_pClockWnd[link][id])
                if (c) {
                    c->SetLabelFont(lf, 0);
                    c->Invalidate(TRUE);
                }
        }
}
