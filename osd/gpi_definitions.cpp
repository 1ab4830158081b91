// The GPI Definitions dialog.
#include "osd/gpi_definitions.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "platform/ddx.h"
#include "platform/user_dialogs.h"
#include "startup/progress_window.h"

namespace {

// The radio IDs run without a gap: odd pins own two radios, even pins three, twenty in all.
// EnablePins and the click handler depend on this, so a new ID inside the range would be taken for
// a pin radio.
constexpr int kFirstRadio = 1786, kLastRadio = 1805;
// First and last radio of each pin.
constexpr int kPinFirst[8] = {1786, 1788, 1791, 1793, 1796, 1798, 1801, 1803};
constexpr int kPinLast[8] = {1787, 1790, 1792, 1795, 1797, 1800, 1802, 1805};
// These are the third radios of pins 2, 4, 6 and 8, the same IDs that TriggerId returns. The two
// must stay in step.
constexpr int kClockTriggers[4] = {1790, 1795, 1800, 1805};

// This bit and the next belong to the fourth GPI byte, B_GPI[3].
constexpr BYTE kOutputsBit = 0x20;
constexpr BYTE kIndependentBit = 0x40;
// The value equals kIndependentBit, but it is tested against the module's option bits, so the two
// constants are not interchangeable.
constexpr BYTE kClockTriggerLock = 0x40; // of the module option bits

tmodule& Module(int link, int id) {
    return G_Module[link][id];
}

// A link outside 0 to 14 gives 0, which compares as older than any firmware gate, so the features
// behind such gates stay off.
DWORD MainBoardDate(int link, int id) {
    unsigned long date = 0;
    if (link >= 0 && link < 15) G_ZOLNet[link].GetMBDBIOSver(id, &date);
    return static_cast<DWORD>(date);
}

// A stored count of 0 still gives one sub-ID, and a larger one than 4 cannot drive the loops past
// four.
int SubIdCount(const tmodule& m) {
    return std::clamp(int(m.B_SubIdCount), 1, 4);
}

} // namespace

// Pins count from 1 here and in the two methods below. The radios of a pin follow each other as
// tally, preset, trigger: pin 4 has 1793, 1794 and 1795.
int D_GPIDefinitions::TallyId(int pin) {
    return kPinFirst[pin - 1];
}
int D_GPIDefinitions::PresetId(int pin) {
    return kPinFirst[pin - 1] + 1;
}
// Odd pins have no trigger radio and return 0, so callers test the result before using it as a
// control ID.
int D_GPIDefinitions::TriggerId(int pin) {
    return pin % 2 == 0 ? kPinLast[pin - 1] : 0;
}

// The sub-ID is clamped because it later indexes the clock records. Link and module ID are used as
// given to index the module table, so the caller must pass valid ones.
D_GPIDefinitions::D_GPIDefinitions(CWnd* parent, int link, int moduleId, int subId)
    : CDialog(IDD, parent), m_nLink(link), m_nID(moduleId), m_nSubID(std::clamp(subId, 0, 3)) {}

void D_GPIDefinitions::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int k = 0; k < 4; ++k) {
        DDX_Control(pDX, kLeftSubid[k], m_LeftSubid[k]);
        DDX_Control(pDX, kRightSubid[k], m_RightSubid[k]);
        DDX_Control(pDX, kTrigger[k], m_Triggers[k]);
    }
    DDX_Control(pDX, IDC_GROUP, m_Group);
    DDX_Control(pDX, IDC_SYNC_TO_MASTER, m_SyncToMaster);
    DDX_Control(pDX, IDC_INDEPENDENT, m_Independent);
}

// The range takes in the clock triggers as well. Enabling it therefore undoes every narrower
// greying of tallies, presets and triggers, and those limits have to be applied again afterwards.
void D_GPIDefinitions::EnablePins(bool enable) {
    for (int id = kFirstRadio; id <= kLastRadio; ++id)
        EnableDlgItem(id, enable);
}

// Greys or restores the first radio of each pin in the range and leaves the presets and triggers
// of those pins alone.
void D_GPIDefinitions::EnableTallies(int first, int last, bool enable) {
    for (int pin = first; pin <= last; ++pin)
        EnableDlgItem(TallyId(pin), enable);
}

void D_GPIDefinitions::EnableClockTriggers(bool enable) {
    for (const int id : kClockTriggers)
        EnableDlgItem(id, enable);
}

