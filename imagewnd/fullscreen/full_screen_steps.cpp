// Shared steps of the full-screen operations.
#include "imagewnd/fullscreen/full_screen_steps.h"
#include "imagewnd/module_window_read.h"

#include <algorithm>
#include <cstdio>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "platform/input.h"
#include "startup/module_sync.h"

namespace {

// The eight layer-order bytes sit at offsets 11 to 18 of "Latest"; ReadLayerOrderFromLatest copies
// them as one block.
constexpr int kLatestLayerOffset = 11;
constexpr BYTE kReadBackMark = 0x20;
// Entry k is the register that gets values[k] in ResendPicture, so the two arrays must stay in
// step. The first three follow the order I_Adjust[0], [2], [1], which go to 771, 770 and 772.
constexpr int kHDRegisters[12] = {771, 770, 772, 773, 774, 775, 776, 777, 778, 801, 802, 803};

bool IsFamily131518(int family) {
    return family == 13 || family == 15 || family == 18;
}

} // namespace

// Height in output pixels that the label takes from the picture. Only families 13 and 14 with flag
// bit 0 set give up any height; the rest get 0. The low four bits of I_LabelSize pick the font
// height, and sizes above 4 use entry 4, so a size of 7 reads the same entry as 4.
int FullScreenLabelHeight(const tmodule& m, const timage& im) {
    const int family = m.I_Style & 0x7F;
    if (!(im.I_Flags & 1) || (family != 13 && family != 14)) return 0;
    const int size = im.I_LabelSize & 0x0F;
    return size < 5 ? G_LabelFontHeight[size] : G_LabelFontHeight[4];
}

// Rates are left, top, right and bottom as fractions of the output, 0 to 1. The HD form writes
// twelve registers one by one and ignores the rates; the other form turns them into module pixels
// and sends a single command.
void ResendPicture(int link, int id, int out, int image, bool hdForm, const double rates[4]) {
    tmodule& m = G_Module[link][id];
    timage& im = m.B_Image[out][image];
    CZOL_Net& net = G_ZOLNet[link];
    if (hdForm) {
        const int values[12] = {im.I_Adjust[0],      im.I_Adjust[2],      im.I_Adjust[1],
                                im.I_AdjustBytes[0], im.I_AdjustBytes[1], im.I_AdjustBytes[2],
                                im.I_AdjustBytes[3], im.I_AdjustBytes[4], im.I_AdjustBytes[5],
                                im.I_AdjustBytes[6], im.I_AdjustBytes[7], im.I_AdjustBytes[8]};
        for (int k = 0; k < 12; ++k)
            net.RUV_HD_Adjustment(id, image, kHDRegisters[k], values[k], 0);
        return;
    }
    RECT r{};
    ModuleRateToRect(link, id, rates[0], rates[1], rates[2], rates[3], m.B_OutputSize[out].width,
                     m.B_OutputSize[out].height, &r);
    // Only the height is sent from the rectangle, less the label, so the module adjusts the
    // picture area and not the whole window. I_Adjust goes out in the order 0, 2, 1, 6 here as
    // well.
    net.Tessel_Set_VideoAdj(id, image, im.I_DisplayValue, m.B_VideoStandard[out], im.I_Adjust[0],
                            im.I_Adjust[2], im.I_Adjust[1], im.I_Adjust[6],
                            static_cast<char>(m.B_FullScreen[out] & 0xFF),
                            (r.bottom - r.top) - FullScreenLabelHeight(m, im), 0);
}

// Uses the stored goal rates, so a caller that saves or restores them has to do so before this
// call.
void ResendPicture(int link, int id, int out, int image) {
    const tmodule& m = G_Module[link][id];
    const timage& im = m.B_Image[out][image];
    const double goal[4] = {im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                            im.I_CropGoalBottomRate};
    ResendPicture(link, id, out, image, m.B_HDBoard() != 0, goal);
}

// Sends the safe area only when at least one of its three switches is 1, and a line that is off
// then travels as ratio 0. The border goes out each time for families 13, 15 and 18; other
// families return at once.
void ResendOverlays(int link, int id, int out, int image) {
    tmodule& m = G_Module[link][id];
    if (!IsFamily131518(m.I_Style & 0x7F)) return;
    timage& im = m.B_Image[out][image];
    CZOL_Net& net = G_ZOLNet[link];
    const tsafearea& s = im.I_SafeArea;
    if (s.I_SafeL1On == 1 || s.I_SafeL2On == 1 || s.I_Show43 == 1)
        net.RUV_SetSafeArea(id, image, s.I_SafeL1On == 1 ? s.I_SafeL1Ratio : 0,
                            s.I_SafeL2On == 1 ? s.I_SafeL2Ratio : 0,
                            static_cast<unsigned char>(s.I_Show43 & 0xFF), 0, nullptr);
    net.RUV_SetBorder(id, image, static_cast<char>(im.I_Border), im.I_BorderColor[0], m.B_BorderSwitch[out],
                      static_cast<unsigned char>(out));
}

