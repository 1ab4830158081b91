// The two-click image swap: the image that received the second click and the first chosen one
// exchange their rectangles, aspect terms and full-screen state, inside one module's canvas or across
// two modules of a group canvas; a type-17 module's "Latest" is written afterwards.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/swap_state.h"
#include "imagewnd/crop/crop_support.h"
#include "imagewnd/fullscreen/full_screen_steps.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/module_window_read.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/swap_pending.h"

namespace {

constexpr BYTE kModuleSizesWindowBit = 0x20;

void SwapGoalRates(timage& a, timage& b) {
    std::swap(a.I_CropGoalLeftRate, b.I_CropGoalLeftRate);
    std::swap(a.I_CropGoalTopRate, b.I_CropGoalTopRate);
    std::swap(a.I_CropGoalRightRate, b.I_CropGoalRightRate);
    std::swap(a.I_CropGoalBottomRate, b.I_CropGoalBottomRate);
}

// Image `from` leaves full screen; `to` keeps its saved rectangle.
void HandOverSavedRect(timage& from, W_ImageWnd* fromWnd, timage& to) {
    std::copy(std::begin(from.I_SavedRate), std::end(from.I_SavedRate), std::begin(to.I_SavedRate));
    from.I_IsFullScreen = 0;
    if (fromWnd) {
        fromWnd->m_IsFullScreen = 0;
        fromWnd->ModifyStyle(0, WS_THICKFRAME);
    }
}

void MarkFullScreen(tmodule& m, int out, int image, W_ImageWnd* wnd) {
    m.B_FullScreen[out] = 1;
    m.B_FullScreenImage[out] = image;
    m.B_Image[out][image].I_IsFullScreen = 1;
    if (wnd) wnd->m_IsFullScreen = 1;
}

void ClearFullScreen(tmodule& m, int out, int image) {
    if (m.B_FullScreenImage[out] != image) return;
    m.B_FullScreenImage[out] = kNoFullScreenImage;
    m.B_FullScreen[out] = 0;
}

bool ValidImage(const tmodule& m, int out, int image) {
    return image >= 0 && image < kImagesPerOutput && image < m.B_ImageCount[out];
}

void WriteLatestIfType17(int link, int id) {
    if (G_Module[link][id].I_Style == 17) WriteLatestOfSubID(link, id, 0);
}

} // namespace

void W_ImageWnd::SwapImages() {
    if (G_LinkInUse[m_Link])
        SwapAcrossGroup();
    else
        SwapInModule();
}

// Re-applies image `image` of module `id` through its own window (this one when it has none).
int W_ImageWnd::ReapplyImage(int id, int image) {
    W_ImageWnd* wnd = G_pImageWnd[m_Link][id][m_Output][image];
    return (wnd ? wnd : this)->ApplyGeometry(m_Link, id, image, 0, m_Output, 0);
}

void W_ImageWnd::SwapInModule() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const int out = m_Output, T = m_Image, P = m.B_SwapImages[kSwapSource];
    const auto idle = [&] {
        m.B_SwapImages[kSwapPending] = 0;
        m.B_SwapImages[kSwapSource] = kSwapSourceNone;
    };
    if (m.B_SwapImages[kSwapPending] != 1) return;
    if (!ValidImage(m, out, P) || P == T) {
        idle();
        return;
    }
    W_ImageWnd* pw = G_pImageWnd[m_Link][m_ModuleID][out][P];
    timage& t = m.B_Image[out][T];
    timage& p = m.B_Image[out][P];
    DisableOwnPanel();
    ShowWaitCursor();
    ShowWindow(SW_HIDE);
    if (pw) pw->ShowWindow(SW_HIDE);
    std::swap(t.I_AspectX, p.I_AspectX);
    std::swap(t.I_AspectY, p.I_AspectY);
    std::swap(t.I_AspectMode, p.I_AspectMode);
    const bool fsT = t.I_IsFullScreen != 0, fsP = p.I_IsFullScreen != 0;
    if (fsT || fsP) {
        m.B_FullScreenImage[out] = kNoFullScreenImage;
        m.B_FullScreen[out] = 0;
        if (fsT)
            HandOverSavedRect(t, this, p);
        else
            HandOverSavedRect(p, pw, t);
    }
    SwapGoalRates(t, p);
    if (fsT) MarkFullScreen(m, out, P, pw);
    ReapplyImage(m_ModuleID, P);
    if (fsT && pw) pw->SetFrame(false);
    if (fsP) MarkFullScreen(m, out, T, this);
    ReapplyImage(m_ModuleID, T);
    if (fsP) SetFrame(false);
    SwapStacking(pw, t.I_ToBack != 0, p.I_ToBack != 0);
    for (int k = 0; k < kImagesPerOutput; ++k)
        if (W_ImageWnd* w = G_pImageWnd[m_Link][m_ModuleID][out][k]; w && m.B_Image[out][k].I_IsOpen)
            w->ShowWindow(SW_SHOW);
    RefreshOwnPanel();
    if (pw) pw->m_SwapArmed = 0;
    idle();
    WriteLatestIfType17(m_Link, m_ModuleID);
}

