// The Setting Clock dialog's check boxes and radios, colour buttons, the program's label font, the
// NTP settings and Cancel.
#include <algorithm>
#include <cstring>
#include <memory>

#include "controlwnd/clock_wnd.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/ansi_text.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "osd/label_colour.h"
#include "osd/label_font.h"
#include "osd/label_font_walk.h"
#include "osd/setting_clock.h"
#include "platform/ansi_code_page.h"
#include "platform/tagwright.h"
#include "platform/user_dialogs.h"
#include "startup/progress_window.h"

namespace {

// Reacts to the dialog's clicks by changing working members such as m_LabelType, m_CountType and
// m_nSource, and by showing or greying other controls to match. OnCmdMsg sees each command first,
// runs the handler for a check box or source radio, then passes the command on to CDialog. Those
// edits stay in the dialog, but a new label font is written to the ini file and put on the windows
// at once. OnCancel therefore has real work to undo: NTP settings, time, clock rate, font and
// bitmap label, followed by re-placing the clock windows.
constexpr int kSourceRadios[] = {1716, 1717, 1718, 1719, 1720, 1721};
constexpr int kTextField = 34;

// Clock windows that take the program's label font when it changes.
bool ClockTakesProgramFont(const ClockModule& g) {
    // Besides the font changes made here, OnCancel uses this test in module mode to choose which
    // clock windows it re-places.
    return g.Family() == 15 || g.Family() == 16 || g.IsNewerZ() || g.IsHalvard();
}

} // namespace

BOOL D_SettingClock::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // CN_COMMAND and BN_CLICKED are both 0, so button clicks arrive here. Commands raised while
    // m_bOpening is set come from the dialog filling its own controls and must not count as edits.
    if (code == CN_COMMAND && extra == nullptr && !m_bOpening) {
        bool handled = true;
        switch (id) {
        case IDC_UP:
            m_CountType |= 1;
            break;
        case IDC_DOWN:
            // Only bit 0 holds the direction, so the other bits of m_CountType survive both Up and
            // Down.
            m_CountType = BYTE(m_CountType & ~1);
            break;
        case IDC_LABEL:
            OnLabelCheck();
            break;
        case IDC_BORDER:
            m_ClockBorder =
                BYTE((m_ClockBorder & ~1) | (IsDlgButtonChecked(IDC_BORDER) == BST_CHECKED ? 1 : 0));
            break;
        case IDC_HIDE_CLOCK:
            // The box says "hide" while the member says "stay", hence the inverted test.
            m_bStayInFullScreen = IsDlgButtonChecked(IDC_HIDE_CLOCK) != BST_CHECKED;
            break;
        case IDC_BMP_LABEL:
            OnBmpLabelCheck();
            break;
        case IDC_SCREEN_LOGO:
            OnScreenLogoCheck();
            break;
        default:
            handled = false;
            // The position in kSourceRadios is the source number: id 1718 is found at s = 2 and
            // becomes OnSourceRadio(2).
            for (int s = 0; s <= kSourceNTP; ++s)
                if (int(id) == kSourceRadios[s]) {
                    OnSourceRadio(s);
                    handled = true;
                }
            break;
        }
        if (handled) m_bChanged = TRUE;
        // Any source but Free run counts up.
        if (m_nSource >= 1 && m_nSource <= kSourceNTP) {
            // This runs after the switch, so a click on Down that has just cleared bit 0 is
            // reversed here while a source other than Free run is selected.
            CheckRadioButton(IDC_UP, IDC_DOWN, IDC_UP);
            m_CountType |= 1;
        }
    }
    // The base class must still get the command, because the colour, font and Cancel handlers are
    // not called from the switch above.
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_SettingClock::OnLabelCheck() {
    const bool on = IsDlgButtonChecked(IDC_LABEL) == BST_CHECKED;
    // Only the shown bit changes, so the BMP bit is kept while the label is switched off and on
    // again.
    m_LabelType = BYTE((m_LabelType & ~kLabelShown) | (on ? kLabelShown : 0));
    const bool bmp = IsDlgButtonChecked(IDC_BMP_LABEL) == BST_CHECKED;
    if (on) {
        // Group mode has no single text to edit, so neither the edit box nor the label editor is
        // opened for it.
        if (!m_bGroup) {
            if (bmp) {
                JRP_ShowLabelDialog(1, kLabelEditor);
            } else {
                ShowDlgItem(IDC_LABEL_TEXT, SW_SHOW);
            }
        }
        EnableIds({IDC_LABEL_FONT_COLOR, IDC_LABEL_BG_COLOR, IDC_LABEL_SIZE}, TRUE);
        if (!m_bGroup) EnableDlgItem(IDC_LABEL_TEXT, TRUE);
        if (m_Gates.type != 17) EnableIds({IDC_BMP_LABEL, IDC_BMP_LABEL_FONT}, TRUE);
    } else {
        ShowDlgItem(IDC_LABEL_TEXT, SW_HIDE);
        JRP_ShowLabelDialog(0, kLabelEditor);
        EnableIds({IDC_LABEL_FONT_COLOR, IDC_LABEL_BG_COLOR, IDC_LABEL_TEXT, IDC_LABEL_SIZE, IDC_BMP_LABEL,
                   IDC_BMP_LABEL_FONT},
                  FALSE);
    }
    Invalidate(FALSE);
}

