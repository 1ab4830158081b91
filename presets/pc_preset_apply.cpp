// The PC sends every setting of a loaded preset itself: the common part (windows hidden, file reloaded and
// decoded, labels fitted, closed images hidden, output mode), the branch of the family, and the end (clock,
// repaint, panel).
#include <algorithm>
#include <cstring>
#include <vector>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "layout/output_geometry.h"
#include "layout/relayout_control_window.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/name_tables.h"
#include "pc_apply_steps.h"
#include "presets/label_text_fit.h"
#include "presets/preset_file_kind.h"

namespace pc_apply {

// Type 19 has no image windows, so every loop over the images is empty for it. The count is read
// from the live record: after the reload it is the new preset's count.
int Run::Images() const {
    return type == 19 ? 0 : std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
}

// Returns null for an index out of range, so callers may pass kNone or the 99 that marks no
// full-screen image, provided they test the result.
W_ImageWnd* Run::Window(int k) const {
    return k >= 0 && k < kImagesPerOutput ? G_pImageWnd[link][id][sid][k] : nullptr;
}

int Run::ModeCode() const {
    return G_OutputModeCode[std::clamp(m.B_OutputMode[sid], 0, kOutputModeCount - 1)];
}

bool Run::AnyHeld() const {
    return std::any_of(std::begin(held), std::end(held), [](bool h) { return h; });
}

} // namespace pc_apply

