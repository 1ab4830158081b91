// The common end of a panel refresh: file buttons in group mode, briefing and full-screen rules,
// switch colours and ID pictures, the Ostrell parameter read and the window-group pairs.
#include "moduledb/groups/group_table.h"
#include "optionpanel/option_panel.h"
#include "panel_rules.h"

using namespace panel_rules;

namespace {

// Chip 7 (the 1601) at 0x32C0: bit 1 of the first byte keeps "Adjustment" off while the Ostrell's
// first four images are all closed or in full screen. A read that fails leaves the buffer zero; a
// link that is not open is not waited on and reads as a failure.
BYTE OstrellParameterByte(int link, int id) {
    char buffer[2] = {0, 0};
    CZOL_Net& net = G_ZOLNet[link];
    // A serial link is judged by its port flag, the other link modes by IsOnline().
    const bool open = net.m_LinkMode == kLinkSerial ? net.m_bComOpen != 0 : net.IsOnline() == 1;
    if (open) net.RUV_8000_Parameter(id, 4, 1, 7, 0x32C0, 2, buffer, 0);
    // The cast stops a first byte of 0x80 or more from being taken as negative where char is
    // signed.
    return static_cast<BYTE>(buffer[0]);
}

bool ClosedOrFullScreen(const timage& im) {
    return im.I_IsOpen != 1 || im.I_IsFullScreen == 1;
}

} // namespace

// Runs after the type steps and has the last word: each block overrides what they, or the blocks
// above it, have set. Moving a block can therefore bring back a control that a later rule is meant
// to keep off.
void D_Option::RefreshTail() {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    tmodule& m = Current();
    const int family = Family(m);
    const int count = ImageCount(m, sid);
    const timage* images = m.B_Image[sid];

    // In group mode the file buttons depend on board class or type 18. Otherwise they go to the
    // link's master, or to a valid module of family 13 or 18.
    if (G_LinkInUse[link] == 1) {
        const bool files = G_IsSystem_agi == 1
                               ? (m.B_BoardClass >= 1 || m.I_Style == 18)
                               : (id == G_MasterID[link] || (ValidType(m) && (family == 13 || family == 18)));
        EnableItem(kSaveFile, files);
        EnableItem(kLoadFile, files);
        if (family == 17) EnableItem(kFaderControl, true);
    }
    if (m.I_IsBriefingLayout() == 1) {
        for (int k = 0; k < kModuleIDs; ++k)
            EnableItem(kFirstIDRadio + k, false);
        for (int i = 0; i < count; ++i) {
            EnableItem(LabelSwitchId(i + 1), false);
            CheckItem(LabelSwitchId(i + 1), false);
        }
        for (int c : {kSaveFile, kLoadFile, kPositionFine, kSizeFine, kImageTrim, kFaderControl, kAdjustment,
                      kAudioButton, kLinkCombo, kSetCOMA, kGroupCombo})
            EnableItem(c, false);
        for (int n = 1; n <= 4; ++n) {
            EnableItem(WindowSwitchId(n), false);
            EnableItem(RaiseButtonId(n), false);
        }
    }
    ApplyFullScreenRule();
    if (m.I_Style == 13 && m.B_FullScreen[0] == 1) EnableItem(kAdjustment, false);
    // Type 18 gets kAdjustment back after the full-screen rule; the image test further down may
    // take it away again.
    if (m.I_Style == 18) EnableItem(kAdjustment, true);

    SetSwitchColors(link, id, sid);
    UpdateWindow();
    SetIDRadioIcons();
    if (CircularGroup(G_CurGroup.current))
        for (int c : {LabelSwitchId(5), RaiseButtonId(5), ImageNameId(5), WindowSwitchId(5)})
            EnableItem(c, false);

    if (m.I_Style == 18) {
        int off = 0;
        for (int i = 0; i < 4; ++i)
            off += ClosedOrFullScreen(images[i]);
        const BYTE parameter = OstrellParameterByte(link, id);
        // With all four images closed or in full screen, the DVI bit decides. If set, parameter 2
        // or 3 turns kAdjustment off, while 0, which a failed read also gives, leaves it on. If
        // clear, an open fifth image keeps the three controls.
        if (off == 4) {
            if (m.B_DVIFullScreen & 1) {
                EnableItem(kPositionFine, false);
                EnableItem(kSizeFine, false);
                if (parameter & 2) EnableItem(kAdjustment, false);
            } else if (images[4].I_IsOpen != 1) {
                for (int c : {kAdjustment, kPositionFine, kSizeFine})
                    EnableItem(c, false);
            }
        }
    } else if (m.I_Style != 19) {
        // Starts as true, so a module with no images also loses the three controls.
        bool allOff = true;
        for (int i = 0; i < count; ++i)
            allOff = allOff && ClosedOrFullScreen(images[i]);
        if (allOff)
            for (int c : {kAdjustment, kPositionFine, kSizeFine})
                EnableItem(c, false);
    }

    const int group = m.B_GroupIndex[sid];
    if (!WindowGroup(group)) return;
    if (G_ProductMode != 2) {
        // An image in full screen locks the window switch of its pair partner: for pair 1 and k =
        // 0, image 2 gives switch 2 + 1 + 1 = 4, the row of image 3.
        for (int pair = 0; pair < 4; ++pair) {
            const bool applies = pair == 0 || (pair == 1 && count > 2) ||
                                 (pair == 2 && count > 4 && m.I_Style != 18) || (pair == 3 && count > 6);
            if (!applies) continue;
            for (int k = 0; k < 2; ++k)
                if (images[2 * pair + k].I_IsFullScreen == 1)
                    EnableItem(WindowSwitchId(2 * pair + (1 - k) + 1), false);
        }
    }
    if (G_ProductMode == 1)
        for (int i = 0; i < 4; ++i) {
            if (images[i].I_IsFullScreen != 1) continue;
            // The exclusive or swaps the two images of a pair and the 1 turns the index into a
            // row: i = 2 gives row 4, i = 3 gives row 3.
            const int partner = (i ^ 1) + 1;
            for (int c : {WindowSwitchId(partner), LabelSwitchId(partner), RaiseButtonId(partner),
                          ImageNameId(partner)})
                EnableItem(c, false);
        }
}
