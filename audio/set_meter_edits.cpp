// The Set Meter dialog's edits: sliders and scroll bars (sent at once), switch boxes, "All", the group
// and ballistics combos and the master switch.
#include <algorithm>

#include "audio/set_meter_dialog.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/meter_fields.h"
#include "set_meter_ids.h"

using namespace set_meter;

namespace {

// Compares window handles, so two wrapper objects for the same control still match; a null bar or
// control gives false.
bool From(CScrollBar* bar, CWnd* control) {
    return bar && control && bar->GetSafeHwnd() == control->GetSafeHwnd();
}

} // namespace

// Finds the slider by its handle, turns its position into the stored value and ends in one shared
// Send(). A vertical slider's position grows downward, so the sound and phase marks are a constant
// minus the position, or its negative, and a higher thumb gives a greater value. Each high mark is
// kept at least 1 above its low mark.
void D_SetMeter::OnVScroll(UINT, UINT, CScrollBar* bar) {
    const auto slider = [&](int id) { return Control<CSliderCtrl>(id); };
    const bool mode2 = G_ProductMode == 2, mode3 = G_ProductMode == 3;
    if (From(bar, GetDlgItem(kLevelSlider))) {
        m_Changed = 1;
        int pos = slider(kLevelSlider)->GetPos();
        if (mode3) {
            // In mode 3 the level is stored as the negated position: position 60 is cut to 51, the
            // thumb is moved back and m_Level0VU becomes -51. The lower bound is 15 when Code3()
            // is 1, otherwise 3.
            pos = std::clamp(pos, Code3() == 1 ? 15 : 3, 51);
            slider(kLevelSlider)->SetPos(pos);
            m_Level0VU = -pos;
            Show0VUText(true);
            ShowSoundTexts();
        } else {
            const int clamped = mode2 ? std::min(pos, 255) : std::clamp(pos, 10, 255);
            if (clamped != pos) slider(kLevelSlider)->SetPos(clamped);
            // Scroll messages that leave the value where it was stop here, so they cause neither a
            // repaint nor a Send().
            if (clamped == m_Level0VU) return;
            m_Level0VU = clamped;
            RepaintPreview();
            Show0VUText(true);
        }
        RepaintImage();
    } else if (From(bar, GetDlgItem(kHighSlider))) {
        m_Changed = 1;
        const int pos = slider(kHighSlider)->GetPos();
        m_High = mode3 ? -pos : 255 - pos;
        // The high mark may not reach the low one. With m_Low 100, position 160 gives 95, so
        // m_High becomes 101 and the thumb goes to 154, which is 255 - 101.
        if (m_High <= m_Low) {
            m_High = m_Low + 1;
            if (!mode3) slider(kHighSlider)->SetPos(mode2 ? 255 - m_High : 254 - m_Low);
        }
        ShowSoundTexts();
        RepaintPreview();
    } else if (From(bar, GetDlgItem(kLowSlider))) {
        m_Changed = 1;
        const int pos = slider(kLowSlider)->GetPos();
        m_Low = mode3 ? -pos : 255 - pos;
        // The same rule from the other side: with m_High 120, position 130 gives 125, so m_Low
        // becomes 119 and the thumb goes to 136.
        if (m_Low >= m_High) {
            m_Low = m_High - 1;
            if (!mode3) slider(kLowSlider)->SetPos(mode2 ? 255 - m_Low : 256 - m_High);
        }
        ShowSoundTexts();
        RepaintPreview();
    } else if (From(bar, GetDlgItem(kPhaseHighSlider))) {
        m_Changed = 1;
        int value = 255 - slider(kPhaseHighSlider)->GetPos();
        // With m_PhaseLow 80, position 180 gives 75, so the thumb goes to 174 and the value
        // becomes 81.
        if (m_PhaseLow >= value) {
            slider(kPhaseHighSlider)->SetPos(254 - m_PhaseLow);
            value = m_PhaseLow + 1;
        }
        // The slider's own range limit also caps the value, after the check against the low mark.
        m_PhaseHigh = std::min(value, slider(kPhaseHighSlider)->GetRangeMax());
        ShowPhaseTexts();
        RepaintPreview();
    } else if (From(bar, GetDlgItem(kPhaseLowSlider))) {
        m_Changed = 1;
        int value = 255 - slider(kPhaseLowSlider)->GetPos();
        if (value >= m_PhaseHigh) {
            slider(kPhaseLowSlider)->SetPos(256 - m_PhaseHigh);
            value = m_PhaseHigh - 1;
        }
        m_PhaseLow = std::max(value, slider(kPhaseLowSlider)->GetRangeMin());
        ShowPhaseTexts();
        RepaintPreview();
    } else if (From(bar, GetDlgItem(kGainSlider))) {
        m_Changed = 1;
        // Position 100 gives a gain of 27, and positions beyond 127 give negative gains.
        m_Gain = 127 - slider(kGainSlider)->GetPos();
        SetDlgItemText(kGainText, std::to_string(m_Gain));
    } else {
        // A scroll from another control must not reach the Send() below.
        return;
    }
    Send();
}

