// Bringing an image to the top of its output: the plain raise, the family-17 layer list and the
// module kept in step with ZOL_BringToTop.
#include <cstdio>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/layer_rules.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"

namespace {

constexpr DWORD kGroupFullScreenDate = 0x20120530;
constexpr DWORD kClockLayerDate = 0x20060427;

// Prints eight positions whatever the image count, one-based, so a stored 0 shows as 1. With byte
// entries a number has at most three digits, so the text needs at most 39 of the 96 characters.
void TraceLayerList(const BYTE* order) {
    char line[96];
    std::snprintf(line, sizeof line, "Top Wnd %d %d %d %d %d %d %d %d", order[0] + 1, order[1] + 1,
                  order[2] + 1, order[3] + 1, order[4] + 1, order[5] + 1, order[6] + 1, order[7] + 1);
    TraceDataEx(0, line, 0, nullptr, 0);
}

} // namespace

// A window without a parent yields 0, which callers take as device traffic being allowed.
int W_ImageWnd::NoDeviceIO() const {
    return m_pParent ? m_pParent->m_NoDeviceIO : 0;
}

// Walks the list from its end because each raise covers the windows raised before it: the order 2,
// 0, 1 raises 1, then 0, then 2, leaving 2 on top. Passing -1 skips nothing, since the entries are
// bytes.
void W_ImageWnd::RestackLayerList(int skipImage) {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    for (int k = m.B_ImageCount[m_Output] - 1; k >= 0; --k) {
        const int entry = m.B_LayerOrder[k];
        if (entry == skipImage) continue;
        RaiseAndRedraw(StoredImageWnd(m_Link, m_ModuleID, m_Output, entry, "layer entry"));
    }
}

// Family 17 first edits B_LayerOrder and then rebuilds the window stack from it; the other
// families raise windows by image index. Paths that return before BringToTopTail leave the
// recorded top image and the layout selection as they were.
void W_ImageWnd::BringToTop(int send) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const int family = m.I_Style & 0x7F;
    if (m.I_Style == 19) return;
    const int g = OutputGroup(m, m_Output);
    const int fs = m.B_FullScreenImage[m_Output];
    const int count = m.B_ImageCount[m_Output];
    const bool toBack = GroupFullScreenToBack(g);
    if (family != 17) {
        const bool fiveInputs = m.I_Style == 18 && (m.B_SubType & 0x80);
        if (fiveInputs && !(m.B_DVIFullScreen & 1)) {
            if (W_ImageWnd* cascade = G_pImageWnd[m_Link][m_ModuleID][m_Output][4]) cascade->Redraw();
        }
        if (!IsFourWindowFamily(m.I_Style) && m.I_Style < 255) {
            // For style 18 the loop starts at image 3, so image 4 is not raised along with the
            // others.
            const int last = (m.I_Style == 18 ? 4 : count) - 1;
            const bool ownOnly = m.I_Style == 20 && m.B_SubType == 0;
            // Counting down leaves the lowest index nearest the top. This window is left out here
            // and raised after the loop, so it ends above them.
            for (int i = last; i >= 0 && !ownOnly; --i)
                if (i != m_Image && i < kImagesPerOutput)
                    RaiseAndRedraw(G_pImageWnd[m_Link][m_ModuleID][m_Output][i]);
            BringWindowToTop();
        }
        Redraw();
        BringToTopTail(send);
        return;
    }
    const DWORD fw = ModuleBIOSDate(m_Link, m_ModuleID);
    const bool locked = IsLayerLocked(m_Link, m_ModuleID);
    if (G_ProductMode == 2 && fw > kGroupFullScreenDate && GroupFullScreen(g) && !toBack) {
        // A locked list ends the call here, whereas the next branch still restacks the windows of
        // a locked module in their existing order.
        if (locked) return;
        MoveToFrontOfTopQuad(m.B_LayerOrder, m_Image);
        RestackLayerList(-1);
    } else if (G_ProductMode == 2) {
        // The full-screen image is the one kept behind the others, so it can't be raised.
        if (toBack && fs == m_Image) return;
        if (!locked && m.B_LayerOrder[0] != m_Image && fs != m_Image)
            MoveToFrontOfTopQuad(m.B_LayerOrder, m_Image);
        // Leaving the full-screen window out of the raises keeps it below the windows that are
        // raised.
        RestackLayerList(toBack ? fs : -1);
        TraceLayerList(m.B_LayerOrder);
        RaiseLayerClock(m_Link, m_ModuleID, m_Output);
        if (!locked) BringToTopTail(send);
        return;
    } else {
        if (toBack && fs == m_Image) return;
        if (m.B_LayerOrder[0] != m_Image) {
            if (m.B_FullScreen[m_Output] == 1 && toBack) {
                // This call may rewrite B_LayerOrder itself, which is why two of its results
                // restack at once and bypass the pair and quad rule below.
                switch (FullScreenLayerCase(m.B_LayerOrder, m.B_SubType, m_Image, fs)) {
                case FullScreenCase::Stop:
                    return;
                case FullScreenCase::RestackAndStop:
                    ApplyLayerOrder(0);
                    return;
                case FullScreenCase::RestackSendStop:
                    ApplyLayerOrder(send);
                    return;
                case FullScreenCase::LayerRule:
                    break;
                }
            }
            // If the rule refuses the move, the list is unchanged and the restack below repeats
            // the old order.
            BringUpInLayerList(m.B_LayerOrder, m.B_SubType, m_Image);
        }
        RestackLayerList(toBack ? fs : -1);
    }
    TraceLayerList(m.B_LayerOrder);
    RaiseLayerClock(m_Link, m_ModuleID, m_Output);
    BringToTopTail(send);
}

