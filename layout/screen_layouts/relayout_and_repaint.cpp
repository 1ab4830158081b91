// The full-screen layout that an older module's preset left: taken once after start-up or a reset,
// with the state of every image saved as the full-screen layout saves it.
#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "layout/layout_snapshot.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_panel_fields.h"
#include "optionpanel/option_panel.h"

namespace {

// Value of I_LastPlacedImage that means no image has to be placed again at the end.
constexpr int kNoImage = 5;

// The packed sources into images 0 to 3: images 0 and 2 from B_LayoutSources (family 11: their
// Marcato VGA sources), images 1 and 3 from B_LayoutSources2.
void UnpackSources(tmodule& m) {
    timage* im = m.B_Image[0];
    // The high half of each packed value belongs to the lower image number: 0x31 in the first one
    // gives 3 to image 0 and 1 to image 2.
    const int a = m.B_LayoutSources(), b = m.B_LayoutSources2();
    const bool vga = (m.I_Style & 0x7F) == 11;
    (vga ? im[0].I_VgaInput : im[0].I_Source) = (a >> 4) & 0x0F;
    (vga ? im[2].I_VgaInput : im[2].I_Source) = a & 0x0F;
    im[1].I_Source = (b >> 4) & 0x0F;
    im[3].I_Source = b & 0x0F;
}

void SaveAndFill(W_ControlWnd& wnd, int link, int id) {
    tmodule& m = G_Module[link][id];
    const int count = LayoutImageCount(m, 0);
    // Hides the windows of output 0 in all slots, also those past the image count.
    // RelayoutAndRepaint shows the open ones again once the layout is done.
    for (W_ImageWnd* w : G_pImageWnd[link][id][0])
        if (w) w->ShowWindow(SW_HIDE);
    for (int i = 0; i < count; ++i) {
        // The snapshot and both saved sources must be taken before SetFullOutputRates and
        // UnpackSources overwrite the live fields, or the earlier state could not be restored.
        TakeSnapshotLeavingCrop(link, id, 0, i);
        timage& im = m.B_Image[0][i];
        im.I_SavedInsidevariValue = im.I_Source;
        im.I_SavedVgaSource = im.I_VgaInput;
        SetFullOutputRates(im);
    }
    // Stored while the images still carry their old sources; the unpacking below replaces them.
    StoreSeries(wnd, link, id);
    UnpackSources(m);
    for (int i = 0; i < count; ++i) {
        W_ImageWnd* w = LayoutWindow(link, id, 0, i);
        if (!w) continue;
        w->m_ismoveimage = 0;
        timage& im = m.B_Image[0][i];
        // A closed image gets no full-screen flag and no geometry, but its window still loses the
        // sizing frame below.
        if (im.I_IsOpen) {
            im.I_IsFullScreen = 1;
            w->ApplyGeometry(link, id, i, 0, 0, 0);
            w->Redraw();
            w->UpdateWindow();
            w->Invalidate(TRUE);
        }
        w->ModifyStyle(WS_THICKFRAME, 0);
    }
    const int last = G_ModulePanelFields[link][id].I_LastPlacedImage;
    if (last == kNoImage) return;
    // Runs after the loop so that the last placed image has the final ApplyGeometry call. An index
    // at or past the count is ignored.
    if (W_ImageWnd* w = LayoutWindow(link, id, 0, last); w && last < count) {
        w->ApplyGeometry(link, id, last, 1, 0, 0);
        w->Invalidate(TRUE);
    }
}

} // namespace

void W_ControlWnd::RelayoutAndRepaint(int link, int id) {
    // Link slot 0 is refused too; valid links start at 1.
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    int& saved = G_ModulePanelFields[link][id].I_LayoutStateSaved;
    if (saved == 0) {
        // Set before the work starts, so a nested call cannot save the state a second time, when
        // the images already have full output rates.
        saved = 1;
        SaveAndFill(*this, link, id);
    }
    const tmodule& m = G_Module[link][id];
    // Done on each call, even when the state was saved long ago, so window visibility follows
    // I_IsOpen again.
    for (int i = 0; i < LayoutImageCount(m, 0); ++i)
        if (W_ImageWnd* w = LayoutWindow(link, id, 0, i))
            w->ShowWindow(m.B_Image[0][i].I_IsOpen ? SW_SHOW : SW_HIDE);
    if (m_pOption) m_pOption->RefreshPanel();
    RefreshMenuState(link, id, 0);
}