// Serves both horizontal bars: works out the new position from the scroll code, holds it within
// the bar's range, and stores and sends it only if the value differs.
void D_SetMeter::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    const bool width = From(bar, GetDlgItem(kWidthBar));
    if (!width && !From(bar, GetDlgItem(kTransparencyBar))) return;
    m_Changed = 1;
    auto* b = Control<CScrollBar>(width ? kWidthBar : kTransparencyBar);
    const bool normal = G_ProductMode != 2 && G_ProductMode != 3;
    const int line = normal ? (width ? 2 : 16) : (width && G_ProductMode == 2 ? 2 : 1);
    const int pageDown = normal ? (width ? 4 : 32) : 4, pageUp = normal ? pageDown : 2;
    const int unit = normal ? (width ? 2 : 16) : (G_ProductMode == 2 ? 2 : 1);
    int p = b->GetScrollPos();
    switch (code) {
    case SB_LINEUP:
        p -= line;
        break;
    case SB_LINEDOWN:
        p += line;
        break;
    case SB_PAGEUP:
        p -= pageDown;
        break;
    case SB_PAGEDOWN:
        p += pageUp;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // Rounds a dragged position down to a whole step: with a unit of 16, position 37 becomes
        // 32.
        p = int(pos) / unit * unit;
        break;
    default:
        break;
    }
    int lower = 0, upper = 0;
    b->GetScrollRange(&lower, &upper);
    // The line and page steps can overshoot the ends, so the position is clamped before it is set
    // and stored.
    p = std::clamp(p, lower, upper);
    b->SetScrollPos(p);
    if (width) {
        // Codes that do not move the bar, such as the end of a scroll, leave p as it was and
        // return here without sending.
        if (p == m_Width) return;
        // Outside mode 3 the width is kept even, so 7 becomes 6, and the next line mirrors it as a
        // byte in the image's own record.
        m_Width = G_ProductMode == 3 ? p : p / 2 * 2;
        if (G_ProductMode != 3) meter::Width8000(Im()) = static_cast<BYTE>(m_Width);
        SetDlgItemText(kWidthText, std::to_string(m_Width));
    } else {
        if (p == m_Transparency) return;
        m_Transparency = p;
        SetDlgItemText(kTransparencyText, std::to_string(p));
    }
    RepaintImage();
    Send();
}

// The index in kSwitchBoxes is the bar number: 0 to 7 are the bits of m_Switch, 8 to 11 the low
// four bits of m_Switch1. Box 9, for example, toggles 0x02 in m_Switch1. The label follows the
// toggled bit, not the box's tick.
void D_SetMeter::OnSwitch(UINT id) {
    const int k =
        int(std::find(std::begin(kSwitchBoxes), std::end(kSwitchBoxes), int(id)) - std::begin(kSwitchBoxes));
    // std::find gives the end for an unknown id, which makes k 12.
    if (k >= 12) return;
    if (k < 8)
        m_Switch = static_cast<BYTE>(m_Switch ^ (1 << k));
    else
        m_Switch1 = static_cast<BYTE>(m_Switch1 ^ (1 << (k - 8)));
    const bool on = k < 8 ? (m_Switch >> k) & 1 : (m_Switch1 >> (k - 8)) & 1;
    EnableDlgItem(kSwitchLabels[k], on);
    m_Changed = 1;
    RepaintBar(k);
    RepaintImage();
}

