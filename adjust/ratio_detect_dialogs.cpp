// The Aspect Auto Detect dialogs.
#include "adjust/ratio_detect_dialogs.h"

#include <algorithm>
#include <string>
#include <utility>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "platform/controls.h"
#include "platform/user_dialogs.h"

namespace {

// The comparison is strict: a module with exactly this value no longer writes both outputs.
constexpr DWORD kBothOutputsBefore = 0x20080411;
const POINT kWide{16, 9}, kNarrow{4, 3};

bool Same(POINT a, POINT b) {
    return a.x == b.x && a.y == b.y;
}

// The position in this list is the stored mode. "Custom" must stay first, because EnableRatio
// opens the ratio lists for selection 0.
const char* const kModes[] = {"Custom", "4 : 3", "16 : 9", "Auto Detect"};

} // namespace

// Per image.

D_AspectAutoDetect::D_AspectAutoDetect(CWnd* parent, int link, int moduleID, int output, int, int image)
    : CDialog(IDD, parent), m_Link(std::clamp(link, 1, kLinkSlots - 1)),
      m_ModuleID(std::clamp(moduleID, 0, kModuleIDs - 1)), m_Output(std::clamp(output, 0, kOutputs - 1)),
      m_Image(std::clamp(image, 0, kImagesPerOutput - 1)) {}

const MessageMap* D_AspectAutoDetect::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_AspectAutoDetect::OnEnable>(IDC_ENABLE),
                                }};
    return &map;
}

// Compares the stored numbers and not their quotient, so 32 : 18 would match neither; the radio
// buttons then stay as they are.
void D_AspectAutoDetect::CheckStoredAspect() {
    const POINT sd = G_Module[m_Link][m_ModuleID].B_Image[m_Output][m_Image].I_SDAspect;
    if (Same(sd, kWide)) CheckRadioButton(IDC_SD_4_3, IDC_SD_16_9, IDC_SD_16_9);
    if (Same(sd, kNarrow)) CheckRadioButton(IDC_SD_4_3, IDC_SD_16_9, IDC_SD_4_3);
}

BOOL D_AspectAutoDetect::OnInitDialog() {
    CDialog::OnInitDialog();
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    m_BIOSDate = ModuleBIOSDate(m_Link, m_ModuleID);
    // One bit per image: with a block of 5, images 0 and 2 are on and image 1 is off.
    const bool on = (m.B_ParamBlock[m_Output] >> m_Image) & 1;
    if (on) {
        CheckDlgButton(IDC_ENABLE, BST_CHECKED);
        CheckStoredAspect();
    } else {
        for (UINT id : {IDC_HD_TEXT, IDC_SD_16_9, IDC_SD_4_3})
            EnableDlgItem(int(id), FALSE);
    }
    EnableDlgItem(IDC_HD, on);
    // Checked in every case: the HD ratio is not a choice, and OnOK writes 16 : 9 for it.
    CheckDlgButton(IDC_HD, BST_CHECKED);
    m_Changed = 0;
    // Has to come after the general enabling, which it overrides. The top bit is masked off, so
    // subtypes 0x40 and 0xC0 both keep their HD controls.
    if (m.I_Style == 18 && (m.B_SubType & 0x7F) != 0x40) {
        EnableDlgItem(IDC_HD_TEXT, FALSE);
        EnableDlgItem(IDC_HD, FALSE);
    }
    return TRUE;
}

void D_AspectAutoDetect::OnEnable() {
    const BOOL on = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED;
    for (UINT id : {IDC_HD_TEXT, IDC_SD_16_9, IDC_SD_4_3, IDC_HD})
        EnableDlgItem(int(id), on);
    // Brings back the choice stored in the record, not one clicked before the box was cleared.
    if (on) CheckStoredAspect();
    m_Changed = 1;
}

BOOL D_AspectAutoDetect::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // The two ratio buttons have no entry in the message map; a click is noted here and then
    // passed on to the base class.
    if (code == BN_CLICKED && (id == IDC_SD_4_3 || id == IDC_SD_16_9)) {
        m_Changed = 1;
        CheckRadioButton(IDC_SD_4_3, IDC_SD_16_9, int(id));
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_AspectAutoDetect::OnOK() {
    // Without a change the record is left untouched. With one, this writes the record and sends
    // nothing itself.
    if (m_Changed == 1) {
        tmodule& m = G_Module[m_Link][m_ModuleID];
        const bool on = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED;
        const BYTE bit = BYTE(1u << m_Image);
        const auto write = [&](int output) {
            // For image 2 the bit is 4: switching it off turns a block of 5 into 1 and leaves the
            // other images alone. The cast is needed because the operators work in int.
            m.B_ParamBlock[output] =
                on ? BYTE(m.B_ParamBlock[output] | bit) : BYTE(m.B_ParamBlock[output] & ~bit);
        };
        write(m_Output);
        // The ratios are written just when detection is on, so switching it off keeps the last
        // ones for the next time.
        if (on) {
            timage& im = m.B_Image[m_Output][m_Image];
            if (IsDlgButtonChecked(IDC_SD_16_9) == BST_CHECKED) im.I_SDAspect = kWide;
            if (IsDlgButtonChecked(IDC_SD_4_3) == BST_CHECKED) im.I_SDAspect = kNarrow;
            im.I_HDAspect = kWide;
        }
        // Here the image's bit is made the same on outputs 0 and 1, whichever output the dialog
        // was opened for. The ratios still go to that one output.
        if (m.I_Style == 20 && m_BIOSDate < kBothOutputsBefore) {
            write(0);
            write(1);
        }
    }
    CDialog::OnOK();
}

// Product mode 3.

D_BrennicAspectAutoDetect::D_BrennicAspectAutoDetect(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_BrennicAspectAutoDetect::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnCommand<&D_BrennicAspectAutoDetect::OnEnable>(IDC_ENABLE),
            OnCommand<&D_BrennicAspectAutoDetect::OnModeChange>(IDC_MODE, CBN_SELCHANGE),
            OnCommand<&D_BrennicAspectAutoDetect::OnRatioChange>(IDC_W, CBN_SELCHANGE),
            OnCommand<&D_BrennicAspectAutoDetect::OnRatioChange>(IDC_H, CBN_SELCHANGE),
        }};
    return &map;
}