// Step 7 of the swap on this window's module: the raise by family, or for the four-window family the
// kept-behind image handed over, the pairs restacked and the OSD position of each pair's top re-sent.
void W_ImageWnd::SwapStacking(W_ImageWnd* other, bool thisBehind, bool otherBehind) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const int family = m.I_Style & 0x7F;
    if (!IsFourWindowFamily(m.I_Style)) {
        BringToTop(family == 13 || family == 15 || family == 18 ? 0 : 1);
        return;
    }
    if (thisBehind && other) other->OnOrderToBack();
    if (otherBehind) OnOrderToBack();
    const int count = std::min<int>(m.B_ImageCount[m_Output], kImagesPerOutput);
    bool anyBehind = false;
    for (int k = 0; k < count; ++k)
        anyBehind = anyBehind || m.B_Image[m_Output][k].I_ToBack != 0;
    if (!anyBehind) RaiseOutputImages(m_Link, m_ModuleID, 0, 1);
    for (const int top : {m.B_WndSeries_Slave1[1], m.B_WndSeries_Slave2[1]})
        if (ValidImage(m, m_Output, top))
            if (W_ImageWnd* w = G_pImageWnd[m_Link][m_ModuleID][m_Output][top]) w->SendOwnOSDPosition();
}

// Product mode 2 from 0x20140212, for an image the module sizes itself: the window it made (chip 130),
// its two aspect bytes kept in this window; a rectangle with a size inside output 0 becomes the
// image's rates, and the canvas follows without a send.
void W_ImageWnd::SwapReadBack(int id, int image, DWORD fw) {
    tmodule& m = G_Module[m_Link][id];
    timage& im = m.B_Image[m_Output][image];
    if (fw < kPositionReadBackDate || !(im.I_AspectMode & kModuleSizesWindowBit)) return;
    const int W = m.B_OutputSize[0].width, H = m.B_OutputSize[0].height;
    const ModuleWindowRect r = ReadModuleWindowRect(m_Link, id, image, W, H);
    m_DetectedAspectX = r.aspectX;
    m_DetectedAspectY = r.aspectY;
    if (im.I_IsFullScreen) return;
    if (!r.inside) return TraceUnusedModuleWindow(r, image);
    SetGoalRatesFromModuleWindow(im, r, W, H);
    const int saved = m_pParent ? m_pParent->m_NoDeviceIO : 0;
    if (m_pParent) m_pParent->m_NoDeviceIO = 1;
    ReapplyImage(id, image);
    if (m_pParent) m_pParent->m_NoDeviceIO = saved;
}

