// Rule table of the image menu for type 17 ("ZOL8000", "Halvard" and the two Brennic sub-popups).
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "controlwnd/group_walk.h"
#include "imagewnd/stacking/stacking_support.h"
#include "menu_pass.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"

namespace {

// Sets the state of each item in the type 17 image menu from the module's BIOS versions, subtype,
// signal name and window state. RunR17 reads the signal name and applies the size and rename
// rules, hands over to BrennicRules in product mode 3, and otherwise goes through VgaRules,
// FullScreenRows and CropRows before the mode-specific rules. Later steps overwrite what earlier
// ones set, so their order is part of the rules. Positions refer to places in the sub-popup, while
// the other constants are command ids.
constexpr UINT kPosSize = 0, kPosFullScreen = 1, kPosToBack = 2, kPosVgaSetting = 4, kPosVgaDetect = 5,
               kPosGainDetect = 6, kPosManual = 7, kPosMeter = 9, kPosLabel = 10, kPosBorder = 11,
               kPosAlarm = 12;
constexpr char kChipSignalName = static_cast<char>(128), kChipBrennicInput = static_cast<char>(248),
               kChipVgaState = 7;
constexpr unsigned kNameLength = 46, kNameField = 32, kVgaStateAddress = 0x3150;

// The signal name read from the module: the 46-byte block in a buffer one longer, compared only
// within its 32-byte name field.
struct SignalName {
    // The extra byte stays zero, so a name that fills the block is still a terminated string.
    char block[kNameLength + 1] = {};
    // Ignores case and refuses a prefix longer than the name field. An empty name matches none of
    // the prefixes used here, so a name that was not read behaves like an unknown signal.
    bool StartsWith(const char* prefix) const {
        const size_t n = std::strlen(prefix);
        return n <= kNameField && strncasecmp(block, prefix, n) == 0;
    }
    bool Empty() const { return block[0] == 0; }
};

bool GroupHasOtherThan17() {
    bool other = false;
    ForEachGroupMember(G_CurGroup.current, [&](int l, int i, int) {
        // Members on another link than the selected one are not considered.
        if (l == G_V.G_nCom && G_Module[l][i].I_Style != 17) other = true;
    });
    return other;
}

void BrennicRules(MenuPass& x, const SignalName& name, const BYTE (&b3)[3]) {
    const tmodule& m = x.m;
    const bool yz = x.sub == 'y' || x.sub == 'z';
    if (x.sub != 'x') {
        // While autoscan runs the source is not the user's to choose, so the five source items
        // after it are disabled.
        if (m.B_CascadeAutoScan != 0) {
            x.Check(kMenuAutoscan, true);
            for (UINT c = kMenuAutoscan + 1; c <= kMenuAutoscan + 5; ++c)
                x.Enable(c, false);
        } else {
            x.Check(kMenuAutoscan, false);
            for (UINT c = kMenuAutoscan + 1; c <= kMenuAutoscan + 5; ++c)
                x.Enable(c, true), x.Check(c, false);
            // Every source check was cleared just above, so the one set here is the sole mark. A
            // value outside 2 to 6 leaves the list without one.
            const int input = m.B_Image[0][0].I_DisplayValue; // 2 "HDMI" .. 6 "SDI"
            if (input >= 2 && input <= 6) x.Check(kMenuBrennicSource0 + UINT(input), true);
        }
    }
    const bool cvbs = name.StartsWith("CVBS");
    if (x.sub == 'x') {
        x.EnableAll({kMenuMeter, kMenuSafeArea}, !cvbs);
        x.EnableAll({kMenuAutoGain, kMenuManualImage}, cvbs);
    }
    if (yz) {
        if (!cvbs) {
            // The third byte read from the module decides which image adjustments exist: 5 gives
            // manual image and auto gain, 4 adds auto image, and other values give none.
            if (b3[2] == 5) {
                x.EnableAll({kMenuManualImage, kMenuAutoGain}, true);
                x.Enable(kMenuAutoImage, false);
            } else if (b3[2] == 4) {
                x.EnableAll({kMenuManualImage, kMenuAutoGain, kMenuAutoImage}, true);
            } else {
                x.EnableAll({kMenuManualImage, kMenuAutoGain, kMenuAutoImage}, false);
            }
            x.Enable(kMenuSafeArea, true);
        } else {
            x.EnableAll({kMenuMeter, kMenuSafeArea, kMenuAutoImage}, false);
            x.EnableAll({kMenuManualImage, kMenuAutoGain}, true);
        }
    }
    x.Enable(kMenuAspectDetect, true);
    x.Enable(kMenuLabel, x.LabelOn());
    // Panning is possible on a cropped or keyed picture but not while a crop is being drawn; the
    // check mark shows that moving is switched on.
    const auto panAsCropOn = [&] {
        x.Enable(kMenuPan, x.w.m_IsCropMode == 0);
        x.Check(kMenuPan, x.w.m_ismoveimage == 1);
    };
    const bool keying = yz && m.B_Image[0][0].I_ROI.on == 1;
    // Crop is tested before keying, so when both are on the menu shows crop and offers no keying.
    if (m.B_Image[0][0].I_IsCrop & 1) {
        panAsCropOn();
        x.Enable(kMenuCropImage, true);
        x.Check(kMenuCropImage, true);
        x.EnableAll({kMenuKeying, kMenuRestore, kMenuBackground}, false);
        if (x.sub != 'x') x.EnablePos(kPosSize, false);
    } else if (!keying) {
        if (yz) x.EnablePos(kPosSize, false);
        x.EnableAll({kMenuRestore, kMenuBackground, kMenuPan}, false);
        x.EnableAll({kMenuKeying, kMenuCropImage}, true);
        x.Check(kMenuKeying, false);
        x.Check(kMenuCropImage, false);
    } else {
        panAsCropOn();
        x.Enable(kMenuKeying, false);
        x.Check(kMenuKeying, true);
        x.Enable(kMenuCropImage, false);
        x.EnableAll({kMenuRestore, kMenuBackground}, true);
        x.EnablePos(kPosSize, true);
        // Undoes the limits RunR17 set from the output resolution: a keyed picture may take these
        // sizes on any output.
        x.EnableAll({kCmdSize1, kCmdSize4, kCmdSize9, kCmdSize16, kCmdSize25, kCmdSize36, kCmdSize64}, true);
    }
}

// Some subtypes have a channel per image, others one per pair of images, so image 5 on subtype 2
// belongs to channel 2. The remaining subtypes use channel 0.
int VgaChannel(int sub, int image) {
    if (sub == 0 || sub == 1 || sub == 8 || sub == 64) return image;
    if ((sub >= 2 && sub <= 7) || sub == 10 || sub == 12) return image / 2;
    return 0;
}

// Asks the module and keeps the low three bits of the first byte. The buffer starts at zero, so a
// read that delivers nothing yields state 0.
BYTE VgaStateLowBits(MenuPass& x, int channel) {
    char state[2] = {};
    G_ZOLNet[x.link].RUV_8000_Parameter(x.id, channel, 1, kChipVgaState, kVgaStateAddress, 2, state, 0);
    return static_cast<BYTE>(state[0]) & 7;
}

// Step 8: the VGA items; returns NoSignal.
bool VgaRules(MenuPass& x, bool nameRead, const SignalName& name) {
    const int sub = x.sub;
    const bool listed = sub == 0 || sub == 1 || sub == 8 || sub == 16 || sub == 64 || sub == 65;
    // Outside the listed subtypes the VGA rows need a subtype whose low three bits are at least 2,
    // and an even image: subtype 2 has them on image 0 but not on image 1, subtype 9 on neither.
    if (!listed && sub != 64 && sub != 65 && ((sub & 7) < 2 || (x.image & 1))) {
        x.Check(kMenuGainDetect, false);
        x.EnablePositions({kPosVgaSetting, kPosVgaDetect, kPosGainDetect, kPosManual}, false);
        return false;
    }
    x.EnablePositions({kPosVgaSetting, kPosVgaDetect}, true);
    x.EnablePos(kPosManual, false);
    const BYTE bits = x.m.B_DetectLockBits;
    // Older BIOS versions keep one detect bit per image, so the check uses the image number. The
    // newer ones below keep two bits per channel.
    if (x.bios <= 0x20080318u) {
        x.EnablePos(kPosGainDetect, false);
        x.Check(kMenuVgaAutoDetect, (bits >> x.image) & 1);
        return false;
    }
    x.EnablePos(kPosGainDetect, true);
    const int V = VgaChannel(sub, x.image);
    // The even bit is position and the odd bit gain: channel 3 uses bits 6 and 7.
    const bool position = (bits >> (2 * V)) & 1, gain = (bits >> (2 * V + 1)) & 1;
    x.Check(kMenuVgaAutoDetect, position);
    x.Check(kMenuGainDetect, gain);
    x.Rename(kMenuManualImage, x.bios > 0x20090810u ? "Manual Image Setting" : "VGA Adjustment");
    if (x.bios >= 0x20081201u) x.EnablePos(kPosManual, position || gain);
    // The version is tested first, so the module is queried just for the versions that need it.
    if (x.bios <= 0x20090810u && VgaStateLowBits(x, V) != 2) x.EnablePos(kPosManual, false);
    // Has to follow the line above, which disabled the item for state 3 as well. In the range both
    // cover, this one brings it back when the position bit is set.
    if (x.bios >= 0x20081201u && x.bios <= 0x20090824u && VgaStateLowBits(x, V) == 3)
        x.EnablePos(kPosManual, position);
    bool noSignal = false;
    if (nameRead) {
        // A known name narrows the rows further: VGA settings are for VGA alone, gain for VGA and
        // YPb, and on DVI the manual setting follows the position bit.
        if (!name.StartsWith("VGA")) x.EnablePos(kPosVgaSetting, false);
        if (!name.StartsWith("VGA") && !name.StartsWith("YPb")) x.EnablePos(kPosGainDetect, false);
        if (name.StartsWith("DVI")) x.EnablePos(kPosManual, position);
        // An empty name means no signal too, which includes a read that failed, since RunR17 wipes
        // the block then.
        if (name.StartsWith("NO ") || name.Empty()) {
            x.EnablePositions({kPosVgaSetting, kPosVgaDetect, kPosGainDetect}, false);
            x.Enable(kMenuAspectDetect, false);
            noSignal = true;
        }
    }
    // Comes after the name rules, because a cropped image gets no manual setting whatever its
    // signal.
    if (x.CropOn()) x.EnablePos(kPosManual, false);
    if (sub == 65) x.Enable(kMenuMeter, true);
    return noSignal;
}

void FullScreenRows(MenuPass& x) {
    const bool toBack = GroupFullScreenToBack(x.G);
    x.Enable(kMenuAutoGain, true);
    x.EnablePos(kPosLabel, x.LabelOn());
    // First the rows are set from this window's own state. The group's state is applied afterwards
    // and wins where the two differ.
    if (x.FullScreen()) {
        x.EnablePos(kPosSize, false);
        if (toBack) {
            x.EnablePos(kPosFullScreen, false);
            x.EnablePos(kPosToBack, true);
            x.CheckPos(kPosToBack, true);
            x.CheckPos(kPosFullScreen, false);
        } else {
            x.EnablePos(kPosToBack, false);
            x.Check(kMenuFullScreen, true);
            x.CheckPos(kPosToBack, false);
        }
    } else {
        x.EnablePositions({kPosBorder, kPosSize, kPosFullScreen, kPosToBack}, true);
        x.Check(kMenuFullScreen, false);
        x.CheckPos(kPosToBack, false);
    }
    if (toBack) {
        x.EnablePos(kPosFullScreen, false);
        // With the group in the background, the item stays usable on the full-screen window
        // itself, which is where it can be switched off.
        x.EnablePos(kPosToBack, x.FullScreen());
        // The border row survives in product mode 2 for a window that is not full screen, since it
        // still lies in front of the background.
        if (!(G_ProductMode == 2 && !x.FullScreen())) x.EnablePos(kPosBorder, false);
    } else {
        x.EnablePos(kPosFullScreen, true);
    }
    if (GroupHasOtherThan17()) x.EnablePos(kPosToBack, false);
    // Last of the full-screen rules, so a blocked group overrides whatever was enabled above.
    if (x.GroupBlocked()) x.EnablePositions({kPosFullScreen, kPosToBack}, false);
    x.Enable(kMenuBringOverlays, x.clockShown && (x.anyRUV || x.qualifies));
}

void CropRows(MenuPass& x) {
    if (x.bios <= 0x20071108u) {
        x.EnableAll({kMenuQuickCrop, kMenuCropImage, kMenuRestore, kMenuPan}, false);
        return;
    }
    // Without a crop there is nothing to move, so pan is disabled and its check cleared; with one
    // it is held back while crop mode is active.
    const auto panRule = [&] {
        if (x.CropOn()) {
            x.Enable(kMenuPan, x.w.m_IsCropMode == 0);
            x.Check(kMenuPan, x.w.m_ismoveimage == 1);
        } else {
            x.Enable(kMenuPan, false);
            x.Check(kMenuPan, false);
        }
    };
    if (x.FullScreen()) {
        x.EnableAll({kMenuQuickCrop, kMenuCropImage, kMenuRestore}, false);
        panRule();
    } else if (x.CropOn()) {
        x.EnableAll({kMenuQuickCrop, kMenuCropImage}, false);
        x.Enable(kMenuRestore, true);
        panRule();
    } else {
        RECT r{};
        RateToRect(x.im.I_CropGoalLeftRate, x.im.I_CropGoalTopRate, x.im.I_CropGoalRightRate,
                   x.im.I_CropGoalBottomRate, x.W(), x.H(), &r);
        const int L = x.LabelHeightIfOn(), width = r.right - r.left, height = r.bottom - r.top;
        bool small = false;
        // An unlocked window is too small when both measures are: 120 wide and 130 high with a
        // 20-line label leaves 110 lines, so cropping is disabled. With a locked aspect the width
        // decides alone, below 177 for ratio 0 and below 225 for ratio 1.
        if (!x.Locked())
            small = height - L <= 116 && width < 129;
        else if ((x.im.I_AspectMode & 0x0F) == 0)
            small = width < 177;
        else if ((x.im.I_AspectMode & 0x0F) == 1)
            small = width < 225;
        x.EnableAll({kMenuQuickCrop, kMenuCropImage}, !small);
        x.EnableAll({kMenuRestore, kMenuPan}, false);
        x.Check(kMenuRestore, false);
        x.Check(kMenuPan, false);
    }
    // Replaces the result above when product mode 2 has detected an aspect for the picture. The
    // source area is then managed by detection, so new crops are off and pan is on.
    if (G_ProductMode == 2 && x.bios >= 0x20140212u && x.AspectDetect(x.out) && (x.im.I_AspectMode & 0x20) &&
        x.w.m_DetectedAspectX != 0 && x.w.m_DetectedAspectY != 0) {
        x.EnableAll({kMenuQuickCrop, kMenuCropImage}, false);
        x.Enable(kMenuPan, true);
        const timage& im = x.im;
        const bool whole = im.I_CropSourceLeftRate == 0 && im.I_CropSourceTopRate == 0 &&
                           im.I_CropSourceRightRate == 1 && im.I_CropSourceBottomRate == 1;
        // There is something to restore as soon as one source edge differs from the full 0 to 1
        // range.
        x.Enable(kMenuRestore, !whole);
    }
}

// Steps 17 and 18: "Full Screen (To Back)" renamed and its window-group rule.
void BackgroundRule(MenuPass& x, bool checkNeedsFullScreen) {
    const bool toBack = x.m.B_FullScreenToBack[x.out] == 1;
    x.Rename(kMenuFullScreenToBack, "Full screen in background");
    // With checkNeedsFullScreen the mark appears just on the window that is itself full screen;
    // without it, every window of the output shows it.
    x.Check(kMenuFullScreenToBack, toBack && (!checkNeedsFullScreen || x.FullScreen()));
    if (GroupFullScreen(x.G)) {
        if (checkNeedsFullScreen && toBack && x.FullScreen()) {
            // The picture is already in the background, so plain full screen is disabled while the
            // background item stays enabled to let the user leave that state.
            x.EnablePos(kPosFullScreen, false);
            x.Enable(kMenuFullScreenToBack, true);
        } else if (x.FullScreen()) {
            x.Check(kMenuFullScreen, true);
            x.EnablePos(kPosFullScreen, true);
            x.Enable(kMenuFullScreenToBack, true);
        } else {
            // Another window holds the group's full screen, so this one can take neither form.
            x.EnablePos(kPosFullScreen, false);
            x.Enable(kMenuFullScreenToBack, false);
        }
    } else {
        x.Enable(kMenuFullScreenToBack, false);
    }
}

} // namespace

