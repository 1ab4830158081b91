// The "Size" cascade of the image menu: fixed fractions of the canvas, the aspect commands, the
// square derive and the window size ratio dialog; each is applied to the module, and a type-17
// module's "Latest" is rewritten.
#include <vector>

#include "adjust/window_size_ratio.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_command_steps.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/module_window_read.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"

namespace {

constexpr DWORD kActiveAreaDate = 0x20140212;
// Width corrections of "1/4" on 1360- and 1392-pixel outputs: 6/1360 and 8/1392 in single precision.
constexpr float kCorrection1360 = 0.0044117649f, kCorrection1392 = 0.0057471264f;

bool IsBrennicYZ(const tmodule& m) {
    return G_ProductMode == 3 && (m.B_SubType == 'y' || m.B_SubType == 'z');
}

} // namespace

RECT W_ImageWnd::RectInControlClient() const {
    return CanvasRectOfWindow();
}

RECT W_ImageWnd::ControlClientRect() const {
    RECT r{};
    // Without a parent the rectangle stays all zero, and SizeCommand then works with a width and
    // height of 0.
    if (CWnd* parent = GetParent()) parent->GetClientRect(&r);
    return r;
}

// Full-screen images of the window's group raised in layer order, last member first.
void W_ImageWnd::GroupRaise() {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    const int g = OutputGroup(m, m_Output);
    if (!GroupFullScreenToBack(g)) return;
    // The members are collected first because the walk gives them in forward order and the raise
    // needs them backwards; the first member is thus raised last. Only members on this window's
    // link are kept.
    std::vector<std::pair<int, int>> members;
    ForEachGroupMember(g, [&](int link, int id, int sid) {
        if (link == m_Link) members.emplace_back(id, sid);
    });
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        const tmodule& member = G_Module[m_Link][it->first];
        if (member.B_FullScreen[it->second] != 1) continue;
        if (W_ImageWnd* w = StoredImageWnd(m_Link, it->first, it->second,
                                           member.B_FullScreenImage[it->second], "GroupRaise"))
            w->RaiseInLayerOrder(0);
    }
}

// Closing steps shared by the size and aspect commands, in a fixed order: OSD position, pending
// repaints, geometry commit, group raise. Families 17 and 18 do without the commit.
void W_ImageWnd::SizeFollowUp(bool osd, bool groupRaise, bool skipUpdate) {
    const int family = G_Module[m_Link][m_ModuleID].I_Style & 0x7F;
    if (osd) SendOwnOSDPosition();
    if (!skipUpdate) UpdateOutputWindows(m_Link, m_ModuleID);
    if (family != 17 && family != 18) CommitOutputGeometry();
    if (groupRaise) GroupRaise();
}