void D_SetMeter::OnAll() {
    // 0xFF and the low four bits of 0x8F cover all twelve bars; 0x80 is the master switch that
    // OnMeterSW sets.
    if (m_M34Group != 4) {
        m_Switch = 0xFF;
        m_Switch1 = static_cast<BYTE>(m_Switch1 | 0x8F);
    }
    // With group 4 selected, 0x3F and 0x8E do not turn on bars 6 to 8, the third meter. If the
    // first three meters are hidden as well, neither block runs and the switches stay as they are.
    if (!MetersOneToThreeHidden() && m_M34Group == 4) {
        m_Switch = 0x3F;
        m_Switch1 = static_cast<BYTE>(m_Switch1 | 0x8E);
    }
    ApplySwitches(); // every box and label as its bit
    RepaintPreview();
    RepaintImage();
    m_Changed = 1;
}

void D_SetMeter::OnTestMode() {
    m_TestMode = IsDlgButtonChecked(kTestModeBox) ? 1 : 0;
    m_Changed = 1;
    RepaintImage();
}

void D_SetMeter::OnMeterOutside() {
    const bool checked = IsDlgButtonChecked(kMeterOutside) != 0;
    // The meaning of bit 0x40 depends on the mode: a ticked box sets it in mode 3 and clears it in
    // the others.
    const bool set = G_ProductMode == 3 ? checked : !checked;
    m_Switch1 = static_cast<BYTE>(set ? m_Switch1 | 0x40 : m_Switch1 & ~0x40);
    m_Changed = 1;
}

void D_SetMeter::OnMeterSW() {
    m_Changed = 1;
    const bool checked = IsDlgButtonChecked(kMeterSW) != 0;
    m_Switch1 = static_cast<BYTE>(checked ? m_Switch1 | 0x80 : m_Switch1 & ~0x80);
    // Boards dated up to and including kMasterDate take this branch even when the box is unticked,
    // so the master switch does not lock their controls.
    if (checked || m_MainDate < kMasterDate + 1) {
        EnableStepTen(true);
        EnableDlgItem(kBallisticsCombo, BallisticsGate());
        ApplySwitches();
        // These disables come after the general enabling above, so that the limits of each mode
        // have the last word.
        if (G_ProductMode == 2) {
            EnableDlgItem(kPhaseHighSlider, FALSE);
            if (m_nImage % 2 == 0) {
                EnableDlgItem(kGroup12, FALSE);
                EnableDlgItem(kGroup34, FALSE);
            }
        } else if (G_ProductMode == 3) {
            EnableDlgItem(kPhaseHighSlider, FALSE);
            EnableDlgItem(kPhaseLowSlider, FALSE);
        }
        if (m_nMode == 1) EnableDlgItem(kUpdate, FALSE);
        ApplyAESRules();
        EnableDlgItem(kTestModeBox, meter::AudioStateBit(M(), 6));
    } else {
        EnableStepTen(false);
    }
    ApplyBallisticsBoardRule();
    RepaintPreview();
}

void D_SetMeter::OnGroup12() {
    m_Changed = 1;
    const int sel = Control<CComboBox>(kGroup12)->GetCurSel();
    if (sel < 0) return;
    if (G_ProductMode == 2 || G_ProductMode == 3) {
        // In modes 2 and 3 the list omits the group held by the other combo, so indexes from that
        // group on are shifted by one. With m_M34Group 1, selection 0 stays 0 and selection 1
        // becomes 2. The other combo is then refilled to leave out the new choice.
        m_M12Group = sel >= m_M34Group ? sel + 1 : sel;
        FillGroupCombo(kGroup34, m_M12Group, m_M34Group);
    } else {
        m_M12Group = sel;
    }
}