// Moves the label text between its two editors, the narrow edit box and the UTF-16 label editor,
// and switches the working font with it. The text is carried over only in module mode.
void D_SettingClock::OnBmpLabelCheck() {
    const bool labelOn = IsDlgButtonChecked(IDC_LABEL) == BST_CHECKED;
    const bool family15 = m_Gates.Family() == 15;
    if (IsDlgButtonChecked(IDC_BMP_LABEL) == BST_CHECKED) {
        ShowDlgItem(IDC_LABEL_TEXT, SW_HIDE);
        if (!m_bGroup && labelOn) JRP_ShowLabelDialog(1, kLabelEditor);
        if (!m_bGroup && family15) {
            BYTE ansi[kTextField] = {};
            // At most 33 of the 34 bytes are copied, so the zeroed buffer keeps its terminator.
            std::memcpy(ansi, m_strLabel.c_str(), std::min<std::size_t>(m_strLabel.size(), kTextField - 1));
            std::memset(m_wLabel, 0, sizeof m_wLabel);
            AnsiToUtf16Field(ansi, kTextField, m_wLabel, kTextField);
            int units = 0;
            // Counts 16-bit units up to the first zero word, at most 32. The bytes 41 00 42 00 00
            // 00 give units = 2.
            while (units < 32 && (m_wLabel[2 * units] | m_wLabel[2 * units + 1]) != 0)
                ++units;
            JRP_SetLabelName(m_wLabel, units, kLabelEditor);
        }
        m_LabelType |= kBmpLabel;
        EnableDlgItem(IDC_BMP_LABEL_FONT, TRUE);
        // The height follows the chosen label size, so it is saved around the font read from the
        // ini file, which would otherwise replace it.
        const LONG height = m_LabelFont.lfHeight;
        m_LabelFont = ReadLabelFont(G_InitialDataIni);
        m_LabelFont.lfHeight = height;
    } else {
        BYTE count = 0;
        std::memset(m_wLabel, 0, sizeof m_wLabel);
        // The text is fetched while the label editor is still up; it is closed only after the
        // conversion below.
        JRP_GetLabelName(m_wLabel, 63, &count, kLabelEditor);
        if (!m_bGroup) {
            if (labelOn) ShowDlgItem(IDC_LABEL_TEXT, SW_SHOW);
            BYTE ansi[kTextField] = {};
            bool ok = true;
            // Family 15 converts through the code page. The others keep just the low byte of each
            // unit, so one unit with a high byte, such as 0x0141, makes the conversion fail and
            // leaves m_strLabel as it was.
            if (family15) {
                ok = Utf16FieldToAnsi(m_wLabel, kTextField, ansi, kTextField);
            } else {
                for (int i = 0; i < count && i < kTextField - 1; ++i) {
                    if (m_wLabel[2 * i + 1] != 0) ok = false;
                    ansi[i] = m_wLabel[2 * i];
                }
            }
            if (ok) {
                m_strLabel.assign(reinterpret_cast<const char*>(ansi),
                                  strnlen(reinterpret_cast<const char*>(ansi), 32));
                // While the flag is set OnChangeLabel returns at once; otherwise it would mark the
                // text as edited and copy the narrow bytes over m_wLabel.
                m_bOpening = TRUE; // the edit's change notification
                SetDlgItemText(IDC_LABEL_TEXT, AnsiToText(m_strLabel));
                m_bOpening = FALSE;
            }
        }
        JRP_ShowLabelDialog(0, kLabelEditor);
        m_LabelType &= kLabelShown;
        EnableDlgItem(IDC_BMP_LABEL_FONT, FALSE);
        const LONG height = m_LabelFont.lfHeight;
        m_LabelFont = LOGFONT{};
        std::strcpy(m_LabelFont.lfFaceName, "Arial");
        m_LabelFont.lfWeight = 200;
        m_LabelFont.lfItalic = 0;
        m_LabelFont.lfHeight = height;
    }
    RebuildPreviewFont();
    // Clearing the flag makes OkModule send the bitmap label again.
    m_bBmpLabelSent = FALSE;
    Invalidate(FALSE);
}