void D_GPIDefinitions::EnableTriggerStatics(bool enable) {
    for (CStatic& s : m_Triggers)
        s.EnableWindow(enable);
}

// Maps the sub type to the number of sub-IDs in use. Sub type 2 and values above 3 give 0, and
// then EnableActiveSubIds enables nothing.
int D_GPIDefinitions::ActiveSubIds() const {
    switch (Module(m_nLink, m_nID).B_SubType) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 3:
        return 4;
    default:
        return 0;
    }
}

// This method only enables, so the caller has to grey the pins and boxes first. For inputs each
// sub-ID owns two pins: k = 1 opens pins 3 and 4.
void D_GPIDefinitions::EnableActiveSubIds(bool outputs) {
    const int n = ActiveSubIds();
    for (int k = 0; k < n; ++k) {
        if (outputs) {
            m_Triggers[k].EnableWindow(TRUE);
            m_RightSubid[k].EnableWindow(TRUE);
        } else {
            for (int pin = 2 * k + 1; pin <= 2 * k + 2; ++pin) {
                EnableDlgItem(TallyId(pin), TRUE);
                EnableDlgItem(PresetId(pin), TRUE);
            }
            m_LeftSubid[k].EnableWindow(TRUE);
        }
    }
}

// The option bit counts only from BIOS date 0x20070628 on, while the clock flags count for any
// date. One set bit of the mask is enough: 0x5C covers bits 2, 3, 4 and 6.
bool D_GPIDefinitions::ClockTriggersLocked(BYTE stateMask) const {
    const tmodule& m = Module(m_nLink, m_nID);
    return (m_BIOS >= 0x20070628 && (m.ModuleOptionBits() & kClockTriggerLock)) ||
           (m.B_Clock[m_nSubID].ClockFlags & stateMask) != 0;
}

// Collects each group of the module's sub-IDs once and lists them in ascending order. Indices 4,
// 2, 4 become m_Groups 2, 4 and the rows "3" and "5". OnOK turns the selected row back into a
// group through m_Groups, so row and array position must agree.
void D_GPIDefinitions::FillGroups() {
    const tmodule& m = Module(m_nLink, m_nID);
    m_Groups[0] = m.B_GroupIndex[0];
    m_nGroups = 1;
    // The sub-IDs beyond the first, at most four in all.
    for (int s = 1; s < SubIdCount(m); ++s)
        if (std::find(m_Groups, m_Groups + m_nGroups, m.B_GroupIndex[s]) == m_Groups + m_nGroups)
            m_Groups[m_nGroups++] = m.B_GroupIndex[s];
    std::sort(m_Groups, m_Groups + m_nGroups);
    for (int i = 0; i < m_nGroups; ++i) {
        m_Group.AddString(std::to_string(m_Groups[i] + 1));
        // If the stored group is not among those listed, no row is selected here, and OnOK leaves
        // the record as it is.
        if (m_Groups[i] == m.B_TEQGroupSel) m_Group.SetCurSel(i);
    }
}