// Places any image of the caller's output, not just the caller's own: the frame style and the
// tracking flag belong to the target window, while the caller only runs the geometry. Tracking is
// off meanwhile, so that the size changes made here can be told from those of a user dragging the
// frame. With no window in the slot, the geometry and the picture are still handled.
void PlaceFramed(W_ImageWnd& caller, int image, bool picture) {
    const int link = caller.m_Link, id = caller.m_ModuleID, out = caller.m_Output;
    W_ImageWnd* wnd = G_pImageWnd[link][id][out][image];
    if (wnd) {
        wnd->m_IsSizeTracking = 0;
        wnd->ModifyStyle(0, WS_THICKFRAME);
    }
    caller.ApplyGeometry(link, id, image, 1, out, 0);
    if (picture) ResendPicture(link, id, out, image);
    if (wnd) wnd->m_IsSizeTracking = 1;
}

// Takes the frame off only after the move and leaves m_IsSizeTracking as it finds it; a caller
// that wants tracking off must arrange that itself, for example with a FullScreenScope.
void PlaceFullCanvas(W_ImageWnd& wnd, bool redraw) {
    const RECT c = CanvasClientRect(wnd);
    wnd.MoveWindow(c.left, c.top, c.right - c.left, c.bottom - c.top, TRUE);
    wnd.ModifyStyle(WS_THICKFRAME, 0);
    if (redraw) wnd.Redraw();
}

// Two device paths. With I_Use7114 on a board class below 2, the OSD is closed first and the
// stored I_7114Rect is sent; OnFullScreen tests the same condition when it leaves, to switch the
// OSD back on. Keep the two tests alike.
void DeviceFullScreenOn(int link, int id, int out, int image) {
    tmodule& m = G_Module[link][id];
    timage& im = m.B_Image[out][image];
    CZOL_Net& net = G_ZOLNet[link];
    if (im.I_Use7114 && m.B_BoardClass < 2) {
        net.RUV_CloseAllOSD(id, 0, 0);
        net.RUV7114_Fullscreen(id, image, StackModeCode(m, 0), m.B_VideoStandard[out], im.I_7114Rect[0],
                               im.I_7114Rect[1], im.I_7114Rect[2], im.I_7114Rect[3]);
    } else {
        net.Tessel_Set_FullScreen(id, image, 0);
    }
}

// Keeps one level only: a goal of 0.25, 0.25, 0.75, 0.75 moves to I_SavedRate and the goal becomes
// 0, 0, 1, 1. A second call before RestoreFullScreenRect would save 0, 0, 1, 1 over the real
// rectangle.
void SaveFullScreenRect(timage& im) {
    im.I_SavedRate[0] = im.I_CropGoalLeftRate;
    im.I_SavedRate[1] = im.I_CropGoalTopRate;
    im.I_SavedRate[2] = im.I_CropGoalRightRate;
    im.I_SavedRate[3] = im.I_CropGoalBottomRate;
    im.I_CropGoalLeftRate = im.I_CropGoalTopRate = 0;
    im.I_CropGoalRightRate = im.I_CropGoalBottomRate = 1;
}

// The saved rates are copied, not cleared, so the goal is right only if SaveFullScreenRect ran for
// this image when it entered full screen.
void RestoreFullScreenRect(timage& im) {
    im.I_CropGoalLeftRate = im.I_SavedRate[0];
    im.I_CropGoalTopRate = im.I_SavedRate[1];
    im.I_CropGoalRightRate = im.I_SavedRate[2];
    im.I_CropGoalBottomRate = im.I_SavedRate[3];
}

// With all set, closed images are hidden on the module too. The count is clamped because it bounds
// an index into a fixed array.
void HideDeviceWindows(int link, int id, int out, bool all) {
    const tmodule& m = G_Module[link][id];
    const int count = std::clamp<int>(m.B_ImageCount[out], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i)
        if (all || m.B_Image[out][i].I_IsOpen) G_ZOLNet[link].ZOL_HideVideo(id, i, m.B_VideoStandard[out], 0);
}

// Leaves the given image out of the search, so the answer does not depend on whether the caller
// has already changed that image's own flag.
bool OtherImageFullScreen(const tmodule& m, int out, int image) {
    const int count = std::clamp<int>(m.B_ImageCount[out], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i)
        if (i != image && m.B_Image[out][i].I_IsFullScreen == 1) return true;
    return false;
}

