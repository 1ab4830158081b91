// Refresh of the older families (8 Duxel, 9 and 11): image names from their name tables, then the
// image controls by the module's special layout.
#include <string>

#include "controlwnd/shared_bitmaps.h"
#include "optionpanel/option_panel.h"
#include "panel_rules.h"
#include "platform/ansi_code_page.h"
#include "startup/detection_state.h"
#include "startup/output_resolutions.h"

using namespace panel_rules;

namespace {

// Brings the image rows and shared controls of the older boards into line with one layout value.
// LayoutOf reduces the module's layout queries to an OlderLayout, and RefreshOlderFamilies
// switches on it twice: once for the controls of each image, once for those that serve the whole
// panel. The work is done on output 0, whatever the sub-ID. Later writes override earlier ones,
// and RefreshTail still follows with its own rules.
enum class OlderLayout { Split, FullScreen, VgaRouter, Briefing, DualMonitor, None };

// The first match wins, so the order is a priority: a module reporting both split screen and
// briefing is treated as split screen. Dual monitor comes last and is taken from the first module
// found on the link, not from m.
OlderLayout LayoutOf(const tmodule& m, int link) {
    const int family = Family(m);
    if (m.I_IsSplitScreenLayout() == 1) return OlderLayout::Split;
    if (m.I_IsFullScreenLayout() == 1) return OlderLayout::FullScreen;
    if (family == 11 && m.I_IsVgaRouterLayout() == 1) return OlderLayout::VgaRouter;
    if (m.I_IsBriefingLayout() == 1) return OlderLayout::Briefing;
    if (family == 9 && G_FoundCount[link] > 0) {
        const int first = G_FoundID[link][0];
        if (first >= 0 && first < kModuleIDs && G_Module[link][first].I_IsDualMonitor() == 1)
            return OlderLayout::DualMonitor;
    }
    return OlderLayout::None;
}

// Returns the first non-empty string of the four, or an empty one, which callers take as the sign
// to make up a numbered name.
std::string FirstName(const std::string (&texts)[4]) {
    for (const std::string& t : texts)
        if (!t.empty()) return t;
    return {};
}

std::string OlderImageName(const tmodule& m, int i) {
    const timage& im = m.B_Image[0][i];
    if (Family(m) != 11) {
        const std::string name = FirstName(im.OSDString);
        return name.empty() ? "Image " + std::to_string(i + 1) : name;
    }
    // Family 11 alternates: even indexes are VGA images named after their router source, odd ones
    // are video images. Index 3 reads B_VideoName[1] and falls back to "Video 2".
    if (i % 2 == 0) {
        const int source = im.I_VgaInput;
        // Sources outside 0 to 9 have no entry in the table and get a numbered name, for example
        // "Vga 12".
        const std::string name =
            source >= 0 && source < 10 ? FirstName(m.RouterSourceOSD[source]) : std::string();
        return name.empty() ? "Vga " + std::to_string(source) : name;
    }
    const std::string& name = CurrentFields().B_VideoName[i / 2];
    return name.empty() ? "Video " + std::to_string(i / 2 + 1) : name;
}

} // namespace

