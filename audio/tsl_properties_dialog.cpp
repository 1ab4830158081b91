// The TSL Properties dialog: opening by firmware and stored flags, Enable, OK.
#include "audio/tsl_properties_dialog.h"

#include <algorithm>
#include <string>

#include "controlwnd/group_walk.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

namespace {

// Edits the TSL address and flag byte of one image, or the flags of a whole output or of a group's
// outputs. OnInitDialog takes the firmware date and fills the controls from the stored image;
// OnEnable then decides again which controls are usable. Image data changes only in OnOK, where
// m_nMode picks the images and Flags turns the controls back into a byte. The images live in
// G_Module, so these writes change the shared table directly.
constexpr int kEnable = 1923, kAddress = 1881, kFirst8 = 1885, kAll16 = 1887, kFixedBrightness = 2013,
              kTSLOnly = 2040, kBothLabels = 2041;
// Each date holds one decimal digit per hex digit, year first, so comparing two of them as plain
// numbers gives their order in time.
constexpr DWORD kLabelDate = 0x20070613, kType20BrightnessDate = 0x20080701, kOstrellDate = 0x20081022;
constexpr BYTE kCharsMask = 0x07, kFirst8Chars = 0, kAll16Chars = 2, kBothLabelsBit = 0x08,
               kFixedBrightnessBit = 0x10, kOffBits = 0xC0;

int Family(const tmodule& m) {
    return m.I_Style & 0x7F;
}

// Bit 7 of the style is ignored for 15 alone: 143 (0x8F) passes as 15, but 146 (0x92) does not
// pass as 18.
bool TakesTSL(const tmodule& m) {
    return Family(m) == 15 || m.I_Style == 18 || m.I_Style == 20;
}

// The flags of every image below the output's image count.
void StoreOutput(const D_TSLProperties& d, tmodule& m, int output) {
    if (output < 0 || output >= kOutputs) return;
    for (int i = 0; i < std::clamp<int>(m.B_ImageCount[output], 0, kImagesPerOutput); ++i) {
        BYTE& flags = m.B_Image[output][i].I_TSLMode;
        flags = d.Flags(flags);
    }
}

} // namespace

// Image and output are clamped into the table, so -1 becomes 0. Link and id index G_Module as
// given and must already be valid.
D_TSLProperties::D_TSLProperties(CWnd* parent, int link, int id, int image, int output, int mode)
    : CDialog(IDD, parent), m_nLink(link), m_nID(id), m_nImage(std::clamp(image, 0, kImagesPerOutput - 1)),
      m_nOutput(std::clamp(output, 0, kOutputs - 1)), m_nMode(mode) {}

const MessageMap* D_TSLProperties::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_TSLProperties::OnEnable>(kEnable),
                                }};
    return &map;
}

timage& D_TSLProperties::Im() const {
    return G_Module[m_nLink][m_nID].B_Image[m_nOutput][m_nImage];
}

BOOL D_TSLProperties::OnInitDialog() {
    CDialog::OnInitDialog();
    const tmodule& m = G_Module[m_nLink][m_nID];
    const timage& im = Im();
    m_Date = ModuleBIOSDate(m_nLink, m_nID);
    const BYTE flags = im.I_TSLMode;
    // 1. The addresses; 127 selects nothing.
    auto* list = Control<CComboBox>(kAddress);
    // OnOK stores the selected index itself as the address, so entry n has to sit at index n.
    for (int a = 0; a <= 126; ++a)
        list->AddString(std::to_string(a));
    const int address = im.I_TSLAddress & 0x7F;
    list->SetCurSel(address <= 126 ? address : -1);
    // 2. Characters.
    if ((flags & kCharsMask) == kFirst8Chars) CheckDlgButton(kFirst8, 1);
    if ((flags & kCharsMask) == kAll16Chars) CheckDlgButton(kAll16, 1);
    // 3. Enable.
    const bool enabled = (flags & kOffBits) != kOffBits;
    // Off means that both top bits are set: a byte with just 0x40 still opens as enabled.
    if (enabled) {
        CheckDlgButton(kEnable, 1);
    } else {
        for (int id : {kFirst8, kAll16, kAddress})
            EnableDlgItem(id, FALSE);
    }
    // 4. The set of addresses in use.
    TraceUsedTSLAddresses();
    // 5. Label radios.
    if (m_Date < kLabelDate) {
        EnableDlgItem(kTSLOnly, FALSE);
        EnableDlgItem(kBothLabels, FALSE);
    } else {
        CheckDlgButton((flags & kBothLabelsBit) ? kBothLabels : kTSLOnly, 1);
        EnableDlgItem(kTSLOnly, enabled);
        EnableDlgItem(kBothLabels, enabled);
        if (!enabled) EnableDlgItem(kFixedBrightness, FALSE);
    }
    // 6. Fixed brightness.
    if ((Family(m) == 15 && m_Date > kLabelDate) || (m.I_Style == 20 && m_Date > kType20BrightnessDate))
        CheckDlgButton(kFixedBrightness, (flags & kFixedBrightnessBit) != 0);
    else
        EnableDlgItem(kFixedBrightness, FALSE);
    // 7. Older Ostrell firmware.
    if (m.I_Style == 18 && m_Date < kOstrellDate)
        for (int id : {kFixedBrightness, kTSLOnly, kBothLabels})
            EnableDlgItem(id, FALSE);
    // 8. Group and output modes keep each image's address.
    if (m_nMode == 1 || m_nMode == 2) EnableDlgItem(kAddress, FALSE);
    return TRUE;
}