// A window without a parent gets an empty rectangle at 0, 0.
RECT CanvasClientRect(const W_ImageWnd& wnd) {
    RECT c{};
    if (CWnd* parent = wnd.GetParent()) parent->GetClientRect(&c);
    return c;
}

// The result has kFullScreenFileSize bytes in every case, so callers can index fixed offsets
// without testing the length. A failed read or a file that is too large gives all zeros, and a
// shorter file is padded with zeros at its end.
std::vector<BYTE> ReadFullScreenFile(int link, int id, int out, const char* name) {
    std::vector<BYTE> data;
    std::vector<BYTE> buffer(kFullScreenFileSize, 0);
    if (!ReadModuleFile(link, id, out, name, &data)) return buffer;
    if (data.size() > buffer.size()) {
        char line[96];
        std::snprintf(line, sizeof line, "CWnd %s of %zu bytes refused", name, data.size());
        TraceDataEx(0, line, 0, nullptr, 0);
        return buffer;
    }
    std::copy(data.begin(), data.end(), buffer.begin());
    return buffer;
}

// The list belongs to the module, not to one output, so reading it for any output replaces the
// same eight bytes. After a failed read they are all 0, and each entry then names slot 0.
void ReadLayerOrderFromLatest(int link, int id, int out) {
    const std::vector<BYTE> latest = ReadFullScreenFile(link, id, out, "Latest");
    std::copy_n(latest.begin() + kLatestLayerOffset, 8, G_Module[link][id].B_LayerOrder);
}

bool MarkedForReadBack(const timage& im) {
    return (im.B_ImageState & kReadBackMark) != 0;
}

// Only a rectangle reported as inside replaces the goal rates; otherwise it is traced and the old
// rates stay. The detected aspect is taken over in both cases, if the slot has a window.
void ReadBackWindowRect(int link, int id, int out, int i) {
    tmodule& m = G_Module[link][id];
    const int W = m.B_OutputSize[out].width, H = m.B_OutputSize[out].height;
    const ModuleWindowRect r = ReadModuleWindowRect(link, id, i, W, H);
    if (r.inside)
        SetGoalRatesFromModuleWindow(m.B_Image[out][i], r, W, H);
    else
        TraceUnusedModuleWindow(r, i);
    if (W_ImageWnd* wnd = G_pImageWnd[link][id][out][i]) {
        wnd->m_DetectedAspectX = r.aspectX;
        wnd->m_DetectedAspectY = r.aspectY;
    }
}

// Layer-order entries are plain bytes that may name no image, so the slot is checked against both
// the array size and the image count. Callers test the returned pointer before they use the same
// slot to index B_Image.
W_ImageWnd* SlotWindow(int link, int id, int out, int slot) {
    const tmodule& m = G_Module[link][id];
    if (slot < 0 || slot >= kImagesPerOutput || slot >= m.B_ImageCount[out]) return nullptr;
    return G_pImageWnd[link][id][out][slot];
}

// Turns the list a, b, c, d into c, d, b, image: with image 0, the list 0, 1, 2, 3 becomes 2, 3,
// 1, 0. Entry 0 is the front. The old first entry drops out, so the list stays free of duplicates
// only if the image was in front before.
void SendBehindInLayerList(int link, int id, int out, int image, int count) {
    tmodule& m = G_Module[link][id];
    BYTE* order = m.B_LayerOrder;
    const BYTE b = order[1], c = order[2], d = order[3];
    order[0] = c;
    order[1] = d;
    order[2] = b;
    order[3] = static_cast<BYTE>(image);
    // Raising from the last entry to the first leaves entry 0 on top. A slot without a window or
    // with a closed image is skipped.
    for (int k = count - 1; k >= 0; --k) {
        W_ImageWnd* w = SlotWindow(link, id, out, order[k]);
        if (!w || !m.B_Image[out][order[k]].I_IsOpen) continue;
        w->ShowWindow(SW_SHOW);
        RaiseAndRedraw(w);
    }
    // Has to follow the loop, which may just have shown this window as entry 2.
    if (W_ImageWnd* w = SlotWindow(link, id, out, b)) w->ShowWindow(SW_HIDE);
}

// Shows the wait cursor and holds size tracking off for as long as the object lives, early returns
// included. It keeps a reference, so the window must outlive the scope.
FullScreenScope::FullScreenScope(W_ImageWnd& wnd) : m_Wnd(wnd), m_Cursor(GetCursor()) {
    ShowWaitCursor();
    m_Wnd.m_IsSizeTracking = 0;
}

// Tracking is set to 1 whatever it was before, so an inner scope on the same window would switch
// it on while the outer one still runs.
FullScreenScope::~FullScreenScope() {
    m_Wnd.m_IsSizeTracking = 1;
    SetCursor(m_Cursor);
}
