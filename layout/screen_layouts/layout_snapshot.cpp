// The layout snapshot of an output's images and the steps the snapshot layouts share.
#include "layout/layout_snapshot.h"

#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/output_mode_rules.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"

// A bad image or output index gives null, as does an empty slot, so callers test the result. The
// link and module are not checked and must be valid.
W_ImageWnd* LayoutWindow(int link, int id, int s, int i) {
    if (i < 0 || i >= kImagesPerOutput || s < 0 || s >= kOutputs) return nullptr;
    return G_pImageWnd[link][id][s][i];
}

// The whole source over the whole output: 0 to 1 in both directions for source and goal.
void SetFullOutputRates(timage& im) {
    im.I_CropSourceLeftRate = im.I_CropSourceTopRate = 0;
    im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1;
    im.I_CropGoalLeftRate = im.I_CropGoalTopRate = 0;
    im.I_CropGoalRightRate = im.I_CropGoalBottomRate = 1;
}

int LayoutImageCount(const tmodule& m, int s) {
    return std::clamp<int>(m.B_ImageCount[s], 0, kImagesPerOutput);
}

// There is one snapshot per image, so taking another overwrites the first. Call it once on
// entering a layout, before changing anything. Without a window, the two window flags are saved as
// 0.
void TakeSnapshot(int link, int id, int s, int i) {
    timage& im = G_Module[link][id].B_Image[s][i];
    W_ImageWnd* w = LayoutWindow(link, id, s, i);
    im.I_SavedIsOpen = im.I_IsOpen;
    im.I_SavedIsCrop = im.I_IsCrop;
    im.I_SavedIsCropWnd = w ? w->m_IsCropWnd : 0;
    im.I_SavedMoveImage = w ? w->m_ismoveimage : 0;
    im.I_SavedRate[0] = im.I_CropGoalLeftRate, im.I_SavedRate[1] = im.I_CropGoalTopRate;
    im.I_SavedRate[2] = im.I_CropGoalRightRate, im.I_SavedRate[3] = im.I_CropGoalBottomRate;
    im.I_SavedCropRate[0] = im.I_CropSourceLeftRate, im.I_SavedCropRate[1] = im.I_CropSourceTopRate;
    im.I_SavedCropRate[2] = im.I_CropSourceRightRate, im.I_SavedCropRate[3] = im.I_CropSourceBottomRate;
    // The sources are saved here too, but RestoreSnapshot leaves them alone; only
    // RestoreSnapshotSources brings them back.
    im.I_SavedInsidevariValue = im.I_Source;
    im.I_SavedVgaSource = im.I_VgaInput;
}

// Changes just the record and the window flags. Nothing is sent or redrawn, so the caller must
// apply the geometry and visibility afterwards.
void RestoreSnapshot(int link, int id, int s, int i) {
    timage& im = G_Module[link][id].B_Image[s][i];
    im.I_IsOpen = im.I_SavedIsOpen;
    im.I_IsCrop = im.I_SavedIsCrop;
    if (W_ImageWnd* w = LayoutWindow(link, id, s, i)) {
        w->m_IsCropWnd = im.I_SavedIsCropWnd;
        w->m_ismoveimage = im.I_SavedMoveImage;
    }
    im.I_CropGoalLeftRate = im.I_SavedRate[0], im.I_CropGoalTopRate = im.I_SavedRate[1];
    im.I_CropGoalRightRate = im.I_SavedRate[2], im.I_CropGoalBottomRate = im.I_SavedRate[3];
    im.I_CropSourceLeftRate = im.I_SavedCropRate[0], im.I_CropSourceTopRate = im.I_SavedCropRate[1];
    im.I_CropSourceRightRate = im.I_SavedCropRate[2], im.I_CropSourceBottomRate = im.I_SavedCropRate[3];
}

void RestoreSnapshotSources(int link, int id, int s, int i) {
    timage& im = G_Module[link][id].B_Image[s][i];
    im.I_Source = im.I_SavedInsidevariValue;
    im.I_VgaInput = im.I_SavedVgaSource;
}

