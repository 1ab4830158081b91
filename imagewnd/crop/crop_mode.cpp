// Crop mode of an image window: entered on the canvas ("Quick Crop Image Box Size"), ended by the crop
// dialog ("Crop Image Box Size") or by "Restore", which shows the whole input again.
#include <algorithm>
#include <cstring>

#include "controlwnd/control_wnd.h"
#include "imagewnd/crop/crop_support.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "output/setting_crop_size.h"

namespace {

constexpr int kCropDialogMode = 0, kNoGroup = 0;
constexpr BYTE kAspectLockBit = 0x80;
// The keying block counts its edges up to 10000, where the goal rates of an image run from 0 to 1.
constexpr WORD kWholeRate = 10000;

bool IsBrennicYZ(const tmodule& m) {
    return G_ProductMode == 3 && (m.B_SubType == 'y' || m.B_SubType == 'z');
}

} // namespace

// The struct's memory is sent as it stands, so the layout of troi is the layout of the command:
// reordering or resizing its fields changes what the module receives. It must also stay a type
// that can be copied byte by byte.
int SendKeyingBlock(int link, int id, const troi& roi) {
    constexpr char kKeyingBlock = 38;
    BYTE block[sizeof(troi)];
    std::memcpy(block, &roi, sizeof block);
    return G_ZOLNet[link].RUV_ANY(id, kKeyingBlock, block, 0);
}

// Touching does not count: a corner at x 100 is outside a rectangle whose left edge is 100.
bool CornerStrictlyInside(const RECT& a, const RECT& b) {
    const POINT corners[4] = {{a.left, a.top}, {a.right, a.top}, {a.left, a.bottom}, {a.right, a.bottom}};
    for (const POINT& c : corners)
        if (c.x > b.left && c.x < b.right && c.y > b.top && c.y < b.bottom) return true;
    return false;
}

// Asked both ways because a small rectangle lying within a large one contains none of the large
// one's corners; the overlap shows only from the small one's side.
bool RectsOverlapByCorner(const RECT& a, const RECT& b) {
    return CornerStrictlyInside(a, b) || CornerStrictlyInside(b, a);
}

// Windows of group members on other links are left alone. Showing comes before raising, so the
// full-screen image is put into layer order once its neighbours are visible.
void ShowGroupMembersBehind(int group, int link) {
    ForEachGroupMember(group, [link](int l, int id, int sid) {
        if (l != link) return;
        const tmodule& m = G_Module[l][id];
        const int images = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
        for (int k = 0; k < images; ++k) {
            W_ImageWnd* wnd = G_pImageWnd[l][id][sid][k];
            if (!wnd) continue;
            // A closed image is hidden in every mode. Open ones show in modes 0 and 2; mode 1
            // leaves out the image at B_LayerOrder[2], and any other mode hides them all.
            const bool open = m.B_Image[sid][k].I_IsOpen == 1;
            const bool show = open && (G_ProductMode == 0 || G_ProductMode == 2 ||
                                       (G_ProductMode == 1 && k != m.B_LayerOrder[2]));
            wnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
        }
        const int fs = m.B_FullScreenImage[sid];
        if (m.B_FullScreen[sid] == 1 && fs >= 0 && fs < kImagesPerOutput)
            if (W_ImageWnd* wnd = G_pImageWnd[l][id][sid][fs]) wnd->RaiseInLayerOrder(0);
    });
}

// Ends the mode but leaves the image's I_IsCrop alone, because the callers differ there: the
// dialog may set bit 0 after this, while the restore clears it.
void W_ImageWnd::LeaveCropMode() {
    m_IsCropMode = 0;
    m_IsCropWnd = 0;
    m_BlinkOn = 0;
    G_Module[m_Link][m_ModuleID].B_QuickCropMode = 0;
}

// An image with bit 0 of I_IsCrop set is turned away, so a cropped image has to be restored before
// it can be cropped here again.
void W_ImageWnd::OnQuickCropImageBoxSize() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    if (im.I_IsCrop & 1) return;
    // One window per output may be in crop mode. Any other is taken out of it first and loses its
    // crop bit, while the rest of its flags are kept.
    for (int k = 0; k < kImagesPerOutput; ++k) {
        W_ImageWnd* other = G_pImageWnd[m_Link][m_ModuleID][m_Output][k];
        if (!other || other == this || !other->m_IsCropMode) continue;
        other->m_IsCropMode = other->m_ismoveimage = other->m_IsCropWnd = 0;
        m.B_QuickCropMode = 0;
        m.B_Image[m_Output][k].I_IsCrop &= ~1;
        other->Invalidate(TRUE);
    }
    if (m_pParent && m_pParent->m_pOption) {
        D_Option& panel = *m_pParent->m_pOption;
        RECT a{}, p{}, main{};
        GetWindowRect(&a);
        panel.GetWindowRect(&p);
        m_pParent->GetWindowRect(&main);
        // An option panel overlapping the image would be in the way of drawing the band, so it is
        // moved just right of the main window with its size kept.
        if (RectsOverlapByCorner(a, p))
            panel.MoveWindow(main.right + 1, main.top, p.right - p.left, p.bottom - p.top, TRUE);
    }
    m_IsCropMode = 1;
    m.B_QuickCropMode = 1;
    im.I_IsCrop = 1;
    m_IsCropWnd = 1;
    if (GroupFullScreenToBack(OutputGroup(m, m_Output)))
        BringToTop(0);
    else
        RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
    Invalidate(TRUE);
}