// The steps go from general to particular: the record is shown first, then the direction, then the
// limits of each module type. Later steps override the enable states of earlier ones, so their
// order matters.
BOOL D_GPIDefinitions::OnInitDialog() {
    // The base class runs DoDataExchange, which attaches the control members. They cannot be used
    // before this call.
    CDialog::OnInitDialog();
    tmodule& m = Module(m_nLink, m_nID);
    m_BIOS = ModuleBIOSDate(m_nLink, m_nID);
    // The first three bytes are pin masks in which pin n is bit n - 1. The fourth holds flags.
    const BYTE tally = m.B_GPI[0], preset = m.B_GPI[1], trigger = m.B_GPI[2], flags = m.B_GPI[3];

    // 1.
    for (int k = 0; k < 4; ++k) {
        m_LeftSubid[k].ShowWindow(SW_HIDE);
        m_RightSubid[k].ShowWindow(SW_HIDE);
    }
    m_SyncToMaster.EnableWindow(FALSE);
    m_Independent.EnableWindow(FALSE);
    // 2. The pins from the record.
    for (int pin = 1; pin <= 8; ++pin) {
        const BYTE bit = BYTE(1u << (pin - 1));
        // A pin can show one radio, so a tally bit wins over a preset bit and a preset bit over a
        // trigger bit. With no bit set the pin's radios are left untouched.
        if (tally & bit)
            CheckRadioButton(kPinFirst[pin - 1], kPinLast[pin - 1], TallyId(pin));
        else if (preset & bit)
            CheckRadioButton(kPinFirst[pin - 1], kPinLast[pin - 1], PresetId(pin));
        else if (TriggerId(pin) && (trigger & bit))
            CheckRadioButton(kPinFirst[pin - 1], kPinLast[pin - 1], TriggerId(pin));
    }
    // 3.
    const bool outputs = flags & kOutputsBit;
    CheckRadioButton(IDC_INPUTS, IDC_OUTPUTS, outputs ? IDC_OUTPUTS : IDC_INPUTS);
    // Just one side is live at a time: the pin radios for inputs, the trigger statics for outputs.
    if (outputs)
        EnablePins(false);
    else
        EnableTriggerStatics(false);
    // 4, 5.
    if (m.I_Style == 17) {
        if (m_BIOS < 0x20071001) EnableTallies(1, 8, false);
        // Both the main board and the module BIOS must reach the date. The main board is asked
        // only when the style letter is 'z'.
        const bool newerZ =
            m.MBStyle == 'z' && MainBoardDate(m_nLink, m_nID) >= 0x20070514 && m_BIOS >= 0x20070514;
        if (!newerZ) EnableClockTriggers(false);
        EnableDlgItem(IDC_OUTPUTS, FALSE);
    }
    // The presets of this type work as check boxes and are set again from the record, because the
    // radio step above passes over the preset bit of a pin that also has its tally bit set.
    if (m.I_Style == 19) {
        EnableTallies(1, 8, false);
        for (int pin = 1; pin <= 8; ++pin)
            if (auto* b = FindControl<CButton>(PresetId(pin))) b->SetButtonStyle(BS_AUTOCHECKBOX);
        for (int pin = 1; pin <= 8; ++pin)
            CheckDlgButton(PresetId(pin), (preset >> (pin - 1) & 1) ? BST_CHECKED : BST_UNCHECKED);
        EnableDlgItem(IDC_OUTPUTS, FALSE);
    }
    // 6.
    const auto teqOff = [this] {
        EnableDlgItem(IDC_TEQ_BOX, FALSE);
        EnableDlgItem(IDC_GROUP_STATIC, FALSE);
        m_Group.EnableWindow(FALSE);
    };
    switch (m.I_Style) {
    case 17:
        teqOff();
        // Pins 3 and 4 need at least four images and pins 5 to 8 need eight. With 4 images, the
        // tallies of pins 5 to 8 are greyed.
        if (m.B_ImageCount[0] < 4) EnableTallies(3, 4, false);
        if (m.B_ImageCount[0] < 8) EnableTallies(5, 8, false);
        EnableDlgItem(IDC_OUTPUTS, FALSE);
        m_LeftSubid[3].EnableWindow(FALSE);
        break;
    case 18:
        teqOff();
        EnableClockTriggers(false);
        EnableDlgItem(IDC_OUTPUTS, FALSE);
        m_LeftSubid[2].EnableWindow(FALSE);
        m_LeftSubid[3].EnableWindow(FALSE);
        break;
    case 20:
        if (m.B_SubType != 0) FillGroups();
        teqOff();
        EnableClockTriggers(false);
        EnableDlgItem(IDC_OUTPUTS, TRUE);
        // All pins are greyed here so that EnableActiveSubIds below can open just those of the
        // sub-IDs in use.
        EnablePins(false);
        EnableTriggerStatics(false);
        for (int pin = 1; pin <= 8; ++pin) {
            // The captions restart for every sub-ID: pin 3 reads 1 and pin 4 reads 2.
            const std::string n = std::to_string(2 - pin % 2);
            SetDlgItemText(TallyId(pin), "Tally" + n);
            SetDlgItemText(PresetId(pin), "Preset" + n);
        }
        for (int k = 0; k < 4; ++k) {
            m_LeftSubid[k].ShowWindow(SW_SHOW);
            m_RightSubid[k].ShowWindow(SW_SHOW);
            m_LeftSubid[k].EnableWindow(FALSE);
            m_RightSubid[k].EnableWindow(FALSE);
        }
        EnableActiveSubIds(outputs);
        break;
    case 19:
        FillGroups();
        EnableClockTriggers(false);
        break;
    default:
        teqOff();
        // The independent setting is offered to slaves. On the link's master the box keeps the
        // greyed state from step 1.
        if (m_nID != G_MasterID[m_nLink]) {
            m_Independent.EnableWindow(TRUE);
            m_Independent.SetCheck((flags & kIndependentBit) ? BST_CHECKED : BST_UNCHECKED);
        }
        if ((m.I_Style & 0x7F) == 15 && ClockTriggersLocked(0x5C)) EnableClockTriggers(false);
        break;
    }
    return TRUE;
}

