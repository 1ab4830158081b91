// A preset the module loaded from its own flash: the record, the label and clock fonts, the canvas and the
// window styles follow it, and the main window is renamed. Only the raising of the current image and the
// Halvard 4H window read-back reach the module.
#include <algorithm>
#include <cstring>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_window_title.h"
#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "layout/output_geometry.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/label_font.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"

namespace {

constexpr DWORD kLabelFontDate = 0x20060101; // family 15 after it: the INI label font
constexpr DWORD kClockFontDate = 0x20070514; // type 17 of model 122 after it: the clock font
constexpr DWORD kReadBackDate = 0x20140212;  // Halvard 4H after it: window parameters read back
constexpr BYTE kKeptWindowParameters = 0x20; // B_ImageState
constexpr unsigned char kWindowParameterChip = 130;

// Link, ID, type, family and BIOS version are fixed when this is built, while m refers to the live
// record, so what decoding writes is seen by the later steps. The family is the type without bit
// 7.
struct Target {
    int link, id, sid;
    tmodule& m;
    int type, family;
    DWORD bios;
};

// Indexes the tables unchecked, so ValidCurrent has to have returned true first.
Target Current() {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    tmodule& m = G_Module[link][id];
    return {link, id, sid, m, m.I_Style, m.I_Style & 0x7F, G_ZOLNet[link].m_BIOSver[id]};
}

bool ValidCurrent() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs &&
           G_V.G_nSID >= 0 && G_V.G_nSID < kOutputs;
}

// Called anew for the loops after decoding, so that they follow the image count the loaded preset
// brought.
int Images(const tmodule& m, int sid) {
    return std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
}

W_ImageWnd* ImageWnd(const Target& t, int sid, int k) {
    return G_pImageWnd[t.link][t.id][sid][k];
}

// Accepts a null window or one without a handle and does nothing, so callers can pass table
// entries straight in.
void SetSizingFrame(CWnd* w, bool on) {
    if (w == nullptr || w->GetSafeHwnd() == nullptr) return;
    if (on)
        w->ModifyStyle(0, WS_THICKFRAME);
    else
        w->ModifyStyle(WS_THICKFRAME, 0);
}

bool Halvard4H(const tmodule& m) {
    return m.I_Style == 17 && (m.B_SubType == 0x40 || m.B_SubType == 0x41);
}

// Type 18 has five heights; a larger index takes the last.
int LabelFontHeight(const tmodule& m, int sizeIndex) {
    if (m.I_Style == 18) return G_LabelFontHeight[std::min(sizeIndex, 4)];
    return G_LabelFontHeight2[sizeIndex];
}

// Starts from Arial and lets the INI font replace it only for the families that support it and
// when the low flag byte exceeds 1. The height is set last, so it holds whichever font was chosen.
LOGFONT LabelFont(const Target& t, const timage& im) {
    LOGFONT lf{};
    lf.lfWeight = 0; // all zeros
    std::strcpy(lf.lfFaceName, "Arial");
    const bool iniFont = (t.family == 15 && t.bios > kLabelFontDate) || t.family == 17;
    if (iniFont && (im.I_Flags & 0xFF) > 1) ReadLabelFont(&lf);
    lf.lfHeight = LabelFontHeight(t.m, im.I_LabelSize & 0x0F);
    return lf;
}

void LabelFontStep(D_Option& o, const Target& t) {
    for (int k = 0; k < Images(t.m, t.sid); ++k) {
        const LOGFONT lf = LabelFont(t, t.m.B_Image[t.sid][k]);
        // Overwritten for each image, so the font of the last one remains; ClockFontStep uses that
        // one.
        o.m_PresetLabelFont = lf;
        if (W_ImageWnd* w = ImageWnd(t, t.sid, k); w != nullptr && w->GetSafeHwnd() != nullptr) {
            w->SetLabelFont(lf, 0);
            w->Invalidate(TRUE);
        }
    }
}

// Relies on LabelFontStep having run. If the output has no images, the clock gets whatever font
// the panel held before.
void ClockFontStep(const D_Option& o, const Target& t) {
    DWORD mbd = G_ZOLNet[t.link].m_MBDBIOSver[t.id];
    const bool font =
        (t.family == 15 && t.bios > kLabelFontDate) ||
        (t.type == 17 && t.m.MBStyle == 122 && mbd > kClockFontDate && t.bios > kClockFontDate) ||
        Halvard4H(t.m);
    if (W_ClockWnd* c = G_pClockWnd[t.link][t.id][t.sid]; font && c != nullptr)
        c->SetLabelFont(o.m_PresetLabelFont, 1);
}