void D_SetMeter::OnGroup34() {
    m_Changed = 1;
    const int sel = Control<CComboBox>(kGroup34)->GetCurSel();
    if (sel < 0) return;
    if (G_ProductMode == 2 || G_ProductMode == 3) {
        m_M34Group = sel >= m_M12Group ? sel + 1 : sel;
        FillGroupCombo(kGroup12, m_M34Group, m_M12Group);
        return;
    }
    const int before = m_M34Group;
    // Group 4 is the "AES / AA" entry; m_AESForced holds the value there whatever was selected.
    m_M34Group = m_AESForced ? 4 : sel;
    if (m_M34Group == 4) {
        SwitchMeterThreeOff();
        const bool gain = GainGate(false);
        EnableDlgItem(kGainSlider, gain);
        // Only a change away from group 4 turns bars 6 to 8 back on: 0xC0 is bars 6 and 7, 0x01 in
        // m_Switch1 is bar 8. Moves among the other groups leave the switches alone.
        EnableDlgItem(kGainText, gain);
    } else if (before == 4) {
        m_Switch = static_cast<BYTE>(m_Switch | 0xC0);
        m_Switch1 = static_cast<BYTE>(m_Switch1 | 0x01);
        for (int k = 6; k < 9; ++k) {
            EnableDlgItem(kSwitchBoxes[k], TRUE);
            CheckDlgButton(kSwitchBoxes[k], 1);
            EnableDlgItem(kSwitchLabels[k], TRUE);
        }
        EnableDlgItem(kGainSlider, FALSE);
        EnableDlgItem(kGainText, FALSE);
    }
    RepaintPreview();
}

void D_SetMeter::OnBallistics() {
    const int sel = Control<CComboBox>(kBallisticsCombo)->GetCurSel();
    if (sel < 0) return;
    m_Changed = 1;
    if (G_ProductMode != 3) {
        // Outside mode 3 each image has its own bit in the upper half: image 1 uses 0x20. Nothing
        // is sent on this path.
        const auto bit = static_cast<BYTE>(1 << (4 + m_nImage));
        m_Ballistics = static_cast<BYTE>(sel == 1 ? m_Ballistics | bit : m_Ballistics & ~bit);
        return;
    }
    // In mode 3 the upper four bits hold the selection itself and the lower four are kept.
    m_Ballistics = static_cast<BYTE>((m_Ballistics & 0x0F) | (sel << 4));
    auto* level = Control<CSliderCtrl>(kLevelSlider);
    if (sel == 0 || sel == 1) {
        const int limit = sel == 0 ? 24 : 36, floor = sel == 0 ? -3 : -15;
        // A level above the floor is pulled down to it: for selection 0, -2 becomes -3 and the
        // thumb goes to 3.
        if (m_Level0VU >= floor + 1) {
            m_Level0VU = floor;
            level->SetPos(-floor);
        }
        m_Level0VU = std::max(m_Level0VU, -51);
        SetSound3Range(limit);
        m_High = std::min(m_High, 0);
        m_Low = std::max(m_Low, -limit);
        // Clamping can push the marks past each other. For selection 0, marks of -30 and -40 first
        // become -30 and -24, and then m_High is raised to -23.
        if (m_Low >= m_High) m_High = m_Low + 1;
        Control<CSliderCtrl>(kHighSlider)->SetPos(-m_High);
        Control<CSliderCtrl>(kLowSlider)->SetPos(-m_Low);
    } else {
        SetSound3Range(72);
    }
    Show0VUText(false);
    ShowSoundTexts();
    EnableDlgItem(kLevelSlider, sel != 2);
    EnableDlgItem(kLevelText, sel != 2);
    RepaintPreview();
    Send();
}

void D_SetMeter::OnUpdate() {
    SendImage();
}