void D_BrennicAspectAutoDetect::ShowRatio() {
    // The lists start at 1, so a ratio of 16 is entry 15. A value outside the range, such as 0,
    // leaves its list as it is.
    for (const auto& [id, v] : {std::pair{IDC_W, m_RatioW}, std::pair{IDC_H, m_RatioH}})
        if (v >= 1 && v <= kMaxRatio) Control<CComboBox>(int(id))->SetCurSel(v - 1);
}

void D_BrennicAspectAutoDetect::EnableRatio() {
    const BOOL custom = Control<CComboBox>(IDC_MODE)->GetCurSel() == 0;
    EnableDlgItem(IDC_W, custom);
    EnableDlgItem(IDC_H, custom);
}

BOOL D_BrennicAspectAutoDetect::OnInitDialog() {
    CDialog::OnInitDialog();
    for (UINT id : {IDC_W, IDC_H})
        for (int v = 1; v <= kMaxRatio; ++v)
            Control<CComboBox>(int(id))->AddString(std::to_string(v));
    auto* mode = Control<CComboBox>(IDC_MODE);
    for (const char* text : kModes)
        mode->AddString(text);
    // The lists must be filled before an entry can be selected, and the mode must be set before
    // EnableRatio reads it back from its list.
    ShowRatio();
    mode->SetCurSel(m_Mode);
    if (m_Enable == 1) {
        CheckDlgButton(IDC_ENABLE, BST_CHECKED);
        EnableRatio();
    } else {
        for (UINT id : {IDC_MODE, IDC_W, IDC_H})
            EnableDlgItem(int(id), FALSE);
    }
    return TRUE;
}

void D_BrennicAspectAutoDetect::OnEnable() {
    const bool on = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED;
    // Follows the check box at once; OnOK does not write it.
    m_Enable = on ? 1 : 0;
    EnableDlgItem(IDC_MODE, on);
    if (on) {
        EnableRatio();
    } else {
        EnableDlgItem(IDC_W, FALSE);
        EnableDlgItem(IDC_H, FALSE);
    }
}

void D_BrennicAspectAutoDetect::OnModeChange() {
    EnableRatio();
}

// A ratio whose quotient reaches six either way is refused and the lists go back.
void D_BrennicAspectAutoDetect::OnRatioChange() {
    const int w = Control<CComboBox>(IDC_W)->GetCurSel() + 1, h = Control<CComboBox>(IDC_H)->GetCurSel() + 1;
    // With whole numbers, a quotient below the limit means the same as one side being less than
    // six times the other: 11 : 2 gives 5 and passes, 12 : 2 gives 6 and is refused.
    if (w / h < kMaxQuotient && h / w < kMaxQuotient) {
        m_RatioW = BYTE(w), m_RatioH = BYTE(h);
        return;
    }
    MessageBox(
        this,
        w / h >= kMaxQuotient
            ? "When the width ratio is greater than the height ratio, then the width ratio must be less "
              "than six (6) times the value of height ratio."
            : "When the height ratio is greater than the width ratio, then the height ratio must be less "
              "than six (6) times the value of width ratio.",
        "Message", MB_OK);
    // The members still hold the last accepted pair, which is how the lists go back.
    ShowRatio();
}

void D_BrennicAspectAutoDetect::OnOK() {
    // GetCurSel returns -1 when nothing is selected: a ratio then becomes 0, which ShowRatio
    // skips, and the mode is raised to 0, "Custom".
    m_RatioW = BYTE(Control<CComboBox>(IDC_W)->GetCurSel() + 1);
    m_RatioH = BYTE(Control<CComboBox>(IDC_H)->GetCurSel() + 1);
    m_Mode = BYTE(std::max(Control<CComboBox>(IDC_MODE)->GetCurSel(), 0));
    CDialog::OnOK();
}