// Clicks change what the dialog shows and enables, not the module record, which is written in
// OnOK. Each message still goes on to the base class at the end.
BOOL D_GPIDefinitions::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    const tmodule& m = Module(m_nLink, m_nID);
    if (code == BN_CLICKED && int(id) >= kFirstRadio && int(id) <= kLastRadio) {
        // The check is confined to the range of the clicked pin, so the choices of the other seven
        // stay.
        for (int pin = 0; pin < 8; ++pin)
            if (int(id) >= kPinFirst[pin] && int(id) <= kPinLast[pin])
                CheckRadioButton(kPinFirst[pin], kPinLast[pin], int(id));
    } else if (code == BN_CLICKED && id == IDC_INPUTS) {
        // For these types and firmware dates a click on Inputs leaves the enable states as they
        // are.
        const bool inert = m.I_Style == 18 || m.I_Style == 19 || (m.I_Style == 17 && m_BIOS < 0x20090601) ||
                           (m.I_Style == 20 && m_BIOS < 0x20080220);
        if (!inert) {
            EnableTriggerStatics(false);
            // This opens every pin radio, including those the module cannot use. The blocks below
            // put the limits of its type back.
            EnablePins(true);
            if (m.I_Style == 20) {
                EnableDlgItem(IDC_GROUP_STATIC, FALSE);
                EnableClockTriggers(false);
                if (m_BIOS < 0x20080501) EnableDlgItem(IDC_OUTPUTS, FALSE);
                m_LeftSubid[2].EnableWindow(FALSE);
                m_LeftSubid[3].EnableWindow(FALSE);
                // From this date on the module offers both directions, so Outputs stays selectable
                // and the pins are reopened by sub-ID, as when the dialog opens.
                if (m_BIOS >= 0x20080501) {
                    for (CButton& box : m_RightSubid)
                        box.EnableWindow(FALSE);
                    EnableDlgItem(IDC_OUTPUTS, TRUE);
                    EnablePins(false);
                    for (int k = 0; k < 4; ++k) {
                        m_LeftSubid[k].ShowWindow(SW_SHOW);
                        m_RightSubid[k].ShowWindow(SW_SHOW);
                    }
                    EnableActiveSubIds(false);
                } else if (m.B_SubType == 0) {
                    EnableTallies(3, 8, false);
                    for (int pin = 6; pin <= 8; ++pin)
                        EnableDlgItem(PresetId(pin), FALSE);
                } else {
                    EnablePins(false);
                    EnableTallies(1, 2, true);
                }
            }
            // The source Slave (bits 2-4 = 1) or the logo bit.
            const DWORD state = m.B_Clock[m_nSubID].ClockFlags;
            // EnablePins has just reopened the clock triggers, so the lock is applied once more.
            // Flags of 0x04 lock them through the source bits, and 0x40 through the logo bit.
            if ((m.I_Style & 0x7F) == 15 &&
                ((m_BIOS >= 0x20070628 && (m.ModuleOptionBits() & kClockTriggerLock)) ||
                 (state & 0x1C) == 0x04 || (state & 0x40)))
                EnableClockTriggers(false);
            if (m.I_Style == 17) {
                if (m.B_ImageCount[0] < 4) EnableTallies(3, 4, false);
                if (m.B_ImageCount[0] <= 7) EnableTallies(5, 8, false);
            }
        }
    } else if (code == BN_CLICKED && id == IDC_OUTPUTS) {
        EnableTriggerStatics(true);
        EnablePins(false);
        if (m.I_Style == 20) {
            // The call above enabled all four trigger statics. They are greyed again so that only
            // those of the sub-IDs in use come back.
            EnableTriggerStatics(false);
            for (CButton& box : m_LeftSubid)
                box.EnableWindow(FALSE);
            EnableActiveSubIds(true);
        }
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

// Writes the choices into the module's record, sends them, checks the direction where the module
// reports it, and has types 19 and 20 store them in Module.sys. Nothing earlier in the dialog
// changes the record, so leaving without OK keeps the old definitions.
void D_GPIDefinitions::OnOK() {
    CWaitCursor wait;
    tmodule& m = Module(m_nLink, m_nID);
    // Kept so that the flags can be put back if the module reports the other direction.
    const BYTE oldFlags = m.B_GPI[3];
    // 2.
    if (IsDlgButtonChecked(IDC_INPUTS) == BST_CHECKED) {
        // The masks are cleared first because the loop only sets bits. Tallies on pins 1 and 3
        // then give 0x05.
        m.B_GPI[0] = m.B_GPI[1] = m.B_GPI[2] = 0;
        m.B_GPI[3] &= BYTE(~kOutputsBit);
        for (int pin = 1; pin <= 8; ++pin) {
            const BYTE bit = BYTE(1u << (pin - 1));
            if (IsDlgButtonChecked(TallyId(pin)) == BST_CHECKED) m.B_GPI[0] |= bit;
            if (IsDlgButtonChecked(PresetId(pin)) == BST_CHECKED) m.B_GPI[1] |= bit;
            if (TriggerId(pin) && IsDlgButtonChecked(TriggerId(pin)) == BST_CHECKED) m.B_GPI[2] |= bit;
        }
    } else if (IsDlgButtonChecked(IDC_OUTPUTS) == BST_CHECKED) {
        // Switching to outputs changes the flag alone. The three pin masks keep their last input
        // definitions.
        m.B_GPI[3] |= kOutputsBit;
    }
    // 3.
    m.B_GPI[3] &= BYTE(~(kIndependentBit | 0x80));
    if ((m.I_Style & 0x7F) == 15 && m_nID != G_MasterID[m_nLink] && m_Independent.GetCheck() == BST_CHECKED)
        m.B_GPI[3] |= kIndependentBit;
    // 4.
    CZOL_Net& net = G_ZOLNet[m_nLink];
    unsigned char payload[4] = {m.B_GPI[0], m.B_GPI[1], m.B_GPI[2], m.B_GPI[3]};
    // The upload comes first in the condition, so it is sent for every type. The type tests only
    // decide whether the status is read back.
    if (net.RUV_ANY(m_nID, 7, payload, BYTE(m_nSubID)) == 1 && m.I_Style != 17 && m.I_Style != 18) {
        unsigned char status = 0;
        // The module reports its direction in bit 7 while the record uses bit 5, so both are
        // reduced to bool before they are compared.
        if (net.RUV_GetGPIOStatus(m_nID, &status, 0) == 1 &&
            bool(status & 0x80) != bool(m.B_GPI[3] & kOutputsBit)) {
            m.B_GPI[3] = oldFlags;
            MessageBox(this, "Changed GPI/GPO Error!!", "Error", MB_OK | MB_ICONEXCLAMATION);
        }
    }
    // 5, 6.
    if (m.I_Style == 19 || m.I_Style == 20) {
        auto progress = std::make_unique<D_Progress>(this, 3);
        progress->Create(this);
        CWaitCursor busy;
        if (m.I_Style == 19) {
            const int sel = m_Group.GetCurSel();
            // The choice goes into the record before the Module.sys upload that follows. No
            // selection gives -1 and leaves the stored group.
            if (sel >= 0 && sel < m_nGroups) m.B_TEQGroupSel = m_Groups[sel];
            UploadModuleSys(m_nLink, m_nID, 0, kModuleSysUploadTEQBurn);
        } else {
            // The definitions are per module but kept for each sub-ID, so every one gets the
            // payload and its own Module.sys upload.
            for (int i = 0; i < SubIdCount(m); ++i) {
                char ids[48];
                std::snprintf(ids, sizeof ids, " / ID:%d Subid:%d", m_nID + 1, i + 1);
                if (progress->m_Status)
                    progress->m_Status->SetWindowText("Upload Module IP: " + G_LinkAddressText[m_nLink] +
                                                      ids + " Information!!");
                if (progress->m_Second) progress->m_Second->SetWindowText("Module.sys");
                // The dialog's own sub-ID already received the payload above.
                if (i != m_nSubID) net.RUV_ANY(m_nID, 7, payload, BYTE(i));
                // The module keeps the definitions in the Module.sys of its flash: upload and burn.
                UploadModuleSys(m_nLink, m_nID, i, kModuleSysUploadBurn);
            }
        }
        progress->DestroyWindow();
    }
    // Reached on every path, so the dialog closes even after the error message.
    EndDialog(IDOK);
}