// The module keeps the window parameters itself: x, y, width, height (big-endian) and two bytes for the
// window. A failed read, or an output without a size, leaves the rates as they are.
void ReadBackWindows(const Target& t) {
    if (!Halvard4H(t.m) || t.bios <= kReadBackDate) return;
    const tsize out = t.m.B_OutputSize[0];
    for (int k = 0; k < Images(t.m, 0); ++k) {
        timage& im = t.m.B_Image[0][k];
        // A full-screen output, or a window whose parameters the module does not keep, stays with
        // the decoded rates.
        if (t.m.B_FullScreen[0] != 0 || (im.B_ImageState & kKeptWindowParameters) == 0) continue;
        char buffer[10] = {};
        if (G_ZOLNet[t.link].RUV_8000_Parameter(t.id, k, 1, static_cast<char>(kWindowParameterChip), 0, 10,
                                                buffer, 0) <= 0)
            continue;
        const auto* b = reinterpret_cast<const BYTE*>(buffer);
        // The bytes are read as unsigned, otherwise a low byte of 0x80 or more would turn
        // negative: 0x07, 0x80 gives 1920.
        const auto word = [&](int at) { return (b[at] << 8) | b[at + 1]; };
        if (out.width > 0 && out.height > 0) {
            const double w = out.width, h = out.height;
            im.I_CropGoalLeftRate = word(0) / w;
            im.I_CropGoalTopRate = word(2) / h;
            // The module reports a size, while the record wants the far edge. On an output 1920
            // wide, x 480 and width 960 give a left rate of 0.25 and a right rate of 0.75.
            im.I_CropGoalRightRate = (word(0) + word(4)) / w;
            im.I_CropGoalBottomRate = (word(2) + word(6)) / h;
        }
        // Outside the size check, so the two window bytes are taken over even when the output has
        // no size.
        if (W_ImageWnd* wnd = ImageWnd(t, 0, k)) {
            wnd->m_DetectedAspectX = b[8];
            wnd->m_DetectedAspectY = b[9];
        }
    }
}

void Family15Clock(const Target& t) {
    W_ClockWnd* c = G_pClockWnd[t.link][t.id][t.sid];
    if (t.family != 15 || c == nullptr) return;
    const DWORD flags = t.m.B_Clock[t.sid].ClockFlags;
    // The clock loses its sizing frame only when B_ClockFont is 1 and flag 0x40 is clear.
    SetSizingFrame(c, t.m.B_ClockFont != 1 || (flags & 0x40) != 0);
    const int g = t.m.B_GroupIndex[t.sid];
    const bool groupFull = g < kMaxGroups && G_GroupFullScreen[g] == 1;
    // Bit 0 alone is enough normally, but in a full-screen group bits 0 and 1 must both be set:
    // flags of 1 show the clock until its group goes full screen. Module option bit 0x20 hides it
    // in either case.
    const bool allowed = groupFull ? (flags & 3) == 3 : (flags & 1) != 0;
    if (c->GetSafeHwnd() != nullptr)
        c->ShowWindow(allowed && (t.m.ModuleOptionBits() & 0x20) == 0 ? SW_SHOW : SW_HIDE);
}

// The exact types are tested before the family, which ignores bit 7: type 143 has family 15 and
// takes the FileStruct decoder. What matches nothing is decoded as ZOL4, which takes no output
// index.
void Decode(const Target& t) {
    if (t.type == 18)
        UpdataLoadIDImageData_Ostrell(t.link, t.id, t.sid);
    else if (t.type == 17)
        UpdataLoadIDImageData_ZOL8000(t.link, t.id, t.sid);
    else if (t.type == 20)
        UpdataLoadIDImageData_RUV8001(t.link, t.id, t.sid);
    else if (t.family == 15)
        UpdataLoadIDImageData_FileStruct(t.link, t.id, t.sid);
    else
        UpdataLoadIDImageData_ZOL4(t.link, t.id);
}

