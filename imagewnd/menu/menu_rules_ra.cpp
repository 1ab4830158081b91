// Rule table of the "ALL" sub-popup (families 8, 9, 11, 13-16 and other types), with the rows of
// the four-window families and family 14.
#include <algorithm>
#include <cstdio>

#include "imagewnd/image_canvas.h"
#include "menu_pass.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/vga_source_names.h"
#include "startup/detection_state.h"

namespace {

// Positions in the popup, passed to EnablePos and CheckPos; the kMenu and kCmd names are command
// ids and go through Enable and Check instead. A change in the popup's entry order has to be
// matched here.
enum : UINT {
    kSize = 0,
    kFull = 1,
    kOrder = 3,
    kLumbo = 5,
    kPloxVideo = 7,
    kPloxVga = 8,
    kMarcato = 9,
    kVgaSetting = 11,
    kCheck = 13,
    kQuickCrop = 15,
    kCrop = 16,
    kPan = 18,
    kOSD = 20,
    kMeter = 22,
    kBorder = 23,
    kSafe = 24,
    kUnderscan = 26,
    kCrop1400 = 28,
    kCaption = 34,
};

// Full-screen and crop rows of the four-window families.
void FCRows(MenuPass& x) {
    const tmodule& m = x.m;
    // Full screen is tested first and returns, so the crop rows below apply to a windowed image
    // only.
    if (x.FullScreen()) {
        x.EnablePos(kSize, false);
        x.EnablePos(kOrder, true);
        x.EnablePositions({kQuickCrop, kCrop}, false);
        x.Enable(kMenuRestore, false);
        // In full screen, pan needs an active crop and m_IsCropMode at 0.
        x.EnablePos(kPan, x.CropOn() && x.w.m_IsCropMode == 0);
        if (!x.CropOn()) x.Check(kMenuPan, false);
        x.Check(kMenuFullScreen, true);
        x.Check(kMenuOrderToBack, x.im.I_ToBack != 0);
        return;
    }
    x.EnablePos(kSize, true);
    x.EnablePos(kOrder, false);
    x.Check(kMenuFullScreen, false);
    x.Check(kMenuOrderToBack, false);
    if (x.CropOn()) {
        x.EnablePos(kQuickCrop, false);
        x.EnablePos(kCrop, true);
        x.Enable(kMenuRestore, true);
        // The router test matters for families 8 and 9, which pass routerCase as false and so can
        // get here in that layout.
        x.EnablePos(kPan, !(m.I_IsVgaRouterLayout() || m.I_IsFullScreenLayout() || x.w.m_IsCropMode != 0));
    } else {
        x.EnablePositions({kQuickCrop, kCrop}, true);
        x.Enable(kMenuRestore, false);
        x.EnablePos(kPan, false);
        x.Check(kMenuPan, false);
    }
}

// The layout cases shared by the four-window rows; `then` runs in the general case.
void LayoutCases(MenuPass& x, std::initializer_list<UINT> layoutEnabled, bool routerCase, bool dualCase,
                 std::initializer_list<UINT> dualEnabled, std::initializer_list<UINT> dualGreyed,
                 void (*general)(MenuPass&)) {
    // The first matching case wins: router, split or full-screen layout, dual monitor, then
    // general.
    const tmodule& m = x.m;
    if (routerCase && m.I_IsVgaRouterLayout()) {
        x.EnablePositions({kSize, kFull, kOrder, kQuickCrop, kCrop, kPan, kOSD}, false);
        // Despite its name, layoutEnabled is greyed in the router case and enabled only in the
        // split and full-screen layouts. R11, for example, passes kMarcato for even images and
        // gets both behaviours.
        x.EnablePositions(layoutEnabled, false);
        x.Enable(kMenuRestore, false);
        return;
    }
    if (m.I_IsSplitScreenLayout() || m.I_IsFullScreenLayout()) {
        x.EnablePositions({kSize, kFull, kOrder, kQuickCrop}, false);
        // For family 8 in a full-screen layout the crop row keeps its present state.
        if (m.I_IsSplitScreenLayout() || x.family != 8) x.EnablePos(kCrop, false);
        x.Enable(kMenuRestore, false);
        x.EnablePositions(layoutEnabled, true);
        x.EnablePositions({kPan, kOSD}, true);
        // Pan was just enabled for both layouts; this leaves it enabled for split screen only.
        if (!m.I_IsSplitScreenLayout()) x.EnablePos(kPan, false);
        x.Check(kMenuFullScreen, false);
        return;
    }
    // The dual-monitor question goes to the first module found on the link, not to x.m. The range
    // check comes before G_Module is indexed, so an id out of range falls through to the general
    // case.
    const int first = G_FoundID[x.link][0];
    if (dualCase && first >= 0 && first < kModuleIDs && G_Module[x.link][first].I_IsDualMonitor()) {
        x.EnablePositions({kSize, kFull, kOrder, kQuickCrop, kCrop, kPan, kOSD}, false);
        x.EnablePositions(dualEnabled, true);
        x.EnablePositions(dualGreyed, false);
        x.Enable(kMenuRestore, false);
        return;
    }
    general(x);
}

// `enabled` is the one source row the family offers for this image. FCRows then decides size,
// order, crop and pan, and leaves the three rows set here alone.
void GeneralCase(MenuPass& x, UINT enabled) {
    x.EnablePos(enabled, true);
    x.EnablePos(kFull, x.w.m_ismoveimage != 1);
    x.EnablePos(kOSD, true);
    FCRows(x);
}

// Rows for even images of families 8 and 9; only family 9 asks for the dual-monitor case.
void R8Even(MenuPass& x, bool dualCase) {
    x.EnablePositions({kLumbo, kPloxVideo, kMarcato, kCheck}, false);
    x.EnablePos(kVgaSetting, x.im.I_DisplayValue == 1);
    // The lambda captures nothing because LayoutCases takes a plain function pointer; it gets the
    // pass as its argument.
    LayoutCases(x, {kPloxVga}, false, dualCase, {}, {kPloxVideo},
                [](MenuPass& y) { GeneralCase(y, kPloxVga); });
    // I_DisplayValue 0 ticks analog VGA, 1 ticks DVI, and 2 ticks neither but allows
    // kMenuAutoImage.
    x.Enable(kMenuAutoImage, x.im.I_DisplayValue == 2);
    x.Check(kMenuAnalogVga, x.im.I_DisplayValue == 0);
    x.Check(kMenuDVI, x.im.I_DisplayValue == 1);
}

void R8(MenuPass& x) {
    if (x.image & 1) {
        x.EnablePositions({kSize, kFull, kOrder, kLumbo, kPloxVideo, kPloxVga, kMarcato, kVgaSetting, kCheck,
                           kQuickCrop, kCrop, kPan, kOSD},
                          false);
        x.Enable(kMenuRestore, false);
    } else {
        R8Even(x, false);
    }
}

// Odd images offer the kPloxVideo row, even ones share the family 8 rows.
void R9(MenuPass& x) {
    if (x.image & 1) {
        x.EnablePositions({kLumbo, kPloxVga, kMarcato, kVgaSetting, kCheck}, false);
        LayoutCases(x, {kPloxVideo}, false, true, {kPloxVideo}, {},
                    [](MenuPass& y) { GeneralCase(y, kPloxVideo); });
        // The order is that of I_DisplayValue, so 2 ticks kMenuYCbCr. All three ticks are cleared
        // first, and a value outside 0 to 2 leaves them cleared.
        static constexpr UINT kBySource[3] = {kMenuYC, kMenuCV, kMenuYCbCr};
        for (UINT c : kBySource)
            x.Check(c, false);
        const int v = x.im.I_DisplayValue;
        if (v >= 0 && v < 3) x.Check(kBySource[v], true);
    } else {
        R8Even(x, true);
    }
}

void R11(MenuPass& x) {
    if (x.image & 1) {
        x.EnablePositions({kLumbo, kPloxVideo, kPloxVga, kMarcato, kVgaSetting, kCheck}, false);
        // Same steps as GeneralCase without a source row, since odd images have none to enable
        // here.
        LayoutCases(x, {}, true, false, {}, {}, [](MenuPass& y) {
            y.EnablePos(kFull, y.w.m_ismoveimage != 1);
            y.EnablePos(kOSD, true);
            FCRows(y);
        });
        return;
    }
    x.EnablePositions({kLumbo, kPloxVideo, kPloxVga, kCheck}, false);
    x.EnablePos(kVgaSetting, x.im.I_DisplayValue == 1);
    LayoutCases(x, {kMarcato}, true, false, {}, {}, [](MenuPass& y) { GeneralCase(y, kMarcato); });
    // The clamp keeps k within four name slots per input, whatever count the module reports.
    const int count = std::clamp<int>(x.m.B_ImageCount[x.out], 0, 4);
    for (int n = 1; n <= 8; ++n) {
        const UINT cmd = kMenuVga1 + UINT(n - 1);
        x.Check(cmd, false);
        std::string name;
        // Takes the first non-empty name among the slots in use. If there is none, or count is 0,
        // the entry gets a default, such as "Vga 3" for n = 3.
        for (int k = 0; k < count && name.empty(); ++k)
            name = G_VgaSourceName[x.link][x.id][n - 1][k];
        if (name.empty()) {
            char text[16];
            std::snprintf(text, sizeof text, "Vga %d", n);
            name = text;
        }
        x.Rename(cmd, name.c_str());
    }
    // I_VgaInput counts from zero, so 0 ticks kMenuVga1.
    x.Check(kMenuVga1 + UINT(x.im.I_VgaInput), true);
}

// Called as the last step of OtherRows, so these settings replace the shared ones, including kOSD,
// which was greyed there.
void R14(MenuPass& x) {
    x.EnablePositions({kSize, kFull, kOrder, kLumbo, kPloxVideo, kPloxVga, kMarcato, kVgaSetting, kCheck,
                       kQuickCrop, kCrop, kPan, kMeter},
                      false);
    x.Enable(kMenuRestore, false);
    x.EnablePos(kOSD, true);
}

bool OutputModeKeepsBorder(int mode) {
    return mode == 0 || mode == 1 || mode == 11 || mode == 12 || mode == 16 || mode == 17 ||
           (mode >= 22 && mode <= 25);
}

// The rows of the modules outside the four-window families.
void OtherRows(MenuPass& x) {
    // Later calls deliberately override earlier ones on the same row, so the order of the blocks
    // below matters.
    tmodule& m = x.m;
    const int family = x.family;
    const int W = x.W(), H = x.H();
    const BYTE hd = B_HDOption(m, x.out);
    x.Enable(kMenuBringOverlays, x.clockShown && x.anyRUV);
    // The version words hold a date as hex digits with the year first, so a plain unsigned
    // comparison puts them in order.
    if (x.bios > 0x20060101u && family == 15) {
        x.Enable(kMenuAspectDetect, true);
        x.Check(kMenuAspectDetect, x.AspectDetect(0));
    } else {
        x.Check(kMenuAspectDetect, false);
    }
    const bool outputFull = m.B_FullScreen[0] == 1;
    x.EnablePos(kSize, !outputFull);
    x.Check(kMenuFullScreen, outputFull);
    if (family == 15) {
        if (x.bios < 0x20071030u && x.ub < 0x20071029u) x.Check(kMenuSafeArea, x.im.I_SafeArea.I_Show43 == 1);
        // Must follow the general kSize and overlay rules above, because option bit 0x40 takes
        // both entries away again.
        if (x.bios >= 0x20070628u && (m.ModuleOptionBits() & 0x40)) {
            x.EnablePos(kSize, false);
            x.Enable(kMenuBringOverlays, false);
        }
    } else {
        x.Check(kMenuSafeArea, false);
    }
    x.EnablePos(kFull, true);
    x.Enable(kCmdSize1, false);
    // A default only: family 15, and family 13 with hd at 0, decide this entry again from the
    // signal type.
    x.Enable(kCmdSize4, W == 1280 && family != 13 && family != 15);
    const int sources = std::clamp<int>(m.B_ImageCount[x.out], 0, 4);
    for (int k = 0; k < sources; ++k)
        x.Check(kMenuSource1 + UINT(k), false);
    x.Check(kMenuSource1 + UINT(x.im.I_DisplayValue), true);
    if (x.type == 4 || x.type == 7) x.EnablePos(kLumbo, false);
    if (family == 13 || (family >= 15 && family <= 18)) x.Rename(kMenuLabel, "Set Label");
    x.EnablePos(kOrder, false);
    x.EnablePos(kOSD, (family == 13 || family == 15) && x.LabelOn());
    x.EnablePositions({kQuickCrop, kCrop, kPan}, false);
    x.Enable(kMenuRestore, false);
    x.EnablePositions({kPloxVideo, kPloxVga, kMarcato}, false);
    x.EnablePos(kUnderscan, true);
    // Meters need I_MetersEnabled at 1. With hd at 0 that is enough; with hd at 1, families 15 and
    // 16 pass, while 13 and 18 also need meter flags 2 and 3. Any other combination greys the row.
    if (I_MetersEnabled(m) != 1)
        x.EnablePos(kMeter, false);
    else if (hd == 0)
        x.EnablePos(kMeter, true);
    else
        x.EnablePos(kMeter, ((family == 13 || family == 18) && hd == 1 && I_MeterFlag3(m) == 1 &&
                             I_MeterFlag2(m) == 1) ||
                                ((family == 15 || family == 16) && hd == 1));
    BYTE types[8];
    bool queried = false, haveTypes = false;
    // Queries the module at most once per pass, and only when a rule needs it; a failure is
    // remembered too. It returns -1 for a failed query and 0 for an image index of 4 or more.
    const auto signal = [&]() -> int {
        if (!queried) haveTypes = x.QuerySignalTypes(types), queried = true;
        return haveTypes ? (x.image < 4 ? types[x.image] : 0) : -1;
    };
    if (family == 15 || (family == 13 && hd == 0)) {
        // Stays enabled if the query fails or the type is in neither group below.
        x.Enable(kCmdSize4, true);
        const int t = signal();
        if (t >= 0) {
            const int L = x.LabelOn() && (x.im.I_LabelSize & 0x80) ? x.LabelHeightIfOn() : 0;
            const int refer = G_NoSignalSizeReferto;
            // Half the window must be smaller than the limits. For 1280 x 1024 without a label,
            // 512 is not below 465, so type 1 greys the entry, while type 2 with 560 keeps it.
            // Type 0 borrows the limit chosen by G_NoSignalSizeReferto.
            if (t == 1 || t == 64 || (t == 0 && refer == 0))
                x.Enable(kCmdSize4, H / 2 < L + 465 && W / 2 < 816);
            else if (t == 2 || t == 128 || (t == 0 && refer == 1))
                x.Enable(kCmdSize4, H / 2 < L + 560 && W / 2 < 816);
            x.EnablePos(kUnderscan, t == 64);
        }
    }
    x.EnablePos(kSafe, false);
    if (family == 15 && x.bios >= 0x20080103u) {
        if (hd == 1) {
            x.EnablePos(kSafe, true);
        } else if (hd == 0 && I_MetersEnabled(m) == 1) {
            // Reuses the answer from the size rule if that already asked; -1 greys the row.
            const int t = signal();
            x.EnablePos(kSafe, t == 1 || t == 2);
        }
    }
    if (family == 15 && m.B_CCPresent == 1) {
        x.EnablePos(kCaption, true);
        // B_CloseCaption holds one bit per image for each output, so image 2 is read from the bit
        // with value 4.
        x.Check(kMenuCloseCaption, (m.B_CloseCaption[x.out] >> x.image) & 1);
    } else {
        x.EnablePos(kCaption, false);
    }
    x.EnablePos(kCheck, true);
    // Only family 13 in full screen can lose the border row, and only in an output mode that does
    // not keep it.
    x.EnablePos(kBorder, !(family == 13 && x.FullScreen() && !OutputModeKeepsBorder(m.B_OutputMode[0])));
    // Has to come after the signal rule, which may have enabled underscan for type 64.
    if (m.B_HDBoard() == 1 || m.B_BoardClass < 2 || outputFull) x.EnablePos(kUnderscan, false);
    if (x.type != 17) x.EnablePos(kVgaSetting, false);
    if ((family == 13 || family == 15 || family == 16 || family == 18) && hd == 1 &&
        (I_MeterFlag4(m) == 1 || family == 15))
        x.EnableAll({kCmdSize25, kCmdSize36, kCmdSize64}, false);
    x.Enable(kMenuSetAlarm, family == 15);
    if (outputFull && (family == 13 || family == 18)) x.EnablePos(kOSD, false);
    if (family == 14) R14(x);
}

} // namespace