void W_ImageWnd::SwapAcrossGroup() {
    const int link = m_Link, out = m_Output;
    const int fromID = G_SwapFromModule[link], F = G_SetSwapWndFromWnd, T = m_Image;
    const auto idle = [&] {
        G_SwapPending[link] = 0;
        G_SetSwapWndFromWnd = kSwapSourceNone;
    };
    if (G_SwapPending[link] != 1) return;
    if (fromID < 0 || fromID >= kModuleIDs || !ValidImage(G_Module[link][fromID], out, F) ||
        (fromID == m_ModuleID && F == T)) {
        idle();
        return;
    }
    tmodule& mt = G_Module[link][m_ModuleID];
    tmodule& mf = G_Module[link][fromID];
    timage& t = mt.B_Image[out][T];
    timage& f = mf.B_Image[out][F];
    W_ImageWnd* fw = G_pImageWnd[link][fromID][out][F];
    const DWORD fwF = ModuleBIOSDate(link, fromID), fwT = ModuleBIOSDate(link, m_ModuleID);
    DisableOwnPanel();
    ShowWaitCursor();
    ShowWindow(SW_HIDE);
    if (fw) fw->ShowWindow(SW_HIDE);
    std::swap(t.I_AspectX, f.I_AspectX);
    std::swap(t.I_AspectY, f.I_AspectY);
    char line[96];
    std::snprintf(line, sizeof line, "G_SetSwapWndToIDWnd %d  %x G_SetSwapWndFromWnd %d %x", T,
                  t.I_AspectMode, F, f.I_AspectMode);
    TraceDataEx(0, line, 0, nullptr, 0);
    if (!(G_ProductMode == 2 && fwF >= kPositionReadBackDate)) std::swap(t.I_AspectMode, f.I_AspectMode);
    // Each module's record follows its own image: the one that gets the full-screen rectangle becomes
    // its output's full-screen image, the other leaves it.
    const bool fsT = t.I_IsFullScreen != 0, fsF = f.I_IsFullScreen != 0;
    if (fsT) {
        HandOverSavedRect(t, this, f);
        ClearFullScreen(mt, out, T);
    } else if (fsF) {
        HandOverSavedRect(f, fw, t);
        ClearFullScreen(mf, out, F);
    }
    SwapGoalRates(t, f);
    if (fsT) MarkFullScreen(mf, out, F, fw);
    if (fsF) MarkFullScreen(mt, out, T, this);
    if (fw) fw->m_IsUpdating = 1;
    ReapplyImage(fromID, F);
    if (G_ProductMode == 2) SwapReadBack(fromID, F, fwF);
    if (fw) {
        if (fsT) fw->SetFrame(false);
        fw->BringToTop(1);
        fw->m_IsUpdating = 0;
    }
    m_IsUpdating = 1;
    ReapplyImage(m_ModuleID, T);
    if (G_ProductMode == 2) SwapReadBack(m_ModuleID, T, fwT);
    if (fsF) SetFrame(false);
    m_IsUpdating = 0;
    SwapStacking(fw, t.I_ToBack != 0, f.I_ToBack != 0);
    ShowWindow(SW_SHOW);
    if (fw) fw->ShowWindow(SW_SHOW);
    RefreshOwnPanel();
    if (fw) fw->m_SwapArmed = 0;
    idle();
    if (GroupFullScreenToBack(OutputGroup(mt, out))) {
        ShowGroupMembersBehind(OutputGroup(mf, 0), link);
        if (G_ProductMode == 1 && mt.B_FullScreen[out] == 1 && fwT >= kFullScreenToBackDate)
            if (W_ImageWnd* third = SlotWindow(link, m_ModuleID, out, mt.B_LayerOrder[2]))
                third->ShowWindow(SW_HIDE);
        ForEachGroupMember(OutputGroup(mf, 0), [link](int l, int id, int sid) {
            if (l == link && IsClockCapable(l, id) && (G_Module[l][id].B_Clock[0].ClockFlags & 1))
                RaiseClockWnd(l, id, sid);
        });
    } else if (fw) {
        fw->BringToTop(1);
    }
    // Both modules' flash copies follow, each written on its own link.
    WriteLatestIfType17(link, m_ModuleID);
    if (fromID != m_ModuleID) WriteLatestIfType17(link, fromID);
}