// The order matters: window frames are restored from the old record, the preset is decoded over
// it, and only then do fonts, geometry and styles follow the new values.
void FormM(D_Option& o, const Target& t) {
    for (int k = 0; k < Images(t.m, t.sid); ++k)
        if (W_ImageWnd* w = ImageWnd(t, t.sid, k)) {
            w->m_IsFullScreen = 0;
            // Still the state before decoding: a window leaving full screen gets its frame back
            // here, and the loop after decoding takes it from those that are full screen now.
            if (t.m.B_Image[t.sid][k].I_IsFullScreen || G_ProductMode == 2) SetSizingFrame(w, true);
        }
    // Kept because decoding overwrites it; the geometry is derived again only when the mode really
    // changed.
    const int mode = t.m.B_OutputMode[t.sid];
    Decode(t);
    LabelFontStep(o, t);
    ClockFontStep(o, t);
    ReadBackWindows(t);
    if (t.m.B_OutputMode[t.sid] != mode) DeriveOutputGeometry(t.link, t.id, 0, t.sid);
    for (int k = 0; k < Images(t.m, t.sid); ++k) {
        const timage& im = t.m.B_Image[t.sid][k];
        if (im.I_IsFullScreen) SetSizingFrame(ImageWnd(t, t.sid, k), false);
        G_ZOLNet[t.link].RUV_Insidevari(t.id, k, 0, im.I_DisplayValue);
    }
    Family15Clock(t);
    const bool pairs = t.family == 8 || t.family == 9 || t.family == 11;
    const int top = t.m.B_WndTop_ZOL4x[t.sid];
    // Families 8, 9 and 11 and type 19 are left out of the raising, and an index outside the
    // images raises nothing.
    if (!pairs && t.type != 19 && top >= 0 && top < kImagesPerOutput)
        if (W_ImageWnd* w = ImageWnd(t, t.sid, top)) w->BringToTop(0);
}

// Works on output 0 only. As in FormM, frames are restored from the old record before decoding and
// removed by the new one afterwards.
void FormB(const Target& t) {
    const int images = Images(t.m, 0);
    for (int k = 0; k < images; ++k)
        if (t.m.B_Image[0][k].I_IsFullScreen) SetSizingFrame(ImageWnd(t, 0, k), true);
    const int mode = t.m.B_OutputMode[0];
    UpdataLoadIDImageData_ZOL4(t.link, t.id);
    if (t.m.B_OutputMode[0] != mode) DeriveOutputGeometry(t.link, t.id, 0, 0);
    for (int k = 0; k < Images(t.m, 0); ++k) {
        timage& im = t.m.B_Image[0][k];
        if (im.I_IsFullScreen) {
            SetSizingFrame(ImageWnd(t, 0, k), false);
            // The window's own rates must be saved before they are replaced by the whole output:
            // 0.25, 0.25, 0.75, 0.75 goes to I_SavedRate and the goal becomes 0, 0, 1, 1.
            im.I_SavedRate[0] = im.I_CropGoalLeftRate;
            im.I_SavedRate[1] = im.I_CropGoalTopRate;
            im.I_SavedRate[2] = im.I_CropGoalRightRate;
            im.I_SavedRate[3] = im.I_CropGoalBottomRate;
            im.I_CropGoalLeftRate = im.I_CropGoalTopRate = 0;
            im.I_CropGoalRightRate = im.I_CropGoalBottomRate = 1.0;
        }
        G_ZOLNet[t.link].RUV_Insidevari(t.id, k, 0, im.I_DisplayValue);
    }
}

} // namespace

// Checks the indices itself, as it can be called without ApplyModuleLoadedPreset. The panel is
// refreshed even when there is no control window.
void D_Option::PresetTitleStep() {
    if (!ValidCurrent()) return;
    if (G_pControlWnd != nullptr) {
        if (G_pControlWnd->GetSafeHwnd() != nullptr) G_pControlWnd->SetWindowText(ControlWindowTitle());
        G_pControlWnd->RefreshMenuState(G_V.G_nCom, G_V.G_nID, G_V.G_nSID);
    }
    RefreshPanel();
}

// The form letter picks the decoding path. An unknown letter changes nothing and skips the title
// step, which otherwise runs last so that title, menu and panel show the decoded record.
void D_Option::ApplyModuleLoadedPreset(char form) {
    if (!ValidCurrent()) return;
    const Target t = Current();
    if (form == 'T')
        UpdataLoadIDImageData_TEQ8000(t.link, t.id, t.sid);
    else if (form == 'M')
        FormM(*this, t);
    else if (form == 'B')
        FormB(t);
    else
        return;
    PresetTitleStep();
}
