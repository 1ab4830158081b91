// The Setting Clock dialog's editing of the label text and size, the analog size and the time.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/name_tables.h"
#include "osd/setting_clock.h"
#include "platform/ansi_code_page.h"
#include "platform/scroll_position.h"

void D_SettingClock::RebuildPreviewFont() {
    m_PreviewFont.DeleteObject();
    m_PreviewFont.CreateFontIndirect(&m_LabelFont);
}

void D_SettingClock::OnSelchangeLabelSize() {
    if (m_bOpening) return;
    m_LabelSize = BYTE(std::max(0, m_LabelSizeCombo.GetCurSel()));
    const bool newer =
        (m_Gates.Family() == 15 && m_OSD >= 0x20070723) || m_Gates.IsZ() || m_Gates.IsHalvard();
    m_LabelFont.lfHeight =
        LabelHeight(newer ? G_ClockPreviewHeightNew : G_ClockPreviewHeightOld, m_LabelSize);
    RebuildPreviewFont();
    m_bBmpLabelSent = FALSE;
}

void D_SettingClock::OnChangeLabel() {
    if (m_bOpening) return;
    UpdateData(TRUE);
    m_bChanged = TRUE;
    m_bBmpLabelSent = FALSE;
    const bool type17 = m_Gates.type == 17;
    if (type17 && m_strLabel.size() > 31) {
        m_strLabel.resize(31);
        m_LabelEdit.SetWindowText(AnsiToText(m_strLabel)); // the caret goes to the end
    }
    char line[48];
    std::snprintf(line, sizeof line, "Total Characters: %d / %d", type17 ? 31 : 32, int(m_strLabel.size()));
    SetDlgItemText(IDC_TOTAL_CHARACTERS, line);
    std::memcpy(m_wLabel, m_strLabel.c_str(), std::min(m_strLabel.size() + 1, sizeof m_wLabel));
    Invalidate(FALSE);
}

// A negative time field reads 0, one above its range the range's end.
void D_SettingClock::ClampTime(int id, int high) {
    if (m_bOpening) return;
    const std::string text = GetDlgItemText(id);
    int value = 0;
    if (std::sscanf(text.c_str(), "%d", &value) != 1) return;
    if (value < 0) {
        SetDlgItemText(id, "0");
    } else if (value > high) {
        SetDlgItemText(id, std::to_string(high));
    }
}

void D_SettingClock::OnChangeHour() {
    ClampTime(IDC_HOURS, 23);
}
void D_SettingClock::OnChangeMinute() {
    ClampTime(IDC_MINUTES, 59);
}
void D_SettingClock::OnChangeSecond() {
    ClampTime(IDC_SECONDS, 59);
}

void D_SettingClock::OnSelchangeAnalogSize() {
    if (m_bOpening) return;
    m_ClockBorder = BYTE((m_ClockBorder & 1) | (std::max(0, m_AnalogSizeCombo.GetCurSel()) & 0x7F) << 1);
}

// The transparency: by steps of 16 (pages of 32), a thumb position rounded down to one; a new step is stored
// and, in module mode, applied at once.
void D_SettingClock::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (bar && bar->GetSafeHwnd() != m_Transparency.GetSafeHwnd()) return;
    const int p = ScrollPosition(code, int(pos) / 16 * 16, m_nTransparencyPos, 16, 32, 0, kTransparencyMax);
    m_nTransparencyPos = p;
    m_Transparency.SetScrollPos(p);
    if (p / 16 == TransparencyStep(m_ExtendParameter)) return;
    m_ExtendParameter = BYTE((m_ExtendParameter & 0x07) | (p / 16) << 4);
    SetDlgItemText(IDC_TRANSPARENCY_TEXT, std::to_string(p));
    if (!m_bGroup) OnUpdate();
}
