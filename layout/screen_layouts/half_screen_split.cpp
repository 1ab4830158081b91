// The half-screen split: image 1 fills the left half and image 3 the right half of the current
// output, each showing one half of its source; Restore puts the output back as it was before.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/output_mode_rules.h"
#include "imagewnd/image_wnd.h"
#include "layout/layout_snapshot.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

namespace {

// Edges as fractions of the full width and height: left, top, right, bottom. {0.5, 0, 1, 1} is the
// right half at full height.
struct Rates {
    double l, t, r, b;
};
constexpr Rates kLeftHalf{0, 0, 0.5, 1}, kRightHalf{0.5, 0, 1, 1};

// The source rates choose the part of the input that is shown, the goal rates the place on the
// output where it lands.
void SetImageRates(timage& im, const Rates& source, const Rates& goal) {
    im.I_CropSourceLeftRate = source.l, im.I_CropSourceTopRate = source.t;
    im.I_CropSourceRightRate = source.r, im.I_CropSourceBottomRate = source.b;
    im.I_CropGoalLeftRate = goal.l, im.I_CropGoalTopRate = goal.t;
    im.I_CropGoalRightRate = goal.r, im.I_CropGoalBottomRate = goal.b;
}

bool PairFamily(const tmodule& m) {
    // The top bit is masked off, so a style of 0x88 counts as family 8 too.
    const int family = m.I_Style & 0x7F;
    return family == 8 || family == 9 || family == 11;
}

// I_ToBack serves as a one-time request: it is cleared once the command is sent, so a second call
// sends nothing until the flag is set again.
void SendToBottomOnce(int link, int id, int s, int i) {
    timage& im = G_Module[link][id].B_Image[s][i];
    if (!im.I_ToBack) return;
    G_ZOLNet[link].PLOX_BringToBottom(id, i, 0);
    im.I_ToBack = 0;
}

} // namespace

// The place on the output is fixed, image 1 left and image 3 right; image1Left only chooses which
// half of the source each shows. With false, image 1 shows source range 0.5 to 1 in the output's
// left half.
void W_ControlWnd::SplitHalves(bool image1Left) {
    const int link = G_V.G_nCom, id = G_V.G_nID, s = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    tmodule& m = G_Module[link][id];
    const int count = LayoutImageCount(m, s);
    if (m_pOption) m_pOption->DisablePanel();
    // Snapshots are taken only on the way in. Changing from one variant to the other while the
    // split is on must not take them again, or Restore would bring back the split itself.
    if (m.I_IsSplitScreenLayout() == 0) {
        m.I_IsSplitScreenLayout() = 1;
        for (int i = 0; i < count; ++i) {
            // Comes before m_ismoveimage is cleared, because the snapshot saves that flag from the
            // window.
            TakeSnapshot(link, id, s, i);
            if (W_ImageWnd* w = LayoutWindow(link, id, s, i)) w->m_ismoveimage = 0;
        }
    }
    // Exactly one entry is 1 while the split is on: true gives {1, 0}, false {0, 1}. Restore sets
    // both to 0.
    m.I_HalfSplitSide[0] = image1Left ? 1 : 0;
    m.I_HalfSplitSide[1] = image1Left ? 0 : 1;
    timage& one = m.B_Image[s][0];
    timage& three = m.B_Image[s][2];
    SetImageRates(one, image1Left ? kLeftHalf : kRightHalf, kLeftHalf);
    SetImageRates(three, image1Left ? kRightHalf : kLeftHalf, kRightHalf);
    one.I_IsOpen = three.I_IsOpen = 1;
    RefreshMenuState(link, id, s);
    CZOL_Net& net = G_ZOLNet[link];
    // Indexes 1 and 3 are images 2 and 4, which have no place in the split. Closing them loses
    // nothing, as their open state is already in the snapshot.
    for (const int i : {1, 3}) {
        timage& im = m.B_Image[s][i];
        if (!im.I_IsOpen) continue;
        if (PairFamily(m)) SendToBottomOnce(link, id, s, i);
        im.I_IsOpen = 0;
        net.ZOL_HideVideo(id, i, m.B_VideoStandard[s], 0);
        if (W_ImageWnd* w = LayoutWindow(link, id, s, i)) w->ShowWindow(SW_HIDE);
    }
    W_ImageWnd* last = nullptr;
    for (const int i : {0, 2})
        if (W_ImageWnd* w = LayoutWindow(link, id, s, i)) {
            w->ShowWindow(SW_SHOW);
            w->ApplyGeometry(link, id, i, 1, s, 0);
            last = w;
        }
    // Called once, through the last window that got its geometry, after both halves are placed;
    // skipped when neither window exists.
    if (last) last->UpdateOutputWindows(link, id);
    for (const int i : {0, 2}) {
        m.B_Image[s][i].I_IsCrop = 1;
        if (W_ImageWnd* w = LayoutWindow(link, id, s, i)) {
            w->Invalidate(TRUE);
            w->m_IsCropWnd = 1;
        }
    }
    if (m_pOption) m_pOption->RefreshPanel();
}

void W_ControlWnd::OnLayout1Image1LeftImage3Right() {
    SplitHalves(true);
}

void W_ControlWnd::OnLayout1Image3LeftImage1Right() {
    SplitHalves(false);
}

void W_ControlWnd::OnLayout1Restore() {
    const int link = G_V.G_nCom, id = G_V.G_nID, s = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    tmodule& m = G_Module[link][id];
    if (m_pOption) m_pOption->DisablePanel();
    // Cleared so that the next split takes new snapshots instead of keeping the old ones.
    m.I_IsSplitScreenLayout() = 0;
    m.I_HalfSplitSide[0] = m.I_HalfSplitSide[1] = 0;
    CZOL_Net& net = G_ZOLNet[link];
    const int code = OutputModeCodeOf(m, s);
    for (int i = 0; i < LayoutImageCount(m, s); ++i) {
        // Everything below tests I_IsOpen as it was before the split, so the snapshot has to be
        // restored first.
        RestoreSnapshot(link, id, s, i);
        timage& im = m.B_Image[s][i];
        W_ImageWnd* w = LayoutWindow(link, id, s, i);
        if (w) {
            w->Invalidate(TRUE);
            w->m_IsCropWnd = 0;
            w->m_IsCropMode = 0;
        }
        if (im.I_IsOpen) {
            if (PairFamily(m)) SendToBottomOnce(link, id, s, i);
            if (w) {
                w->ApplyGeometry(link, id, i, 1, s, 0);
                w->ShowWindow(SW_SHOW);
                w->BringWindowToTop();
                w->UpdateWindow();
            }
            // Open images are raised in rising index order, so the highest open one ends in front.
            net.ZOL_BringToTop(id, code, i, 0);
        } else if (i % 2 == 0) {
            // Only even indexes need closing here: the split opened images 0 and 2 itself, while
            // it had already closed and hidden 1 and 3.
            SendToBottomOnce(link, id, s, i);
            im.I_IsOpen = 0;
            net.ZOL_HideVideo(id, i, m.B_VideoStandard[s], 0);
            if (w) {
                w->ShowWindow(SW_HIDE);
                w->UpdateWindow();
            }
        }
    }
    if (m_pOption) m_pOption->RefreshPanel();
    RefreshMenuState(link, id, s);
}