void D_Option::RefreshOlderFamilies() {
    tmodule& m = Current();
    const int family = Family(m);
    const int count = ImageCount(m, 0);
    const timage* images = m.B_Image[0];
    // For family 8 the odd indexes 1 and 3, shown as rows 2 and 4, get an empty name.
    for (int i = 0; i < count; ++i)
        SetDlgItemText(ImageNameId(i + 1),
                       family == 8 && i % 2 ? std::string() : AnsiToText(OlderImageName(m, i)));
    EnableItem(kFaderControl, true);
    // Rows 2 and 4 are cleared up front because the loop below does not set their checks in every
    // case.
    if (family == 8)
        for (int n : {2, 4}) {
            CheckItem(LabelSwitchId(n), false);
            CheckItem(WindowSwitchId(n), false);
        }
    if (family == 11) EnableItem(kImageTrim, true);

    // Rule L: the label box follows the open image; Duxel's odd images keep theirs off.
    auto ruleL = [&](int i) {
        const int n = i + 1;
        if (family == 8 && i % 2) {
            EnableItem(LabelSwitchId(n), false);
            // With G_IsUseOSD at 1 the check stays cleared, as set before the loop.
            if (G_IsUseOSD != 1) CheckItem(LabelSwitchId(n), images[i].I_Flags & 1);
            return;
        }
        EnableItem(LabelSwitchId(n), images[i].I_IsOpen == 1);
        CheckItem(LabelSwitchId(n), images[i].I_Flags & 1);
    };
    const bool evenOnly = family == 8;
    const OlderLayout layout = LayoutOf(m, G_V.G_nCom);
    for (int i = 0; i < count; ++i) {
        const int n = i + 1;
        const bool open = images[i].I_IsOpen == 1;
        // False only for the odd images of family 8, whose window and raise controls are not
        // driven by the open state.
        const bool named = !evenOnly || i % 2 == 0;
        switch (layout) {
        case OlderLayout::Split:
        case OlderLayout::VgaRouter:
            ruleL(i);
            EnableItem(RaiseButtonId(n), false);
            CheckItem(WindowSwitchId(n), false);
            EnableItem(WindowSwitchId(n), false);
            EnableItem(ImageNameId(n), false);
            break;
        case OlderLayout::FullScreen:
            ruleL(i);
            // Family 8 shows its even images as checked even when they are closed; the other
            // families need an open image. The raise button needs an open image in both cases.
            if (named && (open || evenOnly)) CheckItem(WindowSwitchId(n), true);
            if (named && open) EnableItem(RaiseButtonId(n), true);
            EnableItem(WindowSwitchId(n), false);
            EnableItem(ImageNameId(n), false);
            break;
        case OlderLayout::Briefing:
            ruleL(i);
            // A full-screen image in a briefing stays checked with its switch locked, but can
            // still be raised. The other images keep a working window switch and name.
            if (images[i].I_IsFullScreen == 1) {
                EnableItem(RaiseButtonId(n), true);
                CheckItem(WindowSwitchId(n), true);
                EnableItem(WindowSwitchId(n), false);
                EnableItem(ImageNameId(n), false);
            } else {
                if (named && open) {
                    CheckItem(WindowSwitchId(n), true);
                    EnableItem(RaiseButtonId(n), true);
                }
                EnableItem(WindowSwitchId(n), true);
                EnableItem(ImageNameId(n), true);
            }
            break;
        case OlderLayout::DualMonitor:
            for (int c : {LabelSwitchId(n), RaiseButtonId(n), WindowSwitchId(n), ImageNameId(n)})
                EnableItem(c, false);
            break;
        case OlderLayout::None:
            ruleL(i);
            if (named) {
                CheckItem(WindowSwitchId(n), open);
                EnableItem(RaiseButtonId(n), open);
            }
            EnableItem(WindowSwitchId(n), true);
            EnableItem(ImageNameId(n), true);
            break;
        }
    }
    switch (layout) {
    case OlderLayout::Split:
    case OlderLayout::VgaRouter:
        // Enabled for the router and disabled for split screen, which also takes back the enable
        // given to family 11 before the loop.
        EnableItem(kImageTrim, layout == OlderLayout::VgaRouter);
        for (int c : {kSaveFile, kLoadFile, kPositionFine, kSizeFine})
            EnableItem(c, false);
        break;
    case OlderLayout::FullScreen:
        EnableItem(kImageTrim, true);
        for (int c : {kSaveFile, kLoadFile, kPositionFine, kSizeFine})
            EnableItem(c, false);
        if (family == 8) {
            EnableItem(RaiseButtonId(2), false);
            EnableItem(RaiseButtonId(4), false);
        }
        break;
    case OlderLayout::Briefing:
        for (int k = 0; k < kModuleIDs; ++k)
            EnableItem(kFirstIDRadio + k, false);
        for (int c : {kLinkCombo, kSaveFile, kLoadFile, kGroupCombo})
            EnableItem(c, false);
        EnableItem(kImageTrim, true);
        break;
    case OlderLayout::DualMonitor:
        // Also undoes the link list, kSetCOMA and kAdjustment set by RefreshPanel and the fader
        // control enabled near the top of this method.
        for (int c : {kLinkCombo, kAdjustment, kSaveFile, kLoadFile, kImageTrim, kFaderControl, kSetCOMA,
                      kPositionFine, kSizeFine})
            EnableItem(c, false);
        break;
    case OlderLayout::None:
        for (int c : {kImageTrim, kSaveFile, kLoadFile})
            EnableItem(c, true);
        break;
    }
    // The loop enabled window switches for the rows of these two layouts without regard to family,
    // so rows 2 and 4 of family 8 are turned off again here.
    if (layout == OlderLayout::Briefing || layout == OlderLayout::None) {
        if (family == 8)
            for (int n : {2, 4}) {
                EnableItem(WindowSwitchId(n), false);
                EnableItem(RaiseButtonId(n), false);
            }
        EnableItem(kPositionFine, true);
        EnableItem(kSizeFine, true);
    }
    // RefreshTypeButtons, which sets these pictures for other boards, does not run for the older
    // families.
    if (family == 9) {
        const int bitmaps[4] = {229, 237, 231, 238};
        for (int n = 0; n < 4; ++n)
            if (const CBitmap* b = G_ImageButtonBitmaps[bitmaps[n] - 229].get())
                m_RaiseButton[n].SetBitmap(b);
    }
}
