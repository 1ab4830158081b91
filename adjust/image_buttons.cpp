// The image buttons' colours and the pair stacking of the four-window families.
#include "adjust/image_buttons.h"

#include <algorithm>

#include "controlwnd/group_walk.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/paint/image_colours.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0);

// Gives all three bars the same colour, so the button looks like one plain swatch.
void Solid(W_3DButton& b, COLORREF c) {
    const COLORREF bars[3] = {c, c, c};
    b.SetColors(3, bars);
}

} // namespace

void SetImageButtonColors(W_3DButton (&buttons)[8], int link, int id, int output) {
    // An index out of range leaves the buttons as they are.
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || output < 0 || output >= kOutputs)
        return;
    const tmodule& m = G_Module[link][id];
    // The low seven bits give the family, so a style of 0x8B is family 11. Further down, 17 and 18
    // are compared with the whole style and match only when the top bit is clear.
    const int family = m.I_Style & 0x7F;
    const timage* images = m.B_Image[output];
    if (family == 8 || family == 9) {
        const COLORREF fixed[4] = {kRed, kGreen, kBlue, kYellow};
        for (int n = 0; n < 4; ++n)
            Solid(buttons[n], fixed[n]);
        return;
    }
    if (family == 11) {
        // Buttons 0 and 2 follow the VGA input of their image. An input outside 0 to 9 has no
        // entry in the colour table, so that button keeps its old colours.
        for (int n : {0, 2})
            if (const int c = images[n].I_VgaInput; c >= 0 && c < 10) Solid(buttons[n], G_VgaInputColour[c]);
        Solid(buttons[1], kGreen);
        Solid(buttons[3], kYellow);
        return;
    }
    const int count = family == 15 || family == 16 || m.I_Style == 17 || m.I_Style == 18 ? 6 : 3;
    // All six border colours are read each time, but SetColors is told to use only the first count
    // of them.
    const auto fromImage = [&](int n) {
        COLORREF bars[6];
        for (int k = 0; k < 6; ++k)
            bars[k] = RGB(images[n].I_BorderColor[k][0], images[n].I_BorderColor[k][1],
                          images[n].I_BorderColor[k][2]);
        buttons[n].SetColors(count, bars);
    };
    for (int n = 0; n < 4; ++n)
        fromImage(n);
    // Only counts of 5, 6 and 8 add buttons beyond the first four: with 6 images, n runs over 4
    // and 5. Any other count leaves those buttons untouched.
    const int images5to8 = m.B_ImageCount[output] == 5   ? 1
                           : m.B_ImageCount[output] == 6 ? 2
                           : m.B_ImageCount[output] == 8 ? 4
                                                         : 0;
    for (int n = 4; n < 4 + images5to8; ++n)
        fromImage(n);
    // Comes after the loop because it replaces the colours fromImage has just set on the fifth
    // button.
    if (m.B_ImageCount[output] == 5 && m.I_Style == 18) Solid(buttons[4], kYellow);
}

void RaiseImagePair(int link, int id, int output, int image,
                    const std::function<void(W_ImageWnd&)>& beforeSend) {
    if (image < 0 || image >= kImagesPerOutput) return;
    tmodule& m = G_Module[link][id];
    // Images above 3 share the last pair's stacking: image 6 gives step 3 and partner 2. The
    // window raised and the index sent to the module stay those of image itself.
    const int step = std::min(image, 3), partner = step ^ 1;
    W_ImageWnd* self = G_pImageWnd[link][id][output][image];
    // The partner goes up first so that the chosen window ends above it; a partner marked I_ToBack
    // is not raised.
    if (m.B_Image[output][partner].I_ToBack != 1)
        if (W_ImageWnd* other = G_pImageWnd[link][id][output][partner]) {
            other->BringWindowToTop();
            other->Redraw();
        }
    if (self) self->BringWindowToTop();
    // The series lists the partner first and the front image last. Image 0 writes {1, 0} to
    // B_WndSeries_Slave1 and {1, 0} to B_SlaveSeries.
    int* series = step < 2 ? m.B_WndSeries_Slave1 : m.B_WndSeries_Slave2;
    series[0] = partner;
    series[1] = step;
    m.B_SlaveSeries[0] = step < 2 ? 1 : 0;
    m.B_SlaveSeries[1] = step < 2 ? 0 : 1;
    if (self) {
        self->UpdateWindow();
        // Runs after the window is repainted and before the module is told to raise it. Without a
        // window the callback is skipped, but the module is still told.
        if (beforeSend) beforeSend(*self);
    }
    const int mode = G_OutputModeCode[std::clamp(m.B_OutputMode[output], 0, kOutputModeCount - 1)];
    G_ZOLNet[link].ZOL_BringToTop(id, mode, image, 0);
}

// A window group shows, on each member, the open images (product mode 1: but the one its layer list
// keeps hidden) and raises the member's full-screen image in layer order.
void ShowWindowGroupImages(int link, int id, int output) {
    const int group = G_Module[link][id].B_GroupIndex[output];
    if (group >= kMaxGroups || G_GroupLayoutFullScreen[group] != 1) return;
    ForEachGroupMember(group, [](int memberLink, int memberID, int sid) {
        const tmodule& member = G_Module[memberLink][memberID];
        const int n = std::clamp<int>(member.B_ImageCount[sid], 0, kImagesPerOutput);
        for (int i = 0; i < n; ++i) {
            W_ImageWnd* w = G_pImageWnd[memberLink][memberID][sid][i];
            if (!w) continue;
            const bool open = member.B_Image[sid][i].I_IsOpen == 1;
            // Modes 0 and 2 show every open image, and mode 1 all but the one in B_LayerOrder[6].
            // In any other mode, open images are hidden as well.
            const bool shown = open && (G_ProductMode == 0 || G_ProductMode == 2 ||
                                        (G_ProductMode == 1 && i != member.B_LayerOrder[6]));
            w->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        }
        // Raised after the loop, once each window's visibility is settled.
        if (member.B_FullScreen[sid] == 1)
            if (const int f = member.B_FullScreenImage[sid]; f >= 0 && f < kImagesPerOutput)
                if (W_ImageWnd* w = G_pImageWnd[memberLink][memberID][sid][f]) w->RaiseInLayerOrder(0);
    });
}