void RestorePanelImage(int link, int id, int i) {
    tmodule& m = G_Module[link][id];
    // A reference, not a copy, so the source selection further down sends the values the two
    // restore calls have just put back.
    const timage& im = m.B_Image[0][i];
    CZOL_Net& net = G_ZOLNet[link];
    W_ImageWnd* w = LayoutWindow(link, id, 0, i);
    RestoreSnapshot(link, id, 0, i);
    RestoreSnapshotSources(link, id, 0, i);
    if (w) {
        w->ModifyStyle(0, WS_THICKFRAME);
        w->Invalidate(TRUE);
        w->m_IsCropWnd = w->m_IsSizing = w->m_IsCropMode = 0;
        w->DrawingDC()->SelectObject(&w->m_FramePen);
    }
    // In family 11, images 0 and 2 take their input from I_VgaInput; the odd images, and all
    // images of other families, use I_Source.
    if ((m.I_Style & 0x7F) == 11 && i % 2 == 0)
        net.PLOX_Mcto_VGASelectSource(id, i, im.I_VgaInput);
    else
        net.PLOX_SelectSource(id, i, im.I_Source);
    if (w) w->SendPLOXAdjustment();
}

// Looks at output 0 only, and both flags must be exactly 1.
bool ToBackInFullScreen(const tmodule& m) {
    for (int i = 0; i < LayoutImageCount(m, 0); ++i)
        if (m.B_Image[0][i].I_ToBack == 1 && m.B_FullScreen[0] == 1) return true;
    return false;
}

void RestoreSpecialLayoutCopies(W_ControlWnd& wnd, int link, int id) {
    tmodule& m = G_Module[link][id];
    const bool full = m.I_IsFullScreenLayout() == 1, router = m.I_IsVgaRouterLayout() == 1,
               split = m.I_IsSplitScreenLayout() == 1;
    if (!full && !router && !split) return;
    const bool marcato = (m.I_Style & 0x7F) == 11;
    auto source = [&](int i) {
        const timage& im = m.B_Image[0][i];
        // Only the low four bits are kept, so that two sources fit in one byte.
        return (marcato ? im.I_VgaInput : im.I_Source) & 0x0F;
    };
    // Packed before the restore loop overwrites the sources, so the bytes keep those of the layout
    // being left. Sources 3 and 5 for images 0 and 2 give 0x35. With the router layout on and full
    // screen off, this byte is left as it is.
    if (!router || full) m.B_LayoutSources() = source(0) << 4 | source(2);
    m.B_LayoutSources2() = source(1) << 4 | source(3);
    RestoreSeries(wnd, link, id);
    for (int i = 0; i < LayoutImageCount(m, 0); ++i) {
        RestoreSnapshot(link, id, 0, i);
        RestoreSnapshotSources(link, id, 0, i);
    }
}

void TakeSnapshotLeavingCrop(int link, int id, int s, int i) {
    // A window still in crop mode goes through this call first, so the snapshot records the state
    // it leaves, not one from the middle of cropping.
    if (W_ImageWnd* w = LayoutWindow(link, id, s, i); w && w->m_IsCropMode) w->OnQuickCropImageBoxSize();
    TakeSnapshot(link, id, s, i);
}

void StoreSeries(W_ControlWnd& wnd, int link, int id) {
    const tmodule& m = G_Module[link][id];
    // Six numbers per module: 0 and 1 for the first pair, 2 and 3 for the second, 4 and 5 for the
    // order of the pairs. There is no output index, so storing for another output of the same
    // module overwrites them.
    int* store = wnd.m_LayoutSeriesStore[link][id];
    std::copy(m.B_WndSeries_Slave1, m.B_WndSeries_Slave1 + 2, store);
    std::copy(m.B_WndSeries_Slave2, m.B_WndSeries_Slave2 + 2, store + 2);
    std::copy(m.B_SlaveSeries, m.B_SlaveSeries + 2, store + 4);
}

// Reads the same six places StoreSeries fills, so it gives back the values of the last store for
// this module.
void RestoreSeries(W_ControlWnd& wnd, int link, int id) {
    tmodule& m = G_Module[link][id];
    const int* store = wnd.m_LayoutSeriesStore[link][id];
    std::copy(store, store + 2, m.B_WndSeries_Slave1);
    std::copy(store + 2, store + 4, m.B_WndSeries_Slave2);
    std::copy(store + 4, store + 6, m.B_SlaveSeries);
}

