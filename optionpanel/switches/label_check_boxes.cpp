// The panel's label check boxes: the label of image n switched on and off, bitmap labels sent again,
// the canvas repainted.
#include <algorithm>

#include "image_switch_support.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "panel_rules.h"

namespace {

// Toggles bit 0 of an image's I_Flags and carries the change to its window and, for bitmap labels,
// to the module. The flag changes first; then come the label, the repaint, the optional read-back
// and the geometry, and last the group raise. In product mode 2, boxes 1 to 4 hold m_CanvasOnly on
// the output 0 window from the start until just before the group raise, so a return added in
// between would leave it set.
constexpr DWORD kBitmapLabelDate = 0x20060101;
constexpr DWORD kReadBackDate = 0x20140212;
constexpr WORD kBitmapStyleWord = 0x6730;
constexpr char kChipWindowRect = static_cast<char>(0x82);

using image_switch::Window;

// Step 6: the window's rectangle as the module holds it. A failed read or a zero size leaves the
// rates; the rates stay within the output.
void ReadBackGeometry(int link, int id, int sid, int i) {
    tmodule& m = G_Module[link][id];
    timage& im = m.B_Image[sid][i];
    // Eight bytes of x, y, width and height, followed by two aspect bytes.
    char block[10] = {};
    const int r = G_ZOLNet[link].RUV_8000_Parameter(id, i, 1, kChipWindowRect, 0, sizeof block, block, 0);
    // A result of 0 or a low byte of 0xFF counts as a failed read.
    const bool read = r != 0 && (r & 0xFF) != 0xFF;
    W_ImageWnd* wnd = Window(link, id, sid, i);
    if (read && wnd) {
        wnd->m_DetectedAspectX = static_cast<BYTE>(block[8]);
        wnd->m_DetectedAspectY = static_cast<BYTE>(block[9]);
    }
    // The aspect bytes are taken over even in full screen, but the rates are not, so the windowed
    // rectangle survives.
    if (!read || im.I_IsFullScreen) return;
    const auto word = [&](int k) {
        // High byte first; the BYTE casts prevent sign extension. 0x07, 0x80 gives 1920.
        return (static_cast<BYTE>(block[k]) << 8) | static_cast<BYTE>(block[k + 1]);
    };
    const int x = word(0), y = word(2), w = word(4), h = word(6);
    const int W = m.B_OutputSize[sid].width, H = m.B_OutputSize[sid].height;
    if (w == 0 || h == 0 || W <= 0 || H <= 0) return;
    const auto rate = [](int v, int side) { return std::clamp(static_cast<double>(v) / side, 0.0, 1.0); };
    im.I_CropGoalLeftRate = rate(x, W);
    im.I_CropGoalTopRate = rate(y, H);
    // The right edge is x + w, not w: x = 960 and w = 1200 on a width of 1920 give 1.125, which is
    // clamped to 1.
    im.I_CropGoalRightRate = rate(x + w, W);
    im.I_CropGoalBottomRate = rate(y + h, H);
    if (wnd) wnd->ApplyGeometry(link, id, i, 0, sid, 0);
}

} // namespace

void D_Option::SwitchLabel(int n) {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs || n < 1 ||
        n > kSlots)
        return;
    const int i = n - 1;
    const bool upper = n <= 4; // boxes 5 to 8 address output 0
    const int out = upper ? sid : 0;
    tmodule& m = G_Module[link][id];
    timage& im = m.B_Image[out][i];
    W_ImageWnd* wnd = Window(link, id, out, i);
    W_ImageWnd* noSend = upper && G_ProductMode == 2 ? Window(link, id, 0, i) : nullptr;
    if (noSend) noSend->m_CanvasOnly = 1;

    const DWORD fw = ModuleBIOSDate(link, id);
    const int family = m.I_Style & 0x7F;
    const bool family15Bitmaps = fw > kBitmapLabelDate && family == 15;
    const bool type17Bitmaps = m.I_Style == 17 && m.B_BoardCode == kBitmapStyleWord;
    if (im.I_Flags & 1) {
        im.I_Flags &= 0xFE;
        image_switch::SendLabelSettings(wnd);
    } else {
        // With bitmap labels the other flag bits survive, so 0x02 becomes 0x03; otherwise the
        // flags become exactly 1.
        im.I_Flags = family15Bitmaps || type17Bitmaps ? im.I_Flags | 1 : 1;
        // In a full-screen layout the label is placed only when this image is the one the layout
        // shows.
        if (upper && m.I_IsFullScreenLayout() == 1) {
            if (m.I_FullScreenLayoutImage == i) image_switch::RefreshLabelPlacement(wnd);
        } else {
            const int flags = m.B_Image[sid][i].I_Flags;
            if ((family15Bitmaps && (flags & 0xFE)) || (type17Bitmaps && (flags & 2)))
                SendBmpLabel(link, id, 0, i);
            if (m.I_IsVgaRouterLayout() == 0 || m.I_VgaRouterLayoutImage == i)
                image_switch::RefreshLabelPlacement(wnd);
        }
    }

    static constexpr int kOwnLabelFamilies[] = {13, 14, 15, 17, 18, 20};
    // For families outside the list the OSD text is sent again for the top image of the pair,
    // which is entry 1: box 3 reads B_WndSeries_Slave2[1].
    if (upper && !image_switch::AnyLayoutActive(m) &&
        std::find(std::begin(kOwnLabelFamilies), std::end(kOwnLabelFamilies), family) ==
            std::end(kOwnLabelFamilies)) {
        const int t = n <= 2 ? m.B_WndSeries_Slave1[1] : m.B_WndSeries_Slave2[1];
        if (W_ImageWnd* top = Window(link, id, sid, t)) top->SendOSDText(link, id, t);
    }
    // The stored count is clamped, so it can't run past the window table.
    for (int k = 0; k < std::clamp<int>(m.B_ImageCount[out], 0, kImagesPerOutput); ++k)
        if (W_ImageWnd* w = Window(link, id, out, k)) w->Invalidate(TRUE);
    if (upper && G_ProductMode == 2 && fw >= kReadBackDate && (im.B_ImageState & 0x20) &&
        (m.ModuleOptionBits() & 1))
        ReadBackGeometry(link, id, sid, i);
    if (im.B_ImageState & 0x80) {
        // A to-back image of type 17 in a window group keeps its place: its geometry is not
        // applied again.
        const bool held = m.I_Style == 17 && panel_rules::WindowGroup(m.B_GroupIndex[0]) && im.I_ToBack;
        if (!held && wnd) wnd->ApplyGeometry(link, id, i, 0, n == 1 ? sid : 0, 0);
    }
    if (noSend) noSend->m_CanvasOnly = 0;
    image_switch::WindowGroupRaise(link, id, sid);
}