namespace {

using pc_apply::kNone;
using pc_apply::Run;

constexpr int kTEQRecords = 64;
constexpr BYTE kImageStateSent = 0x80;

// Stricter than IsHeld: the image must also be open. HeldFullScreenImage runs before the reload,
// so this is the open state of the old preset.
bool Held(const Run& r, int k) {
    return k >= 0 && k < kImagesPerOutput && r.held[k] && r.Image(k).I_IsOpen == 1;
}

// The last held image of the pairs in the order the saved series gives.
int HeldFullScreenImage(const Run& r) {
    const int* s1 = r.m.B_WndSeries_Slave1;
    const int* s2 = r.m.B_WndSeries_Slave2;
    const auto lastOf = [&](const int* pair) {
        int found = kNone;
        // A later match replaces an earlier one, so pair[0] wins when both images are held: the
        // pair {0, 1} with both held gives 0.
        for (int k : {pair[1], pair[0]})
            if (Held(r, k)) found = k;
        return found;
    };
    // r.series must already be saved when this runs. With series 0 the first pair is searched
    // first, and the other pair counts just when that one holds no image.
    const int* first = r.series == 0 ? s1 : s2;
    const int* second = r.series == 0 ? s2 : s1;
    const int a = lastOf(first);
    return a != kNone ? a : lastOf(second);
}

void HideWindows(const Run& r) {
    for (int k = 0; k < r.Images(); ++k)
        if (W_ImageWnd* w = r.Window(k); w != nullptr && w->GetSafeHwnd() != nullptr) w->ShowWindow(SW_HIDE);
}

void Repaint(const Run& r, bool openOnly) {
    for (int k = 0; k < r.Images(); ++k)
        if (W_ImageWnd* w = r.Window(k); w != nullptr && w->GetSafeHwnd() != nullptr)
            if (!openOnly || r.Image(k).I_IsOpen == 1) w->Invalidate(TRUE);
}

bool Reload(const Run& r, const std::string& path) {
    // The older files and the INI texts stay as the loader decoded them: the module database reads
    // only the binary layouts.
    if (ChoosePresetFileKind(path, r.family, G_CurGroup.current, G_ZOLNet[r.link].m_BoardClass[r.id]) !=
        PresetFileKind::NewFamily)
        return true;
    // These modules load one output with flag 1; the others load from output 0 with flag 0. The
    // true returned above means there was nothing to read here, and the run continues.
    const bool own = r.family == 15 || r.type == 17 || r.type == 18 || r.type == 19;
    return own ? LoadPresetFile(r.link, r.id, r.sid, path, 1) != 0
               : LoadPresetFile(r.link, r.id, 0, path, 0) != 0;
}

// The exact types are tested before family 15, and whatever is left goes to the ZOL4 decoder, the
// one that takes no output number.
void Decode(const Run& r) {
    if (r.type == 19)
        UpdataLoadIDImageData_TEQ8000(r.link, r.id, r.sid);
    else if (r.type == 18)
        UpdataLoadIDImageData_Ostrell(r.link, r.id, r.sid);
    else if (r.type == 20)
        UpdataLoadIDImageData_RUV8001(r.link, r.id, r.sid);
    else if (r.type == 17)
        UpdataLoadIDImageData_ZOL8000(r.link, r.id, r.sid);
    else if (r.family == 15)
        UpdataLoadIDImageData_FileStruct(r.link, r.id, r.sid);
    else
        UpdataLoadIDImageData_ZOL4(r.link, r.id);
}

// Every label and meter of the output cleared, idle items off, the meter windows rescaled.
void ApplyTEQ(const Run& r) {
    std::vector<unsigned char> labels(kTEQRecords * kTEQLabelSize, 0), meters(kTEQRecords * kTEQMeterSize, 0);
    for (int j = 0; j < kTEQRecords; ++j) {
        labels[j * kTEQLabelSize] = static_cast<unsigned char>(r.sid);
        labels[j * kTEQLabelSize + 1] = static_cast<unsigned char>(j);
        // Meters are numbered across the outputs: output 1, item 5 gets 69. Labels carry the
        // output and the item in separate bytes instead.
        meters[j * kTEQMeterSize + 1] = static_cast<unsigned char>(r.sid * kTEQRecords + j);
    }
    r.net.TEQ_SetLabel_8000(r.id, 0, kTEQRecords, kTEQLabelSize, labels.data(), r.sid);
    r.net.TEQ_SetMeter_8000(r.id, 0, kTEQRecords, kTEQMeterSize, meters.data(), r.sid);
    if (G_pControlWnd != nullptr) G_pControlWnd->SwitchOffIdleTEQItems();
    const BYTE* h = G_PresetTEQ8000.header;
    // The count is stored high byte first: bytes 1 and 4 mean 260. The limit keeps the loop inside
    // the window table.
    const int count = std::min((h[9] << 8) | h[10], kTEQMaxWindows);
    const tsize size = G_OutputModeSize[std::clamp(r.m.B_OutputMode[r.sid], 0, kOutputModeCount - 1)];
    for (int k = 0; k < count; ++k)
        if (const auto& w = G_pTEQMeterWnd[r.link][r.id][r.sid][k])
            w->RescaleMeterInfo(size.width, size.height, 1);
}

void RestorePairOrder(const Run& r) {
    tmodule& m = r.m;
    // Six zeros cannot be a valid order, since a pair would name image 0 twice. They are taken as
    // no stored order, and the default is set.
    const bool any = m.B_WndSeries_Slave1[0] || m.B_WndSeries_Slave1[1] || m.B_WndSeries_Slave2[0] ||
                     m.B_WndSeries_Slave2[1] || m.B_SlaveSeries[0] || m.B_SlaveSeries[1];
    const auto set = [](int* pair, int a, int b) {
        pair[0] = a;
        pair[1] = b;
    };
    if (!any) {
        set(m.B_WndSeries_Slave1, 0, 1);
        set(m.B_WndSeries_Slave2, 2, 3);
        set(m.B_SlaveSeries, 0, 1);
    } else if (r.o.m_bBottomSame == 1) {
        // Index 1 is the raised image. The values saved before the load put the old order back
        // over the one from the file: slave1 of 1 gives {0, 1}, slave2 of 2 gives {3, 2}.
        r.slave1 != 0 ? set(m.B_WndSeries_Slave1, 0, 1) : set(m.B_WndSeries_Slave1, 1, 0);
        r.slave2 == 2 ? set(m.B_WndSeries_Slave2, 3, 2) : set(m.B_WndSeries_Slave2, 2, 3);
        r.series != 0 ? set(m.B_SlaveSeries, 0, 1) : set(m.B_SlaveSeries, 1, 0);
    }
}

int LabelFaceHeight(int sizeIndex) {
    return LabelHeight(G_LabelFontHeight2, sizeIndex & 0x0F);
}

void FitLabelTexts(const Run& r) {
    // Family 11 also fits its router source names, where each entry has its own size index.
    if (r.family == 11)
        for (int e = 0; e < 10; ++e)
            for (std::string& text : r.m.RouterSourceOSD[e])
                FitLabelText(&text, LabelFaceHeight(r.m.RouterOSDSize[e]));
    for (int k = 0; k < r.Images(); ++k)
        for (std::string& text : r.Image(k).OSDString)
            FitLabelText(&text, LabelFaceHeight(r.Image(k).I_LabelSize));
    Repaint(r, false);
}

// The image raised after the labels: the last image held in full screen.
int LastHeldImage(const Run& r) {
    // Goes by image number alone: with images 0 and 2 held it returns 2. HeldFullScreenImage
    // follows the pair order instead, so the two can differ.
    for (int k = r.Images() - 1; k >= 0; --k)
        if (r.held[k]) return k;
    return kNone;
}

void RaiseHeldImage(const Run& r) {
    const int fs = LastHeldImage(r);
    if (fs == kNone) return;
    // True when the held image is in the pair that the saved series did not have on top, so that
    // raising it switches pairs. Fade time 10, for which FadeWait gives 0 ms, applies during the
    // raise; the preset's own time must be sent again afterwards.
    const bool fade = (r.series == 0 && (fs == 2 || fs == 3)) || (r.series == 1 && (fs == 0 || fs == 1));
    if (fade) r.net.PLOX_Ali_FadeTime(r.id, 10);
    r.net.ZOL_BringToTop(r.id, r.ModeCode(), fs, 0);
    if (fade) r.net.PLOX_Ali_FadeTime(r.id, r.m.B_FadeTime);
}

// False when the module refused the mode: the previous one is back and the run ends.
bool SendOutputMode(const Run& r) {
    if (r.o.m_bModeSame) return true;
    W_ControlWnd* main = G_pControlWnd;
    if (r.net.ZOL_Setmode(r.id, r.ModeCode(), 0)) {
        DeriveOutputGeometry(r.link, r.id, 0, r.sid);
        if (main != nullptr) {
            // Written just after the module has accepted the mode, so the fallback below returns
            // to a mode that worked.
            main->m_nLastModeIndex = r.m.B_OutputMode[r.sid];
            RelayoutControlWindow(main, r.link, r.id, 255, 0, 1, r.sid);
        }
        return true;
    }
    // Without a control window there is no remembered mode, and index 0 is used.
    const int last = main != nullptr ? std::clamp(main->m_nLastModeIndex, 0, kOutputModeCount - 1) : 0;
    r.m.B_OutputMode[r.sid] = last;
    r.net.ZOL_Setmode(r.id, G_OutputModeCode[last], 0);
    r.o.DisablePanel();
    if (main != nullptr)
        main->MessageBoxStr("Initialing Module Error. Not support this mode !!", "Error", MB_ICONEXCLAMATION);
    r.o.RefreshPanel();
    return false;
}

// Steps 1 to 13 of every family; false when the run ends there.
bool CommonPart(Run& r, const std::string& path) {
    D_Option& o = r.o;
    for (int k = 0; k < kImagesPerOutput; ++k) {
        if (r.pairs && k < r.Images()) {
            // Both marks must be read before Reload overwrites the image records. PairsBranch
            // later compares the label mark with the new state.
            o.m_bLabelWasDirty[k] = r.Image(k).I_LabelDirty;
            r.held[k] = r.Image(k).I_IsFullScreen == 1;
        } else if (!r.pairs) {
            // Other families have no such marks, so they are cleared; a leftover one would
            // suppress the hiding of a closed image.
            o.m_bKeepFullScreen[k] = o.m_bClosedSame[k] = 0;
        }
    }
    // These copies are the one trace of the old state after the reload, because r.m refers to the
    // live record.
    r.mode = r.m.B_OutputMode[r.sid];
    r.standard = r.m.B_VideoStandard[r.sid];
    r.slave1 = r.m.B_WndSeries_Slave1[1];
    r.slave2 = r.m.B_WndSeries_Slave2[1];
    r.series = r.m.B_SlaveSeries[1];
    r.layout = r.m.B_LayoutNumber;
    // Needs r.held and r.series filled in and the old image records still in place, so it stands
    // between the saving and the reload.
    if (r.pairs && r.AnyHeld()) r.fullScreen = HeldFullScreenImage(r);
    HideWindows(r);
    if (!o.m_bBottomSame)
        for (int k = 0; k < r.Images(); ++k)
            if (r.Image(k).I_ToBack == 1) {
                // The old bottom image is released while its flag still tells which one it was;
                // after the reload I_ToBack belongs to the new preset.
                r.net.PLOX_BringToBottom(r.id, k, 0);
                r.Image(k).I_ToBack = 0;
            }
    if (!Reload(r, path)) return false;
    Decode(r);
    if (r.type == 19) {
        ApplyTEQ(r);
        // Type 19 is finished here: with false, neither a family branch nor CommonEnd runs for it.
        return false;
    }
    // The layout number from the file is not kept: a link in use gets 8, any other keeps the
    // number it had before the load.
    r.m.B_LayoutNumber = G_LinkInUse[r.link] == 1 ? 8 : r.layout;
    for (int k = 0; k < r.Images(); ++k) {
        W_ImageWnd* w = r.Window(k);
        if (w != nullptr) w->SetLabelFont(LOGFONT{}, 1);
        if (w != nullptr && w->GetSafeHwnd() != nullptr) w->Invalidate(TRUE);
        r.Image(k).B_ImageState &= static_cast<BYTE>(~kImageStateSent);
        r.net.RUV_Insidevari(r.id, k, 0, r.Image(k).I_DisplayValue);
    }
    RestorePairOrder(r);
    if (r.pairs) FitLabelTexts(r);
    // Held images are left out, as their windows are still to be settled; FullScreenWindows hides
    // the video of those the preset closes.
    for (int k = 0; k < r.Images(); ++k)
        if (!r.held[k] && r.Image(k).I_IsOpen == 0 && !o.m_bClosedSame[k])
            r.net.ZOL_HideVideo(r.id, k, r.m.B_VideoStandard[r.sid], 0);
    if (r.pairs && !o.m_bHadBottom && r.AnyHeld()) RaiseHeldImage(r);
    return SendOutputMode(r);
}

// Reached just when CommonPart returned true. Bit 0 of the clock flags alone decides whether the
// clock is shown; full screen in a group is not considered here.
void CommonEnd(const Run& r) {
    if (r.family == 15)
        if (W_ClockWnd* c = G_pClockWnd[r.link][r.id][r.sid]; c != nullptr && c->GetSafeHwnd() != nullptr) {
            c->ShowWindow((r.m.B_Clock[r.sid].ClockFlags & 1) != 0 ? SW_SHOW : SW_HIDE);
            const tsize out = r.m.B_OutputSize[r.sid];
            c->Reposition(out.width, out.height, 1, 0, nullptr);
        }
    Repaint(r, true);
    r.o.RefreshPanel();
}

} // namespace

void D_Option::ApplyPresetFromPC(const std::string& path) {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    // All three indexes are checked before the first table access, because the module, window and
    // clock tables are indexed with them throughout the run.
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return;
    tmodule& m = G_Module[link][id];
    if (m.I_Style >= 255) return;
    // The low seven bits give the family, so style 137 belongs to family 9. The exact type is kept
    // beside it, because several steps test the full value.
    const int family = m.I_Style & 0x7F;
    // Type and family are fixed before the load, while the module is held by reference: after the
    // reload r.m shows the new preset and the saved fields of the run still show the old one.
    Run r{*this,
          link,
          id,
          sid,
          m,
          m.I_Style,
          family,
          G_ZOLNet[link],
          family == 8 || family == 9 || family == 11};
    if (!CommonPart(r, path)) return;
    if (r.pairs)
        pc_apply::PairsBranch(r);
    else
        pc_apply::OtherBranch(r);
    CommonEnd(r);
}