// Sends the raise to the module only if the image differs from the recorded top, then records it.
// Image 4 of a style 18 module with subtype bit 0x80 does neither, but still goes through the
// clock and layout steps.
void W_ImageWnd::BringToTopTail(int send) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const bool cascadeImage = m.I_Style == 18 && (m.B_SubType & 0x80) && m_Image == 4;
    if (!cascadeImage) {
        if (send && m.B_WndTop_ZOL4x[m_Output] != m_Image)
            G_ZOLNet[m_Link].ZOL_BringToTop(m_ModuleID, StackModeCode(m, m_Output), m_Image, 0);
        m.B_WndTop_ZOL4x[m_Output] = m_Image;
    }
    const bool capable = IsClockCapable(m_Link, m_ModuleID);
    bool raise = capable;
    // With device traffic off, the clock flags and the group's full-screen state are not
    // consulted; being clock capable is enough to get this far.
    if (!NoDeviceIO()) {
        const bool groupShow =
            GroupFullScreen(OutputGroup(m, m_Output)) && G_IsSystem_agi == 1 && G_LinkInUse[m_Link] == 1;
        raise = capable && !groupShow && (m.B_Clock[m_Output].ClockFlags & 1);
    }
    if (raise) {
        // From this firmware date on, a module with a clock font raises its clock only if the
        // output's clock layer is 1.
        if (ModuleBIOSDate(m_Link, m_ModuleID) >= kClockLayerDate && m.B_ClockFont != 0)
            raise = m.B_ClockLayer[m_Output] == 1;
        if (raise) RaiseClockWnd(m_Link, m_ModuleID, m_Output);
    }
    if (G_ProductMode != 2 && G_ProductMode != 3 && m_pParent && m_pParent->m_pModuleLayoutWnd)
        m_pParent->m_pModuleLayoutWnd->SelectModule(m_Link, m_ModuleID);
}

// With send 1 the module gets a raise for each window raised here, with 2 only for this image, and
// with 0 none. Going from the list's end to its front makes entry 0 the last one raised on both
// sides.
void W_ImageWnd::ApplyLayerOrder(int send) {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    const int fs = GroupFullScreenToBack(OutputGroup(m, m_Output)) ? m.B_FullScreenImage[m_Output] : -1;
    for (int k = m.B_ImageCount[m_Output] - 1; k >= 0; --k) {
        const int entry = m.B_LayerOrder[k];
        if (entry == fs) continue;
        W_ImageWnd* w = StoredImageWnd(m_Link, m_ModuleID, m_Output, entry, "layer entry");
        // An entry without a window is skipped before the send, so the module gets no message for
        // it either.
        if (!w) continue;
        w->BringWindowToTop();
        if (send == 1 || (send == 2 && entry == m_Image))
            G_ZOLNet[m_Link].ZOL_BringToTop(m_ModuleID, StackModeCode(m, m_Output), entry, 0);
        w->Redraw();
    }
    RaiseLayerClock(m_Link, m_ModuleID, m_Output);
}