// Sets a common baseline, lets the family rules change it, then applies the limits that hold for
// all types. A rule placed before the dispatch can be overridden by a family; one placed after it
// cannot.
void RunRA(MenuPass& x) {
    x.Enable(kMenuManualSourcePos, false);
    x.Enable(kMenuTSL, x.family == 15 && x.bios > 0x20060926u);
    x.EnablePositions({kMeter, kBorder, kSafe}, false);
    x.EnableAll({kMenuAspectDetect, kCmdInputAspect}, false);
    x.EnablePos(kCaption, false);
    x.CheckPos(kCaption, false);
    x.Enable(kMenuBringOverlays, false);
    x.LockAndViewRule();
    const bool fourWindow = IsFourWindowFamily(x.type);
    if (fourWindow) {
        x.EnablePos(kUnderscan, false);
        x.Enable(kMenuSetAlarm, false);
        if (x.family == 8)
            R8(x);
        else if (x.family == 9)
            R9(x);
        else if (x.family == 11)
            R11(x);
        // Has the last word on the pan tick, replacing what FCRows or LayoutCases left.
        x.Check(kMenuPan, x.w.m_ismoveimage == 1);
        x.w.Invalidate(TRUE);
    } else {
        OtherRows(x);
    }
    x.EnablePos(kCrop1400, false);
    // Runs last so that no family rule can enable position 1, the kFull row, for a blocked group.
    if (x.GroupBlocked()) x.EnablePositions({1, 2}, false);
}
