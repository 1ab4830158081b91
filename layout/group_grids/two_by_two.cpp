// "2x2", "2x2  ( 4:3 )" and "2x2  ( 16:9 )": each member made current in turn and its images put
// four to its output, plain halves or windows of that aspect around the centre.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "group_grid_run.h"
#include "imagewnd/image_wnd.h"
#include "layout/module_windows.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"

namespace {

constexpr DWORD kOSDLabelDate = 0x20070723;

// The label strip above image i in the aspect layouts: the label font heights for families 13 and
// 14 and types 17 and 18, the table of the OSD firmware for a family-15 bitmap label.
int AspectLabelHeight(int link, int id, int sid, int i) {
    const tmodule& m = G_Module[link][id];
    const timage& im = m.B_Image[sid][i];
    // Without the label flag the strip takes no height, whatever size code is stored.
    if (!(im.I_Flags & 1)) return 0;
    const int family = m.I_Style & 0x7F, code = im.I_LabelSize & 0x0F;
    if (family == 13 || family == 14 || m.I_Style == 17 || m.I_Style == 18)
        return LabelHeight(G_LabelFontHeight, code);
    // Boards whose firmware date lies before the limit take their heights from a different table,
    // so the same size code can give another strip height.
    if (family == 15 && (im.I_LabelSize & 0x80))
        return LabelHeight(ModuleOSDDate(link, id) < kOSDLabelDate ? G_LabelHeightPlain15 : G_LabelFontHeight,
                           code);
    return 0;
}

// aspect is 0 for plain halves, 1 for 4:3 and 2 for 16:9. It decides both how images are placed
// and which finishing steps run.
void RunTwoByTwo(W_ControlWnd& w, BYTE aspect) {
    w.m_TwoByTwoAspect = aspect;
    GroupGridRun run(w);
    GridFinish finish;
    finish.clock = false;
    // The plain layout runs the raiseFirst and series steps, the two aspect layouts relayout in
    // their place; fourWindowEarly belongs to 16:9 alone.
    finish.raiseFirst = aspect == 0;
    finish.series = aspect == 0;
    finish.relayout = aspect != 0;
    finish.fourWindowEarly = aspect == 2;
    run.ForMembers([&](int, int id, int sid) {
        const tmodule& m = G_Module[run.link][id];
        // Members dropped here never become current in the option panel. The chain test comes
        // after the selection, so a module outside the chain is still selected but not placed.
        if (m.I_Style == 19 || m.I_Style == 20 || GroupGridRun::Excluded15(m)) return;
        if (w.m_pOption) {
            // The panel counts modules from 1, the tables from 0.
            w.m_pOption->SelectModuleID(id + 1);
            if (aspect == 0) w.m_pOption->SelectSubID(sid, 1);
        }
        if (!run.InChain(id)) return;
        const int type = m.I_Style, family = type & 0x7F;
        // Type 18 is handled here only while bit 7 of its subtype is clear; with the bit set it
        // falls to the next branch and is placed as a quad.
        if (type == 18 && !(m.B_SubType & 0x80)) {
            if (aspect == 0 && (m.B_OutputModeOption & 1)) {
                w.RefitOstrellPresets(id, 0, 0, 0);
            } else {
                // In the plain layout a module without the option bit is not placed here at all;
                // only its latest preset is saved.
                if (aspect != 0) w.PlaceQuadAroundCentre(id, sid, aspect, &run.n);
                if (w.m_pOption) w.m_pOption->SaveLatestPreset(id, sid, 2);
            }
        } else if (family == 13 || (family == 15 && m.BoardVariant == 0) || type == 18) {
            // The counter of the run is passed by address, as in the branch above, so the quad
            // call works on the same count as the rest of the run.
            w.PlaceQuadAroundCentre(id, sid, w.m_TwoByTwoAspect, &run.n);
        } else if (aspect == 0) {
            run.PlaceImages(id, sid, TilePlain2x2, false);
        } else {
            run.PlaceImages(
                id, sid,
                [&](const GridCell& c) {
                    // An image without a window falls back to a default size of 816 x 465.
                    const W_ImageWnd* wnd = ModuleImageWnd(run.link, id, sid, c.image);
                    return TileAspect2x2(c, aspect, wnd ? wnd->m_DefaultWidth : 816,
                                         wnd ? wnd->m_DefaultHeight : 465,
                                         AspectLabelHeight(run.link, id, sid, c.image));
                },
                false);
        }
        // Runs after every branch above, whether or not the branch placed an image.
        run.FinishMember(id, sid, finish);
    });
    run.End();
}

} // namespace

void W_ControlWnd::OnGroupLayout2x2() {
    RunTwoByTwo(*this, 0);
}

void W_ControlWnd::OnGroupLayout2x2Aspect4x3() {
    RunTwoByTwo(*this, 1);
}

void W_ControlWnd::OnGroupLayout2x2Aspect16x9() {
    RunTwoByTwo(*this, 2);
}