void RunR17(MenuPass& x) {
    tmodule& m = x.m;
    CZOL_Net& net = G_ZOLNet[x.link];
    x.LockAndViewRule();
    BYTE b3[3] = {};
    if (x.sub == 'y' || x.sub == 'z') {
        char block[3] = {};
        net.RUV_8000_Parameter(x.id, 0, 1, kChipBrennicInput, 0, 3, block, 0);
        std::memcpy(b3, block, 3);
    }
    // Starting point for the rules below, which enable the meter for some subtypes and the black
    // bar item near the end.
    x.EnableAll({kMenuBlackBar, kMenuMeter}, false);
    const int W = x.W(), H = x.H();
    if (W == 800)
        x.EnableAll({kCmdSize36, kCmdSize64}, false);
    else if (H <= 768)
        x.Enable(kCmdSize64, false);
    // Single size is for small outputs and 64 for large ones: 1024 x 768 gets the first and loses
    // the second, 1920 x 1080 the reverse.
    x.Enable(kCmdSize1, !(H > 768 || W > 1280));
    x.Enable(kCmdInputAspect, false);
    if (x.bios > 0x20080318u) {
        x.Rename(kMenuVgaAutoDetect, "Apply Manual Image Settings (Position / Source Type)");
        x.Rename(kMenuGainDetect, "Apply Manual Image Settings (Gain)");
    } else {
        x.Rename(kMenuVgaAutoDetect, "VGA Auto Detect");
    }
    SignalName name;
    const bool nameRead = x.bios >= 0x20090825u;
    // Anything but 1 counts as a failed read, and the block is wiped because part of it may have
    // been filled. VgaRules then sees an empty name and reports no signal, whereas an older BIOS
    // skips the name rules through nameRead.
    if (nameRead &&
        net.RUV_8000_Parameter(x.id, x.image, 1, kChipSignalName, 0, kNameLength, name.block, 0) != 1)
        std::memset(name.block, 0, sizeof name.block);
    name.block[kNameLength] = 0;

    if (G_ProductMode == 3) {
        // Product mode 3 ends here, so none of the position-based rows below touch its sub-popups.
        BrennicRules(x, name, b3);
        return;
    }
    x.Rename(kMenuPan, G_ProductMode == 2 ? "Pan Region-of-Interest" : "Pan Image");
    const bool noSignal = VgaRules(x, nameRead, name);
    FullScreenRows(x);
    CropRows(x);
    if (x.bios < 0x20100120u) {
        x.Enable(kMenuAspectDetect, false);
    } else {
        x.Check(kMenuAspectDetect, x.AspectDetect(0));
        // VgaRules disabled the item when there was no signal, and it must stay that way; hence
        // the test before enabling.
        if (!noSignal) x.Enable(kMenuAspectDetect, true);
    }
    x.Enable(kMenuExport, x.bios >= 0x20070501u);
    x.Enable(kMenuCheckSignal, x.bios >= 0x20090825u);
    if (x.bios < 0x20071212u) x.EnablePos(kPosVgaDetect, false);
    x.Enable(kMenuSetAlarm, x.bios >= 0x20090601u);
    if (m.I_ModuleOSDOn == 0) x.EnablePositions({kPosMeter, kPosBorder, kPosAlarm}, false);
    if (G_ProductMode >= 1 && G_ProductMode <= 3) {
        const bool old = x.bios < 0x20100208u;
        // The position stays the same on each turn because the items behind move up: either 20 to
        // 23 or 22 and 23 go. The rows addressed by position lie before them and do not shift.
        // OnContextMenu loads a new menu at each click, so the removals do not add up.
        for (int k = 0; k < (old ? 4 : 2); ++k)
            x.p.RemoveMenu(old ? 20 : 22, MF_BYPOSITION);
    }
    if (x.mbd >= 0x20111001u) x.Enable(kMenuFullScreenToBack, false);
    if (G_ProductMode == 1) {
        if (x.bios < 0x20111117u) return;
        BackgroundRule(x, false);
    } else if (G_ProductMode == 2) {
        // Overrides the VGA rows set by VgaRules: in this mode they depend on a name beginning
        // with "Com", and the detect and manual rows are off.
        x.EnablePos(kPosVgaSetting, name.StartsWith("Com"));
        x.EnablePositions({kPosVgaDetect, kPosGainDetect, kPosManual}, false);
        // Lifts the resolution limit applied to this size earlier.
        x.Enable(kCmdSize1, true);
        if (x.bios >= 0x20111025u && x.bios <= 0x20120530u)
            BackgroundRule(x, false);
        else if (x.bios >= 0x20120531u)
            BackgroundRule(x, true);
        x.EnableAll({kCmdSetAspect4x3, kCmdSetAspect16x9, kCmdLockAspect, kCmdView16x9},
                    x.bios < 0x20140212u);
        // Subtype 64 has the item on every image, subtype 65 on the even ones. The check is the
        // image's own bit in the module's mask.
        if (x.ub1601 >= 0x20120416u && (x.sub == 64 || (x.sub == 65 && !(x.image & 1)))) {
            x.Enable(kMenuBlackBar, true);
            x.Check(kMenuBlackBar, (m.B_AutoRemoveBlackBar >> x.image) & 1);
        }
    }
}