// Gives the image the canvas size divided by divisor in each direction and keeps its top left
// corner. The clamped rectangle is stored as rates and then applied; stacking and the closing
// steps follow. The divisor must not be 0.
void W_ImageWnd::SizeCommand(int divisor, bool skipUpdate) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    const int type = m.I_Style, family = type & 0x7F;
    // Choosing a fixed size gives up the aspect lock in bit 7 and keeps the other bits: 0xA1
    // becomes 0x21.
    im.I_AspectMode &= 0x7F;
    const RECT client = ControlClientRect(), R = RectInControlClient();
    const SIZE canvas = CanvasExtent();
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    int correction = 0;
    // Only "1/4" is corrected. Adding 0.5 before the cast rounds to the nearest pixel: on a
    // 1360-pixel output with a client width of 1360 the correction is 6, and the image gets (1360
    // - 6) / 2 = 677 pixels.
    if (divisor == 2 && !IsBrennicYZ(m)) {
        const int W = m.B_OutputSize[m_Output].width;
        if (W == 1360) correction = static_cast<int>(static_cast<float>(cw) * kCorrection1360 + 0.5f);
        if (W == 1392) correction = static_cast<int>(static_cast<float>(cw) * kCorrection1392 + 0.5f);
    }
    RECT r{R.left, R.top, R.left + (cw - correction) / divisor, R.top + ch / divisor};
    // Clamping comes before the rates are stored, so the record takes the clamped rectangle.
    ClampImageRect(m_Link, m_ModuleID, &r, canvas.cx, canvas.cy);
    SetImageRates(m_Link, m_ModuleID, m_Image, r.left, r.top, r.right, r.bottom, canvas.cx, canvas.cy,
                  m_Output);
    ApplyGeometry(m_Link, m_ModuleID, m_Image, 1, m_Output, 0);
    // For these modules the command ends here, without stacking or closing steps.
    if (IsBrennicYZ(m)) return;

    const DWORD bios = G_ZOLNet[m_Link].m_BIOSver[m_ModuleID];
    if (G_ProductMode == 2 && bios >= kActiveAreaDate && (im.I_AspectMode & 0x20) &&
        ((m.B_ParamBlock[m_Output] >> m_Image) & 1)) {
        const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
        // The window is read back after the new size has been applied. Its aspect pair is kept for
        // PaintStatusTexts even when the rectangle itself is not taken.
        const ModuleWindowRect area = ReadModuleWindowRect(m_Link, m_ModuleID, m_Image, W, H);
        m_DetectedAspectX = area.aspectX;
        m_DetectedAspectY = area.aspectY;
        // Only a rectangle with a size that lies within the output is taken.
        if (!im.I_IsFullScreen && area.inside) {
            SetGoalRatesFromModuleWindow(im, area, W, H);
            ApplyGeometry(m_Link, m_ModuleID, m_Image, 0, m_Output, 0);
        }
    }
    if (IsFourWindowFamily(type)) {
        RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
    } else if (GroupFullScreenToBack(OutputGroup(m, m_Output))) {
        // In product mode 2 such a group keeps its stacking as it is.
        if (G_ProductMode != 2) GroupRaise();
    } else {
        const bool quiet = family == 13 || family == 15 || family == 16 || type == 17 || type == 18;
        BringToTop(quiet ? 0 : 1);
    }
    // The group raise is passed as false because the stacking has been dealt with just above.
    SizeFollowUp(type != 17, false, skipUpdate);
    if (type == 17) WriteLatestOfSubID(m_Link, m_ModuleID, 0);
}

// The number in each handler's name is the square of its divisor, that is how many such images
// fill the canvas: 4 is 2 x 2 and 64 is 8 x 8.
void W_ImageWnd::OnSize1() {
    SizeCommand(1, false);
}
void W_ImageWnd::OnSize4() {
    SizeCommand(2, false);
}
void W_ImageWnd::OnSize9() {
    SizeCommand(3, false);
}
void W_ImageWnd::OnSize16() {
    SizeCommand(4, false);
}
void W_ImageWnd::OnSize25() {
    // The true leaves out the UpdateOutputWindows step of SizeFollowUp.
    SizeCommand(5, true);
}
void W_ImageWnd::OnSize36() {
    SizeCommand(6, false);
}
void W_ImageWnd::OnSize64() {
    SizeCommand(8, false);
}

void W_ImageWnd::OnView16x9Image4x3() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    if (!IsFourWindowFamily(m.I_Style)) {
        if (im.I_IsFullScreen) return;
        // On this path no rates are changed; ApplyGeometry below runs with the flag set.
        m_DeriveWidth = 1;
    } else {
        const SIZE canvas = CanvasExtent();
        RECT r = RectInControlClient();
        // The width is set to the height and the left edge stays: an image of 400 x 225 at left
        // 100 gets right 325.
        r.right = r.left + (r.bottom - r.top);
        ClampImageRect(m_Link, m_ModuleID, &r, canvas.cx, canvas.cy);
        SetImageRates(m_Link, m_ModuleID, m_Image, r.left, r.top, r.right, r.bottom, canvas.cx, canvas.cy,
                      m_Output);
    }
    ApplyGeometry(m_Link, m_ModuleID, m_Image, 1, m_Output, 0);
    RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
    SizeFollowUp(true, true, false);
}

