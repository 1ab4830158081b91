// Refresh of the image controls and type buttons of the boards with sub-IDs and their relatives
// (every valid type but the older families 8, 9 and 11 and the RUV-8001).
#include <string>

#include "controlwnd/shared_bitmaps.h"
#include "moduledb/label_font.h"
#include "moduledb/text_helpers.h"
#include "optionpanel/option_panel.h"
#include "panel_rules.h"
#include "platform/ansi_code_page.h"
#include "platform/tagwright.h"

using namespace panel_rules;

namespace {

// The escaped text copied out of the shared buffer before the next call.
std::string Escaped(const BYTE* text, int utf16) {
    const BYTE* e = EscapeMenuText(text, utf16);
    if (!utf16) return reinterpret_cast<const char*>(e);
    // UTF-16 text can hold a zero byte inside a character, so the end is the first unit whose two
    // bytes are both zero. The terminator is copied too: three units give 2 * 3 + 2 = 8 bytes.
    size_t units = 0;
    while (e[2 * units] || e[2 * units + 1])
        ++units;
    return std::string(reinterpret_cast<const char*>(e), 2 * units + 2);
}

// The subtype is compared as a whole value, not by bits. RefreshTypeButtons uses the answer twice:
// to allow the audio button for type 17 and to take the ID radios, group list and kSetCOMA away
// from family 17.
bool SubTypeOfAudioBoards(int sub) {
    return sub == 16 || sub == 18 || sub == 20 || sub == 64 || sub == 65;
}

} // namespace