void D_TSLProperties::OnEnable() {
    const tmodule& m = G_Module[m_nLink][m_nID];
    if (!IsDlgButtonChecked(kEnable)) {
        // Only the enabled state changes here. The check marks stay, so Flags still reads them on
        // OK.
        for (int id : {kFirst8, kAll16, kAddress, kTSLOnly, kBothLabels, kFixedBrightness})
            EnableDlgItem(id, FALSE);
        return;
    }
    for (int id : {kFirst8, kAll16, kAddress})
        EnableDlgItem(id, TRUE);
    if (m_Date >= kLabelDate) {
        for (int id : {kTSLOnly, kBothLabels, kFixedBrightness})
            EnableDlgItem(id, TRUE);
        // The radios go back to the stored label bit of the opened image, whatever was picked
        // before.
        CheckRadioButton(kTSLOnly, kBothLabels, (Im().I_TSLMode & kBothLabelsBit) ? kBothLabels : kTSLOnly);
    } else {
        EnableDlgItem(kTSLOnly, FALSE);
        EnableDlgItem(kBothLabels, FALSE);
    }
    // Has to follow the general enabling above, because it overrides that result for style 18.
    if (m.I_Style == 18) {
        EnableDlgItem(kFixedBrightness, FALSE);
        const bool labels = m_Date >= kOstrellDate;
        EnableDlgItem(kTSLOnly, labels);
        EnableDlgItem(kBothLabels, labels);
    }
    if (m_nMode == 1 || m_nMode == 2) EnableDlgItem(kAddress, FALSE);
}

// Example: stored 0x00 with 16 characters, both labels and fixed brightness chosen but Enable off
// goes 0x02, 0x0A, 0x1A, 0xDA.
BYTE D_TSLProperties::Flags(BYTE stored) const {
    BYTE flags = stored;
    // A chosen character radio replaces the whole byte; with neither checked, the stored bits
    // carry on into the steps below.
    if (IsDlgButtonChecked(kFirst8))
        flags = kFirst8Chars;
    else if (IsDlgButtonChecked(kAll16))
        flags = kAll16Chars;
    flags =
        static_cast<BYTE>(IsDlgButtonChecked(kTSLOnly) ? flags & ~kBothLabelsBit : flags | kBothLabelsBit);
    flags = static_cast<BYTE>(IsDlgButtonChecked(kFixedBrightness) ? flags | kFixedBrightnessBit
                                                                   : flags & ~kFixedBrightnessBit);
    return static_cast<BYTE>(IsDlgButtonChecked(kEnable) ? flags & ~kOffBits : flags | kOffBits);
}

void D_TSLProperties::OnOK() {
    switch (m_nMode) {
    case 0: {
        timage& im = Im();
        // No selection reads as all bits set: 127 once bit 7 is cleared.
        im.I_TSLAddress = static_cast<BYTE>(Control<CComboBox>(kAddress)->GetCurSel());
        // Comes after the new address is stored, so that the set includes it. The rebuild masks
        // bit 7 itself, so 0xFF counts as 127 here too.
        RebuildUsedTSLAddresses();
        im.I_TSLAddress &= 0x7F;
        im.I_TSLMode = Flags(im.I_TSLMode);
        break;
    }
    case 2:
        RebuildUsedTSLAddresses();
        StoreOutput(*this, G_Module[m_nLink][m_nID], m_nOutput);
        break;
    case 1:
        RebuildUsedTSLAddresses();
        // Each member gets flags on its own output sid; members of other styles are skipped, and
        // no address is touched.
        ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int sid) {
            tmodule& member = G_Module[link][id];
            if (TakesTSL(member)) StoreOutput(*this, member, sid);
        });
        break;
    default:
        break;
    }
    EndDialog(IDOK);
}