// Later calls override earlier ones here, so the NTP and group-mode restrictions must stay after
// the general enabling.
void D_SettingClock::OnSourceRadio(int source) {
    const ClockModule& g = m_Gates;
    m_nSource = source;
    CheckRadioButton(1716, 1721, kSourceRadios[source]);
    const bool freeRun = source == kSourceFreeRun;
    EnableDlgItem(IDC_UPDATE_TIME, TRUE);
    EnableDlgItem(IDC_NTP_PROPERTIES, source == kSourceNTP);
    if (!NTPSelectable(g)) EnableDlgItem(IDC_NTP, FALSE);
    EnableDlgItem(IDC_DISPLAY_FRAME, !freeRun && source != kSourceNTP && HasClockLook(g));
    // Time, zone and count direction can be entered by hand only in Free run.
    EnableIds(
        {IDC_HOURS, IDC_MINUTES, IDC_SECONDS, IDC_PC_GMT_TIME, IDC_TIME_ZONE, IDC_DAYLIGHT, IDC_UP, IDC_DOWN},
        freeRun);
    if (m_bGroup) {
        EnableIds({IDC_UPDATE, IDC_LABEL_TEXT}, FALSE);
        if (!freeRun)
            EnableIds({IDC_TIME_ZONE, IDC_DAYLIGHT, IDC_UPDATE_TIME, IDC_HOURS, IDC_MINUTES, IDC_SECONDS,
                       IDC_PC_GMT_TIME},
                      FALSE);
    }
}

void D_SettingClock::OnScreenLogoCheck() {
    m_bScreenLogo = IsDlgButtonChecked(IDC_SCREEN_LOGO) == BST_CHECKED;
    const bool labelOn = IsDlgButtonChecked(IDC_LABEL) == BST_CHECKED;
    const bool bmp = IsDlgButtonChecked(IDC_BMP_LABEL) == BST_CHECKED;
    // With the logo on, the label controls are greyed and both text editors hidden. With it off,
    // controls return according to the source, the label box and the module.
    if (m_bScreenLogo) {
        GreyForScreenLogo();
        EnableIds({IDC_LABEL_FONT_COLOR, IDC_LABEL_BG_COLOR}, FALSE);
        ShowDlgItem(IDC_LABEL_TEXT, SW_HIDE);
        JRP_ShowLabelDialog(0, kLabelEditor);
    } else {
        // The time fields come back only for Free run, matching OnSourceRadio.
        EnableIds({IDC_UPDATE_TIME, IDC_HOURS, IDC_MINUTES, IDC_SECONDS, IDC_PC_GMT_TIME},
                  m_nSource == kSourceFreeRun);
        EnableDlgItem(IDC_CLOCK_FONT_COLOR, FALSE);
        CheckDlgButton(IDC_BORDER, BST_UNCHECKED);
        EnableIds({IDC_BORDER, IDC_UP, IDC_DOWN}, FALSE);
        if (labelOn)
            EnableIds({IDC_LABEL_FONT_COLOR, IDC_LABEL_BG_COLOR, IDC_LABEL_SIZE, IDC_BMP_LABEL_FONT,
                       IDC_LABEL_TEXT, IDC_BMP_LABEL},
                      TRUE);
        EnableIds({IDC_TIME_ZONE, IDC_DAYLIGHT, 1716, 1717, 1718, 1719, 1720, IDC_LABEL, IDC_ANALOG_SIZE,
                   IDC_LABEL_TEXT},
                  TRUE);
        // NTP is left out of the list above because it depends on the module.
        EnableDlgItem(IDC_NTP, NTPSelectable(m_Gates));
        if (!m_bGroup && labelOn) {
            if (bmp)
                JRP_ShowLabelDialog(1, kLabelEditor);
            else
                ShowDlgItem(IDC_LABEL_TEXT, SW_SHOW);
        }
    }
    Invalidate(FALSE);
}

// The chosen colour is written straight into rgb, one of the working colour arrays. A label colour
// also clears m_bBmpLabelSent, since the bitmap label has to be sent again; a clock colour does
// not.
void D_SettingClock::SetColour(BYTE* rgb, bool labelColour) {
    if (!ChooseLabelColour(this, rgb)) return;
    Invalidate(FALSE);
    m_bChanged = TRUE;
    if (labelColour) m_bBmpLabelSent = FALSE;
}

void D_SettingClock::OnClockFontColor() {
    SetColour(m_ClockFontColor, false);
}
void D_SettingClock::OnClockBGColor() {
    SetColour(m_ClockBGColor, false);
}
void D_SettingClock::OnLabelFontColor() {
    SetColour(m_LabelFontColor, true);
}
void D_SettingClock::OnLabelBGColor() {
    SetColour(m_LabelBGColor, true);
}

// The program's label font on every image window (type 19 aside) and on the clock windows that take it.
void D_SettingClock::ApplyLabelFontEverywhere(const LOGFONT& lf) {
    ::ApplyLabelFontEverywhere(
        lf, [](int link, int id) { return ClockTakesProgramFont(ClockModuleOf(link, id)); });
}

