// The first half of the panel bracket: every control an operation could start something with is off.
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/tagwright.h"

// Switches the panel's controls off and unchecks the label and window switches, so that a refresh
// can build the new state from a known start. m_PanelBusy is set to 1 here and stays so on return;
// RefreshPanel clears it once it has a valid selection to show.
void D_Option::DisablePanel() {
    m_PanelBusy = 1;
    for (int k = 0; k < kModuleIDs; ++k)
        EnableItem(kFirstIDRadio + k, false);
    for (int n = 1; n <= kSlots; ++n) {
        EnableItem(LabelSwitchId(n), false);
        CheckItem(LabelSwitchId(n), false);
        EnableItem(ImageNameId(n), false);
        JRP_EnableStatic(0, n - 1);
    }
    for (int s = 0; s < kOutputs; ++s)
        EnableItem(kFirstSubIDRadio + s, false);
    // RefreshPanel calls this before it has checked the selection, so the link (from 1) and the ID
    // (from 0) are range-tested before they index G_Module.
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (link >= 1 && link < kLinkSlots && id >= 0 && id < kModuleIDs &&
        G_Module[link][id].B_ImageCount[0] == 8) {
        for (int n = 5; n <= 8; ++n) {
            EnableItem(LabelSwitchId(n), false);
            EnableItem(ImageNameId(n), false);
            EnableItem(WindowSwitchId(n), false);
            EnableItem(RaiseButtonId(n), false);
        }
    }
    EnableItem(kLinkCombo, false);
    for (int n = 1; n <= 6; ++n)
        EnableItem(WindowSwitchId(n), false);
    for (int n = 1; n <= kSlots; ++n)
        CheckItem(WindowSwitchId(n), false);
    for (int n = 1; n <= 6; ++n)
        EnableItem(RaiseButtonId(n), false);
    for (int c : {kPositionFine, kSizeFine, kSaveFile, kLoadFile, kFaderControl, kAdjustment, kImageTrim,
                  kSetCOMA, kHDMIAudio, kAudioButton, kGroupCombo})
        EnableItem(c, false);
    UpdateWindow();
}