void W_ImageWnd::OnCropImageBoxSize() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    DisableOwnPanel();
    D_SettingCropSize dialog(this, m_Image, kCropDialogMode, kNoGroup);
    // The dialog is modal, so the panel stays disabled until it closes. Cancelling skips this
    // block and leaves the crop mode as it was, but the panel is refreshed either way.
    if (dialog.DoModal() == IDOK) {
        LeaveCropMode();
        if (G_ProductMode != 3) m.B_Image[m_Output][m_Image].I_IsCrop |= 1;
        Invalidate(TRUE);
    }
    RefreshOwnPanel();
}

void W_ImageWnd::OnRestoreCrop() {
    if (IsBrennicYZ(G_Module[m_Link][m_ModuleID]))
        RestoreBrennicCrop();
    else
        RestoreInputCrop();
}

// Product mode 3, sub-types 'y' and 'z': the keying block of image 0 back to the whole input and
// the whole output, the window over the whole canvas of output 0.
void W_ImageWnd::RestoreBrennicCrop() {
    // The record is reset in full before anything is sent, because the keying block goes out as
    // one piece.
    tmodule& m = G_Module[m_Link][m_ModuleID];
    DisableOwnPanel();
    m.B_Image[m_Output][m_Image].I_AspectMode &= static_cast<BYTE>(~kAspectLockBit);
    // The canvas less its margins: a canvas 800 wide with left and right offsets of 4 gives a
    // window 792 wide.
    const RECT& c = m.B_CanvasRect[0];
    const int W = c.right - c.left - G_LeftOffset - G_RightOffset;
    const int H = c.bottom - c.top - G_TopOffset - G_FrameHeight;
    timage& first = m.B_Image[0][0];
    first.I_ROI.on = 0;
    Invalidate(TRUE);
    LeaveCropMode();
    MoveWindow(0, 0, W, H, TRUE);
    if (W_ImageWnd* zero = G_pImageWnd[m_Link][m_ModuleID][m_Output][0]) zero->SetFrame(false);
    // Words 0 to 3 and words 4 to 7 get the same edges: 0, 0, 10000, 10000.
    const WORD whole[4] = {0, 0, kWholeRate, kWholeRate};
    for (int i = 0; i < 4; ++i) {
        first.I_ROI.SetWord(i, whole[i]);
        first.I_ROI.SetWord(4 + i, whole[i]);
    }
    // Kept in step with the block, in the goal rates' own scale, so that rectangles rebuilt from
    // the record also cover the whole output.
    first.I_CropGoalLeftRate = first.I_CropGoalTopRate = 0;
    first.I_CropGoalRightRate = first.I_CropGoalBottomRate = 1;
    if (!NoDeviceIO()) SendKeyingBlock(m_Link, m_ModuleID, first.I_ROI);
    RefreshOwnPanel();
}

// Every other module: the crop source back to the whole input, sent, and the window re-applied.
void W_ImageWnd::RestoreInputCrop() {
    // The crop flags and source rates are reset first, since the geometry applied below has to
    // find the whole input in the record.
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    DisableOwnPanel();
    m.B_QuickCropMode = 0;
    im.I_IsCrop &= ~1;
    Invalidate(TRUE);
    LeaveCropMode();
    im.I_CropSourceLeftRate = im.I_CropSourceTopRate = 0;
    im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1;
    RECT source{};
    ModuleRateToRect(m_Link, m_ModuleID, 0, 0, 1, 1, m.B_OutputSize[m_Output].width,
                     m.B_OutputSize[m_Output].height, &source);
    // Type 17 gets its crop by a separate command, sent ahead of the geometry; the crop bit in it
    // is already cleared.
    if (m.I_Style == 17 && !NoDeviceIO())
        G_ZOLNet[m_Link].ZOL_8000_Crop(m_ModuleID, m_Image, source,
                                       static_cast<unsigned char>(im.I_IsCrop & 0xFF));
    ApplyGeometry(m_Link, m_ModuleID, m_Image, 1, m_Output, 0);
    SendOSDText(m_Link, m_ModuleID, m_Image);
    const int group = OutputGroup(m, m_Output);
    if (GroupFullScreenToBack(group))
        ShowGroupMembersBehind(group, m_Link);
    else
        RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
    // With the whole input shown there is nothing left to pan, so a press no longer starts one.
    m_ismoveimage = 0;
    RefreshOwnPanel();
}