void D_SettingClock::ReloadWorkingFont() {
    const LONG height = m_LabelFont.lfHeight;
    m_LabelFont = ReadLabelFont(G_InitialDataIni);
    m_LabelFont.lfHeight = height;
    RebuildPreviewFont();
}

void D_SettingClock::OnBMPLabelFontType() {
    LOGFONT lf = ReadLabelFontWithHeight(G_InitialDataIni);
    CFontDialog dialog(&lf, CF_SCREENFONTS | CF_NOSCRIPTSEL | CF_INITTOLOGFONTSTRUCT, this);
    if (dialog.DoModal() == IDOK) {
        // From here the choice takes effect without waiting for the dialog's OK: first the ini
        // file, then the windows. m_bFontChanged records this so that OnCancel can put the old
        // font back.
        dialog.GetCurrentFont(&lf);
        WriteLabelFont(G_InitialDataIni, lf);
        ApplyLabelFontEverywhere(lf);
        m_bFontChanged = TRUE;
    }
    // Runs after a cancelled font dialog too, so the preview always matches the ini file.
    ReloadWorkingFont();
    m_bBmpLabelSent = FALSE;
    Invalidate(FALSE);
}

void D_SettingClock::OnNTPProperties() {
    RunNTPProperties(*this);
}

void D_SettingClock::OnCancel() {
    const ClockModule& own = m_Gates;
    // Modules whose NTP settings and time are put back: the dialog's own dates decide in group mode.
    const auto restores = [&](const ClockModule& g) {
        // The family comes from the member g, the dates from the dialog's own module. Family 15
        // passes at exactly 0x20070613, while the Z test needs dates above its limit.
        return (g.Family() == 15 && own.bios >= 0x20070613) ||
               (g.IsZ() && own.mainBoard > 0x20070514 && own.bios > 0x20070514) || g.IsHalvard();
    };
    // Module mode is treated as a group of one, so the loops below serve both modes.
    const std::vector<Member> targets =
        m_bGroup ? CurrentGroupMembers() : std::vector<Member>{{m_nID, m_nClock}};
    // 1-3.
    {
        auto progress = std::make_unique<D_Progress>(this, 3);
        progress->Create(this);
        progress->ShowWindow(SW_SHOW);
        for (const Member& t : targets) {
            if (!restores(ClockModuleOf(m_nLink, t.id))) continue;
            if (m_nSource == kSourceNTP) UploadModuleSys(m_nLink, t.id, t.sid, kModuleSysUploadBurn);
            if (m_bTimeSent) {
                G_Module[m_nLink][t.id].B_ClockSetting = m_TimeZone;
                G_Module[m_nLink][t.id].B_Clock[t.sid].ClockCount = m_CountType;
            }
        }
        progress->DestroyWindow();
    }
    // 4.
    tmodule& m = G_Module[m_nLink][m_nID];
    tclock& c = m.B_Clock[m_nClock];
    // Touches only the clock the dialog was opened for, even in group mode.
    if (TakesLabelFont(own)) std::copy(m_OldClockRate, m_OldClockRate + 4, c.ClockRate);
    // 5.
    if (m_bFontChanged) {
        // Reverses OnBMPLabelFontType in the same order, ini file first and then the windows.
        WriteLabelFont(G_InitialDataIni, m_IniLabelFont);
        ApplyLabelFontEverywhere(m_IniLabelFont);
        m_LabelFont = m_OldLabelFont;
    }
    // 6.
    if (ResendsBmpLabel(own) && IsBmpLabelType(c.ClockLabelFlags)) {
        // SendClockBMPLabel is given only the link and the id, so the stored text is loaded into
        // m_wLabel before the call.
        std::memset(m_wLabel, 0, sizeof m_wLabel);
        std::memcpy(m_wLabel, c.ClockText, kTextField);
        SendClockBMPLabel(m_nLink, m_nID);
    }
    // 7.
    BYTE time[3] = {};
    TimeFromEdits(time);
    const SIZE canvas = CanvasSizeOf(m_nLink, m_nID, m_nClock);
    for (const Member& t : targets) {
        const ClockModule g = ClockModuleOf(m_nLink, t.id);
        // A group uses the same test as the restore loop; a single module is re-placed under the
        // wider font or Z test.
        const bool qualifies = m_bGroup ? restores(g) : (ClockTakesProgramFont(g) || g.IsZ());
        if (!qualifies) continue;
        if (W_ClockWnd* wnd = G_pClockWnd[m_nLink][t.id][0])
            wnd->Reposition(canvas.cx, canvas.cy, 1, 0, time);
    }
    // 8.
    EndWithResult(IDCANCEL);
}