// Fills names and sub-ID radios first, then takes one of three ways: full-screen group, briefing
// layout, or the normal rows. The first two return early, so a control set further down is not
// touched for them. RefreshTypeButtons runs next and may override the result.
void D_Option::RefreshImageControls(int fwInt) {
    const DWORD fw = static_cast<DWORD>(fwInt);
    tmodule& m = Current();
    const int sid = G_V.G_nSID;
    const int count = ImageCount(m, sid);
    const int family = Family(m);
    const timage* images = m.B_Image[sid];

    // Image names.
    for (int i = 0; i < count && m.I_Style != 19; ++i) {
        const timage& im = images[i];
        const int n = i + 1;
        if (im.I_LabelText[0]) {
            SetDlgItemText(ImageNameId(n), AnsiToText(Escaped(im.I_LabelText, 0)));
            // A bitmap label needs the text a second time as UTF-16; the local string keeps those
            // bytes alive during the call.
            if (IsBitmapLabel(m, im)) {
                const std::string wide = Escaped(im.I_LabelText, 1);
                JRP_SetStaticText(reinterpret_cast<const BYTE*>(wide.data()), 16, i);
            }
        }
        // A single space as the first OSD string replaces the name set above with a numbered one:
        // index 2 becomes "Image 3".
        if (im.OSDString[0] == " ") SetDlgItemText(ImageNameId(n), "Image " + std::to_string(n));
    }

    // Sub-ID radios of the current group.
    for (int s = 0; s < kOutputs; ++s)
        EnableItem(kFirstSubIDRadio + s, false);
    if (family == 16 || m.I_Style == 19)
        for (int s = 0; s < SubIDCount(m) && (m.B_SubIdMask >> s) & 1; ++s)
            if (m.B_GroupIndex[s] == G_CurGroup.current) EnableItem(kFirstSubIDRadio + s, true);

    const int g0 = m.B_GroupIndex[0];
    const bool type18Plain = m.I_Style == 18 && !(m.B_SubType & 0x80);
    if (!WindowGroup(g0) && FullScreenGroup(g0) && m.I_IsBriefingLayout() != 1) {
        // Firmware from 0x20120531 on in product mode 2 qualifies regardless of family; otherwise
        // families 13, 15, 18 and type 17 are excluded. Without it, even open images keep their
        // raise button and name off.
        const bool onWhenOpen = (G_ProductMode == 2 && fw >= 0x20120531u) ||
                                !(family == 13 || family == 15 || family == 18 || m.I_Style == 17);
        for (int i = 0; i < count && m.I_Style != 19; ++i) {
            const int n = i + 1;
            const bool open = images[i].I_IsOpen == 1;
            EnableItem(LabelSwitchId(n), false);
            // The label switch is disabled, but its check mark still shows the image's flag.
            CheckItem(LabelSwitchId(n), images[i].I_Flags & 1);
            CheckItem(WindowSwitchId(n), open);
            EnableItem(RaiseButtonId(n), open && onWhenOpen && !type18Plain);
            EnableItem(ImageNameId(n), open && onWhenOpen);
            JRP_EnableStatic(open && onWhenOpen ? 1 : 0, i);
        }
        for (int n = 1; n <= 4; ++n)
            EnableItem(WindowSwitchId(n), false);
        EnableItem(kPositionFine, false);
        EnableItem(kSizeFine, false);
        EnableItem(kSaveFile, true);
        EnableItem(kLoadFile, true);
        if (NewerBoard(m)) EnableItem(kAdjustment, false);
        return;
    }
    // The link, file and group controls go off and the rows are skipped; RefreshTail turns off the
    // rest for this layout.
    if (m.I_IsBriefingLayout() == 1) {
        for (int k = 0; k < kModuleIDs; ++k)
            EnableItem(kFirstIDRadio + k, false);
        for (int c : {kLinkCombo, kSaveFile, kLoadFile, kGroupCombo})
            EnableItem(c, false);
        return;
    }
    const bool locked = SwitchesLocked(m, fw);
    for (int i = 0; i < count && m.I_Style != 19; ++i) {
        const int n = i + 1;
        // Boards that are not newer get no window state here; their label switches are off and
        // unchecked.
        if (!NewerBoard(m)) {
            EnableItem(LabelSwitchId(n), false);
            CheckItem(LabelSwitchId(n), false);
            continue;
        }
        // Row 5 then keeps the disabled state that RefreshPanel gave it.
        if (i == 4 && m.I_Style == 18 && (m.B_SubType & 0x80) && (m.B_DVIFullScreen & 1)) continue;
        const timage& im = images[i];
        const bool open = im.I_IsOpen == 1;
        EnableItem(LabelSwitchId(n), open);
        CheckItem(LabelSwitchId(n), im.I_Flags & 1);
        // An image in full screen is open but not shown as a window: its window switch is
        // unchecked and its raise button and name are off, while its label switch stays usable.
        const bool shown = open && im.I_IsFullScreen != 1;
        CheckItem(WindowSwitchId(n), shown);
        EnableItem(RaiseButtonId(n), shown && !type18Plain && !locked);
        EnableItem(ImageNameId(n), shown);
        JRP_EnableStatic(shown ? 1 : 0, i);
        // For a DVI input the fifth row is overwritten after the general rule: a fixed name, no
        // label switch, and a window switch that works even while the image is closed.
        if (i == 4 && DviInputImage(m)) {
            EnableItem(RaiseButtonId(5), open);
            EnableItem(ImageNameId(5), false);
            SetDlgItemText(ImageNameId(5), "DVI-I Input");
            EnableItem(WindowSwitchId(5), true);
            EnableItem(LabelSwitchId(5), false);
        }
    }
    if (m.I_Style == 18)
        for (int n = 6; n <= 8; ++n)
            SetDlgItemText(ImageNameId(n), "");
    if (G_ProductMode == 3 || (G_ProductMode == 1 && WindowGroup(g0))) {
        EnableItem(WindowSwitchId(1), false);
        EnableItem(RaiseButtonId(1), false);
    }
    if (G_ProductMode == 3) {
        EnableItem(kHDMIAudio, true);
        if (m.B_SubType == 121 || m.B_SubType == 122) {
            EnableItem(ImageNameId(1), false);
            EnableItem(LabelSwitchId(1), false);
        }
    }
    // Rows are offered by image count: two images enable switches 1 and 2, four enable 1 to 4, six
    // enable 1 to 6, except that type 18 skips 5 and 6. Product mode 3 leaves out row 1, and an
    // image in full screen keeps its switch off.
    for (int n = 1; n <= kSlots; ++n) {
        const bool applies = n == 1   ? G_ProductMode != 3
                             : n == 2 ? true
                             : n <= 4 ? count > 2
                             : n <= 6 ? count > 4 && m.I_Style != 18
                                      : count > 6;
        if (applies && images[n - 1].I_IsFullScreen != 1) EnableItem(WindowSwitchId(n), true);
    }
    for (int c : {kPositionFine, kSizeFine, kSaveFile, kLoadFile})
        EnableItem(c, true);
    // This has to follow the loop and the list above, which have just enabled the same controls.
    if (type18Plain || locked) {
        for (int n = 1; n <= 4; ++n)
            EnableItem(WindowSwitchId(n), false);
        EnableItem(kPositionFine, false);
        EnableItem(kSizeFine, false);
    }
}