void W_ImageWnd::OnInputAspectRatio() {
    D_WindowSizeRatio dialog(this);
    dialog.DoModal();
    // The result of DoModal is not read, so these steps run however the dialog was closed.
    RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
    SendOwnOSDPosition();
}

namespace {

// The aspect pair and code set and the image fitted to it; false when nothing more is to be done.
bool SetAspect(W_ImageWnd& w, bool wide) {
    tmodule& m = G_Module[w.m_Link][w.m_ModuleID];
    timage& im = m.B_Image[w.m_Output][w.m_Image];
    RECT client{};
    if (CWnd* parent = w.GetParent()) parent->GetClientRect(&client);
    const auto fit = [&] {
        FitImageToAspect(w.m_Link, w.m_ModuleID, w.m_Image, im.I_AspectX, im.I_AspectY, client.left,
                         client.top, client.right, client.bottom, w.m_Output);
    };
    if (IsBrennicYZ(m)) {
        im.I_AspectX = wide ? 16 : 4;
        im.I_AspectY = wide ? 9 : 3;
        // Bit 7, the aspect lock, is kept; all other bits are replaced by the code 1 or 0.
        im.I_AspectMode = static_cast<BYTE>((im.I_AspectMode & 0x80) | (wide ? 1 : 0));
        fit();
        w.ApplyGeometry(w.m_Link, w.m_ModuleID, w.m_Image, 1, w.m_Output, 0);
        // The geometry has been applied already, and false keeps the caller from applying it a
        // second time.
        return false;
    }
    // A full-screen image keeps its aspect fields and its geometry, except in the four-window
    // family.
    if (im.I_IsFullScreen && !IsFourWindowFamily(m.I_Style)) return false;
    if (wide) {
        im.I_AspectX = 16, im.I_AspectY = 9;
        // Here only bit 7 survives, while the 4:3 branch keeps the whole high half: from 0xB1,
        // 16:9 gives 0x81 and 4:3 gives 0xB0.
        im.I_AspectMode = static_cast<BYTE>((im.I_AspectMode & 0x80) | 1);
    } else {
        im.I_AspectX = 4, im.I_AspectY = 3;
        im.I_AspectMode &= 0xF0;
    }
    if (m.I_Style == 17) WriteLatestOfSubID(w.m_Link, w.m_ModuleID, 0);
    fit();
    return true;
}

} // namespace

// Goes on only when SetAspect returns true; false means either that nothing was changed or that
// the change has been applied already.
void W_ImageWnd::OnSetAspect4x3() {
    if (!SetAspect(*this, false)) return;
    ApplyGeometry(m_Link, m_ModuleID, m_Image, 1, m_Output, 0);
    SizeFollowUp(true, G_ProductMode != 2, false);
}

void W_ImageWnd::OnSetAspect16x9() {
    if (!SetAspect(*this, true)) return;
    ApplyGeometry(m_Link, m_ModuleID, m_Image, 1, m_Output, 0);
    SizeFollowUp(true, G_ProductMode != 2, false);
}

void W_ImageWnd::OnLockAspectRatio() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    // The toggle touches bit 7 alone, so the aspect code stays: 0x81 becomes 0x01 and the next
    // call brings it back.
    m.B_Image[m_Output][m_Image].I_AspectMode ^= 0x80;
    ApplyGeometry(m_Link, m_ModuleID, m_Image, 1, m_Output, 0);
    SizeFollowUp(true, G_ProductMode != 2, false);
    // "Latest" is written last, after the toggled lock has been applied to the module.
    if (m.I_Style == 17) WriteLatestOfSubID(m_Link, m_ModuleID, 0);
}