// The image raised last ends in front, so the pair that belongs in front is raised second. Run it
// after RestoreSeries, since it reads the series from the module record.
void RestoreStackAndLabels(int link, int id, int s) {
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    const bool pairs = family == 8 || family == 9 || family == 11;
    CZOL_Net& net = G_ZOLNet[link];
    const int code = OutputModeCodeOf(m, s);
    const int front1 = m.B_WndSeries_Slave1[1], front2 = m.B_WndSeries_Slave2[1];
    auto raise1 = [&] {
        // A front index outside its own pair sends nothing, so an unset series can't raise a wrong
        // image.
        if (front1 == 0 || front1 == 1) net.ZOL_BringToTop(id, code, front1, 0);
    };
    auto raise2 = [&] {
        if (front2 == 2 || front2 == 3) net.ZOL_BringToTop(id, code, front2, 0);
    };
    if (pairs) {
        // With B_SlaveSeries {1, 0}, front1 = 1 and front2 = 2, image 2 is raised, then image 1,
        // which ends on top. If neither entry is 0, no image is raised here.
        if (m.B_SlaveSeries[0] == 0) {
            raise1();
            raise2();
        } else if (m.B_SlaveSeries[1] == 0) {
            raise2();
            raise1();
        }
    }
    if (W_ImageWnd* w = LayoutWindow(link, id, s, 3)) w->RaiseOutputImages(link, id, 3, 1);
    RestoreFrontLabels(link, id, s);
}

// Unlike RestoreStackAndLabels, this raises both images of each pair, the back one first, so the
// order inside the pairs is rebuilt as well.
void RestorePairStacking(int link, int id, int s) {
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    if (family != 8 && family != 9 && family != 11) return;
    CZOL_Net& net = G_ZOLNet[link];
    const int code = OutputModeCodeOf(m, s);
    const auto raise = [&](int back, int front) {
        net.ZOL_BringToTop(id, code, back, 0);
        net.ZOL_BringToTop(id, code, front, 0);
    };
    const auto first = [&] {
        if (m.B_WndSeries_Slave1[1] == 1) raise(0, 1);
        if (m.B_WndSeries_Slave1[1] == 0) raise(1, 0);
    };
    // A second pair with no known front ends the step.
    const auto second = [&] {
        if (m.B_WndSeries_Slave2[1] == 2) raise(3, 2);
        if (m.B_WndSeries_Slave2[1] == 3) raise(2, 3);
        return m.B_WndSeries_Slave2[1] == 2 || m.B_WndSeries_Slave2[1] == 3;
    };
    // With B_SlaveSeries[0] = 0 and fronts 1 and 2, the order sent is 0, 1, 3, 2, leaving image 2
    // in front. In the other branch an unknown front in the second pair also leaves the first pair
    // unraised.
    if (m.B_SlaveSeries[0] == 0) {
        first();
        second();
    } else if (m.B_SlaveSeries[1] == 0 && second()) {
        first();
    }
}

void RestoreFrontLabels(int link, int id, int s) {
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    const bool pairs = family == 8 || family == 9 || family == 11;
    // Labels are left alone while any of the three layouts is on, so a layout must clear its flag
    // before calling this.
    if (!pairs || m.I_IsVgaRouterLayout() || m.I_IsFullScreenLayout() || m.I_IsSplitScreenLayout()) return;
    const int front1 = m.B_WndSeries_Slave1[1], front2 = m.B_WndSeries_Slave2[1];
    for (int i = 0; i < LayoutImageCount(m, s); ++i) {
        const timage& im = m.B_Image[s][i];
        // Only the open front image of each pair gets its label back, at most two images in all.
        if (!im.I_IsOpen || (i != front1 && i != front2)) continue;
        W_ImageWnd* w = LayoutWindow(link, id, s, i);
        if (!w) continue;
        // The placement is refreshed only with bit 0 of I_Flags set and no label change pending;
        // the text is sent either way.
        if ((im.I_Flags & 1) && im.I_LabelDirty == 0) w->RefreshLabelPlacement(0);
        w->SendOSDText(link, id, i);
    }
}

// Expects RestoreSnapshot to have run for all images, since it applies the rates and tests the
// open state found in the record.
void LeaveSnapshotLayout(int link, int id, int s) {
    tmodule& m = G_Module[link][id];
    const int count = LayoutImageCount(m, s);
    for (int i = 0; i < count; ++i) {
        W_ImageWnd* w = LayoutWindow(link, id, s, i);
        if (!w) continue;
        // Puts back the sizing border that full screen took from every window, whether its image
        // is open or closed.
        w->ModifyStyle(0, WS_THICKFRAME);
        timage& im = m.B_Image[s][i];
        if (im.I_IsOpen) {
            im.I_IsFullScreen = 0;
            w->m_IsFullScreen = 0;
            w->ApplyGeometry(link, id, i, 1, s, 0);
            w->Redraw();
            w->UpdateWindow();
            w->Invalidate(TRUE);
        } else {
            w->SendLabelSettings();
        }
    }
}