// Runs after RefreshImageControls, so the family cases at the end take back controls which that
// step enabled.
void D_Option::RefreshTypeButtons(int fwInt) {
    const DWORD fw = static_cast<DWORD>(fwInt);
    tmodule& m = Current();
    const int family = Family(m);
    EnableItem(kFaderControl, false);
    EnableItem(kImageTrim, false);
    // The list holds numbers based at 229, so the entries used are 0, 8, 2 and 9. A button whose
    // bitmap is absent keeps its present picture.
    const int bitmaps[4] = {229, 237, 231, 238};
    for (int n = 0; n < 4; ++n)
        if (const CBitmap* b = G_ImageButtonBitmaps[bitmaps[n] - 229].get()) m_RaiseButton[n].SetBitmap(b);

    const BYTE* audio = m.B_AudioChannel[G_V.G_nSID];
    bool audioOn =
        (m.I_Style == 17 && SubTypeOfAudioBoards(m.B_SubType) && fw >= 0x20100512u) || m.I_Style == 19;
    // The bytes {1, 0, 0, 0} allow audio for these families; {1, 1, 0, 1} fails the first test, so
    // family 13 stays off while family 15 passes on entry 3 alone. For type 18 the top bit is
    // masked out: subtype 0xC0 counts as 0x40.
    if (family == 13 || family == 15 || family == 16 || family == 18)
        audioOn = audioOn ||
                  (audio[0] == 1 && (audio[3] == 0 || (audio[3] == 1 && audio[2] == 1 && audio[1] == 1))) ||
                  (audio[3] == 1 && family == 15) || (m.I_Style == 18 && (m.B_SubType & 0x7F) == 0x40);
    if (G_ProductMode == 3) {
        EnableItem(kAudioButton, true);
        SetDlgItemText(kAudioButton, "Headphone Audio");
    } else {
        EnableItem(kAudioButton, audioOn);
        SetDlgItemText(kAudioButton, family >= 15 && family <= 19 ? "Check Audio" : "Set Audio Source");
    }

    if (family == 14) {
        for (int c : {kSaveFile, kLoadFile, kPositionFine, kSizeFine, kAdjustment})
            EnableItem(c, false);
        for (int n = 1; n <= 4; ++n) {
            EnableItem(WindowSwitchId(n), false);
            EnableItem(RaiseButtonId(n), false);
        }
        // The one image control left to this family is label switch 1, read from output 0 whatever
        // sub-ID is selected.
        EnableItem(LabelSwitchId(1), m.B_Image[0][0].I_IsOpen == 1);
        CheckItem(LabelSwitchId(1), m.B_Image[0][0].I_Flags & 1);
    } else if (family == 17) {
        // Only the low three bits matter: subtype 16 gives 0 and loses rows 3 and 4 in product
        // mode 0, subtype 17 gives 1 and keeps them.
        if ((m.B_SubType & 7) == 0 && G_ProductMode == 0) {
            for (int n = 3; n <= 4; ++n)
                for (int c : {WindowSwitchId(n), RaiseButtonId(n), LabelSwitchId(n), ImageNameId(n)})
                    EnableItem(c, false);
        }
        if (SubTypeOfAudioBoards(m.B_SubType)) {
            EnableItem(kGroupCombo, false);
            for (int k = 0; k < kModuleIDs; ++k)
                EnableItem(kFirstIDRadio + k, false);
            EnableItem(kSetCOMA, false);
        }
        EnableItem(kAdjustment, true);
    } else if (family == 19) {
        // Clears what the image step wrote, names included, so no row shows an image of this
        // family.
        for (int n = 1; n <= kSlots; ++n) {
            CheckItem(WindowSwitchId(n), false);
            EnableItem(WindowSwitchId(n), false);
            CheckItem(LabelSwitchId(n), false);
            EnableItem(LabelSwitchId(n), false);
            SetDlgItemText(ImageNameId(n), "");
        }
        for (int n = 1; n <= 4; ++n)
            EnableItem(RaiseButtonId(n), false);
        EnableItem(kPositionFine, false);
        EnableItem(kSizeFine, false);
    }
}
