// The two family branches of the PC-driven preset apply: the four-window families 8, 9 and 11 (pairs,
// fade, colour key) and every other family (adjustment command by module kind, borders, safe areas,
// full-screen and overlay state, tally).
#include <algorithm>
#include <cmath>

#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/tables/picture_items.h"
#include "pc_apply_steps.h"
#include "platform/clock.h"

namespace pc_apply {
namespace {

// Equals 16 times 255, so the formula in FadeWait falls from this value at fade time 1 to 0 at
// fade time 10.
constexpr int kMaxFadeWait = 4080;

bool Family(const Run& r, std::initializer_list<int> families) {
    return std::find(families.begin(), families.end(), r.family) != families.end();
}

// For families 13, 15 and 18 this option changes two things: AdjustOtherFamily sends the twelve
// RUV items instead of the Tessel call, and OtherBranch hides the windows on output state 2
// instead of 3.
bool AudioOptP(const Run& r) {
    return r.m.B_BoardOption[kBoardVariant] == 1;
}

// The range check comes before the array access, so an index such as kNone simply reads as not
// held.
bool IsHeld(const Run& r, int k) {
    return k >= 0 && k < kImagesPerOutput && r.held[k];
}

void Front(W_ImageWnd* w) {
    if (w != nullptr && w->GetSafeHwnd() != nullptr) w->BringWindowToTop();
}

void ShowWindow(W_ImageWnd* w, bool show) {
    if (w != nullptr && w->GetSafeHwnd() != nullptr) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// A keep value that matches no image, such as -1, hides every window of the output.
void HideAllBut(const Run& r, int keep) {
    for (int k = 0; k < r.Images(); ++k)
        if (k != keep) ShowWindow(r.Window(k), false);
}

// The wait for a fade of this time to end: 4080 - 16 trunc(255 log10 t) ms, within 0..4080.
DWORD FadeWait(int fadeTime) {
    // The logarithm is undefined here, so zero and negative times get the longest wait.
    if (fadeTime <= 0) return kMaxFadeWait;
    // For fade time 2, 255 log10 2 is 76.76, cut to 76, and 4080 - 1216 gives 2864 ms. Times above
    // 10 make the result negative, and the clamp turns that into 0.
    const double wait = kMaxFadeWait - 16.0 * std::trunc(255.0 * std::log10(static_cast<double>(fadeTime)));
    return static_cast<DWORD>(std::clamp(wait, 0.0, static_cast<double>(kMaxFadeWait)));
}

// Picks one of four command sets by family, type and subtype. All of them send record slots 0, 2
// and 1 in that order, so slots 1 and 2 change places on the way to the module.
void AdjustOtherFamily(Run& r, int k) {
    const timage& im = r.Image(k);
    const int* a = im.I_Adjust;
    // Starts two bytes in, so h[0] is I_AdjustBytes[2]. The first two bytes are the ones
    // SendPairImage sends as items 5 and 6.
    const BYTE* h = im.I_AdjustBytes + 2;
    RECT rect{};
    const tsize out = r.m.B_OutputSize[r.sid];
    // Turns the crop rates into pixels at the current output size. Just the height of the result
    // is used, less the label: a rectangle from 100 to 500 with a label of 20 sends 380.
    ModuleRateToRect(r.link, r.id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, out.width, out.height, &rect);
    const int lh = (im.I_Flags & 0xFF) == 1 && Family(r, {13, 14})
                       ? LabelHeight(G_LabelFontHeight, im.I_LabelSize & 7)
                       : 0;
    if (Family(r, {13, 15, 18}) && !AudioOptP(r)) {
        r.net.Tessel_Set_VideoAdj(r.id, k, im.I_Source, r.m.B_VideoStandard[r.sid], a[0], a[2], a[1], a[6], 0,
                                  (rect.bottom - rect.top) - lh, 0);
    } else if (r.type == 17 && (r.m.B_SubType == 120 || r.m.B_SubType == 121 || r.m.B_SubType == 122)) {
        // These three subtypes take a fifth value from slot 7. It goes to register 5; register 4
        // is skipped.
        unsigned char registers[5] = {0, 1, 2, 3, 5};
        int values[5] = {a[0], a[2], a[1], a[6], a[7]};
        r.net.ZOL_Adjustment(r.id, k, 5, registers, values, 0);
    } else if (r.type == 17 || r.type == 20) {
        unsigned char registers[4] = {0, 1, 2, 3};
        int values[4] = {a[0], a[2], a[1], a[6]};
        r.net.ZOL_Adjustment(r.id, k, 4, registers, values, 0);
    } else {
        const int pairs[12][2] = {{771, a[0]}, {770, a[2]}, {772, a[1]}, {773, h[0]},
                                  {774, h[1]}, {775, h[2]}, {776, h[3]}, {777, h[4]},
                                  {778, h[5]}, {801, h[6]}, {802, h[7]}, {803, h[8]}};
        for (const auto& p : pairs)
            r.net.RUV_HD_Adjustment(r.id, k, p[0], p[1], 0);
    }
}

void BorderAndSafeArea(Run& r, int k) {
    timage& im = r.Image(k);
    // The mask passes just the low six bits of the border value on to the module.
    if (!r.o.m_bBorderSame[k])
        r.net.RUV_SetBorder(r.id, k, static_cast<char>(im.I_Border & 0x3F), im.I_BorderColor[0],
                            r.m.B_BorderSwitch[r.sid], static_cast<unsigned char>(r.sid));
    if (!r.o.m_bSafeAreaSame[k] && r.type != 17) {
        const tsafearea& s = im.I_SafeArea;
        // A line that is switched off is sent as ratio 0, so the module does not keep the ratio of
        // the previous preset.
        r.net.RUV_SetSafeArea(r.id, k, s.I_SafeL1On == 1 ? s.I_SafeL1Ratio : 0,
                              s.I_SafeL2On == 1 ? s.I_SafeL2Ratio : 0, static_cast<unsigned char>(s.I_Show43),
                              0, nullptr);
    }
}

// Closed image k lies behind its pair's raised image: the pairs were raised and that image is its
// open partner.
bool PairHides(const Run& r, int k, bool pairsRaised) {
    if (!pairsRaised || k < 0 || k > 3) return false;
    const int raised = k < 2 ? r.m.B_WndSeries_Slave1[1] : r.m.B_WndSeries_Slave2[1];
    // Flipping the lowest bit gives the other image of the pair: 0 and 1 belong together, as do 2
    // and 3. With image 3 raised and open, closed image 2 is hidden behind it.
    const int partner = k ^ 1;
    return raised == partner && r.Image(partner).I_IsOpen == 1;
}

void PlaceHeldWindow(Run& r, int k) {
    if (W_ImageWnd* w = r.Window(k)) w->ApplyGeometry(r.link, r.id, k, 0, r.sid, 0);
}

} // namespace

void ImageWindowSteps(Run& r, int k, bool place) {
    W_ImageWnd* w = r.Window(k);
    if (w == nullptr || r.Image(k).I_IsOpen != 1) return;
    // The mark is cleared at the end of the function, so a return added in between would leave the
    // window marked as updating.
    w->m_IsUpdating = 1;
    // Callers pass false for an image in full screen, because the normal placement would overwrite
    // its full-screen geometry.
    if (place) w->ApplyGeometry(r.link, r.id, k, 1, r.sid, 0);
    if (!(r.Image(k).I_Flags & 1) && !r.o.m_bLabelOff[k]) w->SendLabelSettings();
    Front(w);
    w->UpdateOutputWindows(r.link, r.id);
    w->m_IsUpdating = 0;
}

// Source and adjustment go out just when the change detection marks them as different, but items 5
// and 6 of the even images and the window steps run on every call.
void SendPairImage(Run& r, int k) {
    timage& im = r.Image(k);
    const bool even = k % 2 == 0;
    if (!r.o.m_bSourceSame[k]) {
        // In family 11 the even images choose their input from I_VgaInput, and I_Source is not
        // used for them.
        if (r.family == 11 && even)
            r.net.PLOX_Mcto_VGASelectSource(r.id, k, im.I_VgaInput);
        else
            r.net.PLOX_SelectSource(r.id, k, im.I_Source);
        if (W_ImageWnd* w = r.Window(k)) w->SendPLOXAdjustment();
    }
    if (!r.o.m_bAdjustSame[k]) {
        // Even images get items 0 to 3, odd ones 0 to 4. The slot table translates the item number
        // into its place in the record.
        for (int item = 0; item <= (even ? 3 : 4); ++item)
            r.net.PLOX_Adjustment(r.id, k, item, im.I_Adjust[kPictureItemSlot[item]]);
    }
    if (even) {
        r.net.PLOX_Adjustment(r.id, k, 5, im.I_AdjustBytes[0]);
        r.net.PLOX_Adjustment(r.id, k, 6, im.I_AdjustBytes[1]);
    }
    ImageWindowSteps(r, k, !im.I_IsFullScreen && !IsHeld(r, k));
}

// Works in three passes whose order matters: marks that no longer hold are cleared, then the first
// image the preset flags enters full screen, and last the windows are shown or hidden by their
// open state.
void FullScreenWindows(Run& r) {
    tmodule& m = r.m;
    const auto anyFlag = [&] {
        for (int k = 0; k < r.Images(); ++k)
            if (r.Image(k).I_IsFullScreen) return true;
        return false;
    };
    for (int k = 0; k < r.Images(); ++k) {
        timage& im = r.Image(k);
        W_ImageWnd* w = r.Window(k);
        const bool closedMarked = im.I_IsOpen != 1 && w != nullptr && w->m_IsFullScreen;
        // Held before the load and not kept in full screen by the preset (the change detection's mark).
        const bool heldOpen = im.I_IsOpen == 1 && IsHeld(r, k) && !r.o.m_bKeepFullScreen[k];
        if (!closedMarked && !heldOpen) continue;
        if (w != nullptr) w->m_IsFullScreen = 0;
        // 99 lies beyond the image range, so Window returns null for it and the range check in
        // OtherBranch rejects it.
        m.B_FullScreenImage[r.sid] = 99;
        // Recomputed from the flags of all images, because another image may still be in full
        // screen.
        m.B_FullScreen[r.sid] = anyFlag() ? 1 : 0;
        if (heldOpen) PlaceHeldWindow(r, k);
    }
    for (int k = 0; k < r.Images(); ++k)
        if (r.Image(k).I_IsFullScreen) {
            // The module state and the image flag are both reset before the window applies full
            // screen, so ApplyFullScreenState starts from a record in normal state.
            m.B_FullScreen[r.sid] = 0;
            r.Image(k).I_IsFullScreen = 0;
            if (W_ImageWnd* w = r.Window(k)) w->ApplyFullScreenState(1);
            break;
        }
    for (int k = 0; k < r.Images(); ++k)
        ShowWindow(r.Window(k), r.Image(k).I_IsOpen == 1);
    // Marks in held are set for the pair families alone, so this never runs for the others. It
    // also covers held images that the new preset closes, which CommonPart left out.
    if (r.AnyHeld())
        for (int k = 0; k < r.Images(); ++k)
            if (r.Image(k).I_IsOpen != 1 && !r.o.m_bClosedSame[k])
                r.net.ZOL_HideVideo(r.id, k, m.B_VideoStandard[r.sid], 0);
    if (W_ImageWnd* top = r.Window(m.B_WndTop_ZOL4x[r.sid])) top->BringToTop(1);
}

void OtherBranch(Run& r) {
    tmodule& m = r.m;
    D_Option& o = r.o;
    const int sid = r.sid;
    // r.standard was saved before the reload, so this detects a real change. The mode is then sent
    // again after the standard, even if CommonPart has already sent it.
    if (m.B_VideoStandard[sid] != r.standard) {
        r.net.ZOL_SetVideoStandard(r.id, m.B_VideoStandard[sid], 0);
        r.net.ZOL_Setmode(r.id, r.ModeCode(), static_cast<unsigned char>(sid));
    }
    const bool ruv = Family(r, {13, 18});
    if (ruv && m.B_BoardOption[kSlotBoard] == 1 && m.B_BoardOption[kSlotOptH] == 0)
        audiomon::SendAudioMonitor(r.net, r.id, m);
    if (m.B_FullScreen[sid] == 1 && ruv) r.net.RUV_CloseAllOSD(r.id, 0, static_cast<unsigned char>(sid));
    for (int k = 0; k < r.Images(); ++k) {
        if (!o.m_bAdjustSame[k]) AdjustOtherFamily(r, k);
        if (!o.m_bSourceSame[k] && r.type != 17)
            r.net.Tessel_SelectVideoSource(r.id, k, r.Image(k).I_Source, 0);
        if (Family(r, {13, 15, 17, 18})) BorderAndSafeArea(r, k);
        ImageWindowSteps(r, k, !r.Image(k).I_IsFullScreen);
    }
    // The loop brought each open window to the front in turn, which leaves the highest open number
    // on top. This call raises the recorded top image again.
    FullScreenWindows(r);
    o.PresetTitleStep();
    const int top = m.B_WndTop_ZOL4x[sid];
    if (Family(r, {13, 15, 18}))
        for (int k = 0; k < r.Images(); ++k)
            if (W_ImageWnd* w = r.Window(k);
                w != nullptr && (r.Image(k).I_Flags & 1) && !o.m_bLabelTextSame[k])
                w->RefreshLabelPlacement(0);
    if (W_ImageWnd* w = r.Window(top)) w->BringToTop(0);

    // State, full-screen image and full-screen flag must be read after FullScreenWindows, which
    // can change the last two.
    const int state = m.B_OutputState[sid];
    const int fs = m.B_FullScreenImage[sid];
    if (m.B_FullScreen[sid] == 1) {
        // Families 13, 15 and 18 compare the whole state value, the others its low seven bits: a
        // state of 0x80 hides the windows for type 17 but not for family 13.
        const bool hide =
            Family(r, {13, 15, 18}) ? (!AudioOptP(r) ? state == 3 : state == 2) : (state & 0x7F) == 0;
        if (hide) {
            HideAllBut(r, fs);
            if (ruv) r.net.RUV_CloseAllOSD(r.id, 0, 0);
        }
        if (ruv && fs >= 0 && fs < kImagesPerOutput && r.Image(fs).I_DisplayValue == 0)
            r.net.RUV_CloseAllOSD(r.id, 1, 0);
    } else if (m.B_ModuleMode <= 2) {
        if (state == 3) {
            HideAllBut(r, -1);
            if (ruv) r.net.RUV_CloseAllOSD(r.id, 0, 0);
        }
        if ((state & 0x7F) == 2 && ruv) r.net.RUV_CloseAllOSD(r.id, 1, 0);
        if ((state & 0x7F) == 0) {
            r.net.ZOL_BringToTop(r.id, r.ModeCode(), fs, 0);
            Front(r.Window(fs));
        }
    }
    // The tally values come from index 0 for every image, whichever output is being applied.
    if (ruv)
        for (int k = 0; k < r.Images(); ++k)
            if (!o.m_bTallySame[k])
                r.net.RUV_Tally(r.id, k, static_cast<unsigned char>(m.I_IsShow[0]),
                                static_cast<unsigned char>(m.I_IsBorderTally[0]), m.B_TallyColor[0],
                                m.B_TallyExtra[0]);
}

void PairsBranch(Run& r) {
    tmodule& m = r.m;
    D_Option& o = r.o;
    if (!o.m_bFadeSame) r.net.PLOX_Ali_FadeTime(r.id, m.B_FadeTime);
    if (!o.m_bStandardSame) r.net.ZOL_SetVideoStandard(r.id, m.B_VideoStandard[0], 0);
    r.net.ZOL_SetColorKEY(r.id, reinterpret_cast<const char*>(m.B_ColorKey[r.sid]), 0);
    // The image held in full screen is left for later, after the order and the overlay state have
    // been sent. When r.fullScreen is kNone it matches no index and nothing is skipped.
    for (int k = 0; k < r.Images(); ++k)
        if (k != r.fullScreen) SendPairImage(r, k);
    const int code = G_OutputModeCode[std::clamp(m.B_OutputMode[0], 0, kOutputModeCount - 1)];
    const bool fullScreen = m.B_FullScreen[r.sid] == 1;
    if (!fullScreen) {
        // The last image raised ends in front, so the pair on top is sent second. With the default
        // order, series {0, 1} and pairs {0, 1} and {2, 3}, image 1 is raised first and then image
        // 3.
        const int first = m.B_SlaveSeries[1] != 0 ? m.B_WndSeries_Slave1[1] : m.B_WndSeries_Slave2[1];
        const int second = m.B_SlaveSeries[1] != 0 ? m.B_WndSeries_Slave2[1] : m.B_WndSeries_Slave1[1];
        r.net.ZOL_BringToTop(r.id, code, first, 0);
        r.net.ZOL_BringToTop(r.id, code, second, 0);
    }
    r.net.Overlay(r.id, m.B_OutputState[r.sid]);
    if (m.B_ModuleMode == 1 && !fullScreen) r.net.PLOX_OpenCloseAllImage(r.id, 1);
    if (r.fullScreen >= 0 && r.fullScreen <= 3 && IsHeld(r, r.fullScreen)) SendPairImage(r, r.fullScreen);

    FullScreenWindows(r);
    if (W_ImageWnd* w = r.Window(m.B_WndSeries_Slave1[1]))
        w->RaiseOutputImages(r.link, r.id, m.B_WndSeries_Slave1[1], 1);
    if (!o.m_bBottomSame)
        for (int k = 0; k < r.Images(); ++k)
            if (r.Image(k).I_ToBack == 1) {
                // Goes before PLOX_BringToBottom, since reapplying the order afterwards could undo
                // the move to the back.
                o.ReapplyImageOrder();
                r.net.PLOX_BringToBottom(r.id, k, 1);
            }
    for (int k = 0; k < std::min(r.Images(), D_Option::kSlots); ++k)
        if (r.Image(k).I_IsOpen != 1 && !IsHeld(r, k) && !o.m_bClosedSame[k]) {
            // Lets the fade finish before the video is hidden. An image covered by its open
            // partner needs no wait. The sleep blocks this thread once for each image, so two
            // closing images can take up to 8160 ms.
            if (!PairHides(r, k, !fullScreen)) Sleep(FadeWait(m.B_FadeTime));
            r.net.ZOL_HideVideo(r.id, k, m.B_VideoStandard[0], 0);
        }
    if (!o.m_bHadBottom && r.AnyHeld() && r.fullScreen != kNone) {
        r.net.ZOL_BringToTop(r.id, code, r.fullScreen, 0);
        o.ReapplyImageOrder();
    }
    o.PresetTitleStep();
    for (int k = 0; k < std::min(r.Images(), 4); ++k) {
        W_ImageWnd* w = r.Window(k);
        if (w == nullptr) continue;
        // The refresh is skipped just when the label is dirty now and was already dirty before the
        // load; CommonPart saved that earlier state.
        if (!(r.Image(k).I_LabelDirty && o.m_bLabelWasDirty[k])) w->RefreshLabelPlacement(0);
        w->SendOSDText(r.link, r.id, k);
    }
    if ((m.B_OutputState[r.sid] & 0x7F) == 3) {
        HideAllBut(r, -1);
        const int fs = r.fullScreen;
        // On board classes below 2 the full-screen image comes back to the front after all windows
        // were hidden. The range check turns kNone away.
        if (G_ZOLNet[r.link].m_BoardClass[r.id] < 2 && fs >= 0 && fs < kImagesPerOutput) {
            r.net.ZOL_BringToTop(r.id, code, fs, 0);
            Front(r.Window(fs));
        }
    }
}

} // namespace pc_apply
