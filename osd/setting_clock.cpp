// The Setting Clock dialog: its members and the state of its controls at opening.
#include "osd/setting_clock.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "osd/label_font.h"
#include "osd/time_zones.h"
#include "platform/ddx.h"
#include "platform/tagwright.h"

namespace {

// Indexed by the clock source number, so the order has to follow the source values; InitSources
// checks the range before it looks up.
constexpr int kSourceRadios[] = {1716, 1717, 1718, 1719, 1720, 1721};
const char* const kAnalogSizes[] = {"192x192", "224x224", "256x256", "320x320", "384x384"};

void Copy3(BYTE* to, const BYTE* from) {
    std::memcpy(to, from, 3);
}

// The stored ASCII label: up to its terminator, at most 32 characters.
std::string StoredText(const tclock& c) {
    const auto* text = reinterpret_cast<const char*>(c.ClockText);
    // strnlen stops at 32, so a label that fills the field without a terminator is not read past
    // that point.
    return std::string(text, strnlen(text, 32));
}

// UTF-16 units before the terminator.
int Utf16Length(const BYTE* text, int maxUnits) {
    int n = 0;
    // A unit ends the text only when both of its bytes are zero, since ASCII letters have one zero
    // byte in UTF-16. The bytes 41 00 42 00 00 00 give 2.
    while (n < maxUnits && (text[2 * n] | text[2 * n + 1]) != 0)
        ++n;
    return n;
}

} // namespace

// The clock index is forced into 0 to 3 because it indexes B_Clock and the window table. Link and
// module number are taken as given, so the caller must pass valid ones.
D_SettingClock::D_SettingClock(CWnd* parent, int link, int moduleId, int clockIndex, int groupFlag)
    : CDialog(IDD, parent), m_nLink(link), m_nID(moduleId), m_nClock(std::clamp(clockIndex, 0, 3)),
      m_bGroup(groupFlag ? 1 : 0) {}

// Takes down the label editor that OnInitDialog made under the same kLabelEditor number.
D_SettingClock::~D_SettingClock() {
    JRP_DelLabelDialog(kLabelEditor);
}

// Works in both directions: UpdateData(TRUE) reads the edits into the strings and
// UpdateData(FALSE) writes the strings out. Code that changes a string has to call the latter
// before the user sees it.
void D_SettingClock::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LABEL_SIZE, m_LabelSizeCombo);
    DDX_Control(pDX, IDC_ANALOG_SIZE, m_AnalogSizeCombo);
    DDX_Control(pDX, IDC_TIME_ZONE, m_TimeZoneCombo);
    DDX_Control(pDX, IDC_TRANSPARENCY, m_Transparency);
    DDX_Control(pDX, IDC_LABEL_TEXT, m_LabelEdit);
    DDX_Control(pDX, IDC_HOURS, m_HourEdit);
    DDX_Control(pDX, IDC_MINUTES, m_MinuteEdit);
    DDX_Control(pDX, IDC_SECONDS, m_SecondEdit);
    DDX_TextAnsi(pDX, IDC_LABEL_TEXT, m_strLabel);
    DDV_MaxChars(pDX, m_strLabel, 32);
    DDX_Text(pDX, IDC_HOURS, m_strHour);
    DDV_MaxChars(pDX, m_strHour, 2);
    DDX_Text(pDX, IDC_MINUTES, m_strMinute);
    DDV_MaxChars(pDX, m_strMinute, 2);
    DDX_Text(pDX, IDC_SECONDS, m_strSecond);
    DDV_MaxChars(pDX, m_strSecond, 2);
}

void D_SettingClock::EnableIds(std::initializer_list<int> ids, BOOL enable) {
    for (const int id : ids)
        EnableDlgItem(id, enable);
}

// What a screen logo leaves no use for: time, count, label and analog size.
void D_SettingClock::GreyForScreenLogo() {
    // The controls are only disabled. Their ticks and texts stay, and the sending code still reads
    // them.
    EnableIds({1716,
               1717,
               1718,
               1719,
               1720,
               IDC_UP,
               IDC_DOWN,
               IDC_LABEL_TEXT,
               IDC_LABEL,
               IDC_BMP_LABEL_FONT,
               IDC_BMP_LABEL,
               IDC_ANALOG_SIZE,
               IDC_UPDATE_TIME,
               IDC_HOURS,
               IDC_MINUTES,
               IDC_SECONDS,
               IDC_PC_GMT_TIME,
               IDC_LABEL_SIZE,
               IDC_TIME_ZONE,
               IDC_DAYLIGHT},
              FALSE);
}

BOOL D_SettingClock::OnInitDialog() {
    m_bOpening = TRUE; // the edits' change notifications while they are filled
    CDialog::OnInitDialog();
    // References into the shared module table, not copies: InitSources may change this record
    // while the dialog opens.
    tmodule& m = G_Module[m_nLink][m_nID];
    tclock& c = m.B_Clock[m_nClock];
    m_BIOS = ModuleBIOSDate(m_nLink, m_nID);
    m_OSD = ModuleOSDDate(m_nLink, m_nID);
    m_Gates = ClockModuleOf(m_nLink, m_nID);
    const ClockModule& g = m_Gates;
    const bool family15 = g.Family() == 15;
    const bool analog = g.IsAnalog();

    m_LabelEdit.SetLimitText(32);
    for (CEdit* e : {&m_HourEdit, &m_MinuteEdit, &m_SecondEdit})
        e->SetLimitText(2);

    // 1. Caption; the PC's UTC time.
    SetWindowText(m_bGroup ? "Clock Properties - Group" : "Clock Properties - Module");
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The strings have no leading zero, so seven o'clock is "7". They reach the edits at the
    // UpdateData(FALSE) near the end.
    m_strHour = std::to_string(utc.tm_hour);
    m_strMinute = std::to_string(utc.tm_min);
    m_strSecond = std::to_string(utc.tm_sec);

    // 2. Working and last-applied copies.
    Copy3(m_ClockFontColor, c.ClockFontColor);
    Copy3(m_ClockBGColor, c.ClockBackColor);
    Copy3(m_LabelFontColor, c.ClockLabelFore);
    Copy3(m_LabelBGColor, c.ClockLabelBack);
    m_CountType = c.ClockCount;
    m_LabelType = c.ClockLabelFlags;
    m_ClockBorder = c.ClockBorder;
    m_LabelSize = c.ClockLabelSize;
    m_ExtendParameter = c.ClockExtend;
    Copy3(m_OldClockFontColor, m_ClockFontColor);
    Copy3(m_OldClockBGColor, m_ClockBGColor);
    Copy3(m_OldLabelFontColor, m_LabelFontColor);
    Copy3(m_OldLabelBGColor, m_LabelBGColor);
    m_OldLabelType = m_LabelType;
    m_OldCountType = m_CountType;
    m_OldClockBorder = m_ClockBorder;
    m_OldLabelSize = m_LabelSize;
    std::memcpy(m_NTPServer, m.B_NTP.server, 4);
    std::memcpy(m_NTPGateway, m.B_NTP.gateway, 4);
    m_NTPInterval = m.B_NTP.interval;
    m_nSource = ClockSource(c.ClockFlags);
    m_bStayInFullScreen = (c.ClockFlags & kClockStaysInFullScreen) ? TRUE : FALSE;

    // 3. Border and analog size.
    CheckDlgButton(IDC_BORDER, HasBorder(m_ClockBorder) ? BST_CHECKED : BST_UNCHECKED);
    for (const char* s : kAnalogSizes)
        m_AnalogSizeCombo.AddString(s);
    if (HasAnalogSizeChoice(g)) {
        m_AnalogSizeCombo.SetCurSel(AnalogSizeIndex(m_ClockBorder));
    } else {
        m_AnalogSizeCombo.EnableWindow(FALSE);
    }

    // 4. Background colour, frame, time format and transparency.
    if (!HasClockLook(g)) {
        EnableIds({IDC_CLOCK_BG_COLOR, IDC_DISPLAY_FRAME, IDC_24_HOURS, IDC_12_HOURS, IDC_TRANSPARENCY,
                   IDC_TRANSPARENCY_TEXT},
                  FALSE);
    } else {
        CheckDlgButton(IDC_DISPLAY_FRAME, (m_ExtendParameter & kExtendFrame) ? BST_CHECKED : BST_UNCHECKED);
        CheckRadioButton(IDC_24_HOURS, IDC_12_HOURS,
                         (m_ExtendParameter & kExtend24Hours) ? IDC_24_HOURS : IDC_12_HOURS);
        // The extend byte holds a step and the scroll bar a value of 16 per step, so step 3 is
        // shown as 48.
        const int value = TransparencyStep(m_ExtendParameter) * 16;
        m_Transparency.SetScrollRange(0, kTransparencyMax);
        m_Transparency.SetScrollPos(value);
        m_nTransparencyPos = value;
        SetDlgItemText(IDC_TRANSPARENCY_TEXT, std::to_string(value));
    }

    // 5. Label size and count direction.
    for (const char* s : {"1", "2", "3", "4", "5"})
        m_LabelSizeCombo.AddString(s);
    // The stored size is the list index, one less than the text: 0 selects "1".
    m_LabelSizeCombo.SetCurSel(m_LabelSize);
    CheckRadioButton(IDC_UP, IDC_DOWN, CountsUp(m_CountType) ? IDC_UP : IDC_DOWN);

    // 6. The stored label.
    if (!m_bGroup) {
        m_strLabel = StoredText(c);
        std::memcpy(m_wLabel, c.ClockText, 34);
    }

    // 7. Label on or off.
    const bool labelOn = m_LabelType & kLabelShown;
    CheckDlgButton(IDC_LABEL, labelOn ? BST_CHECKED : BST_UNCHECKED);
    EnableIds({IDC_LABEL_FONT_COLOR, IDC_LABEL_BG_COLOR, IDC_LABEL_TEXT, IDC_LABEL_SIZE}, labelOn);
    if (!labelOn) EnableDlgItem(IDC_BMP_LABEL, FALSE);

    // 8. Full screen; logo flag.
    CheckDlgButton(IDC_HIDE_CLOCK, m_bStayInFullScreen ? BST_UNCHECKED : BST_CHECKED);
    // InitSources may set this to TRUE, and step 14 reads it, so the reset has to come before
    // both.
    m_bScreenLogo = FALSE;

    // 9. Font and the label editor over the label edit.
    m_LabelFont = LOGFONT{};
    std::strcpy(m_LabelFont.lfFaceName, "Arial");
    JRP_NewLabelDialog(GetSafeHwnd(), 0, kLabelEditor);
    if (CWnd* edit = GetDlgItem(IDC_LABEL_TEXT)) {
        // GetWindowRect gives screen coordinates, while the editor is placed in the dialog's
        // client coordinates. It covers the edit exactly; InitSources decides which of the two is
        // seen.
        RECT r;
        edit->GetWindowRect(&r);
        ScreenToClient(&r);
        JRP_MoveLabelDialog(r.left, r.top, r.right - r.left, r.bottom - r.top, kLabelEditor);
    }
    if (m_bGroup) ShowDlgItem(IDC_LABEL_TEXT, SW_HIDE);

    // 10.
    std::copy(c.ClockRate, c.ClockRate + 4, m_OldClockRate);

    // Zone list.
    for (const ClockTimeZone& z : ClockTimeZones())
        m_TimeZoneCombo.AddString(z.name);

    // 11, 12.
    if (IsSourceCapable(g)) {
        InitSources(m);
    } else {
        EnableIds({IDC_TIME_ZONE, IDC_DAYLIGHT, 1716, 1717, 1718, 1719, 1720, IDC_SCREEN_LOGO}, FALSE);
    }
    // Read after InitSources, which may have written the default zone into the record.
    m_TimeZone = m.B_ClockSetting;

    // 13.
    if (family15 && m_BIOS >= 0x20090804 && (m_nSource == kSourceFreeRun || m_nSource == kSourceNTP))
        EnableDlgItem(IDC_DISPLAY_FRAME, FALSE);

    // 14. Analog or digital.
    if (analog) {
        if (m_bScreenLogo) EnableIds({IDC_LABEL_FONT_COLOR, IDC_LABEL_BG_COLOR}, FALSE);
        EnableDlgItem(IDC_CLOCK_FONT_COLOR, FALSE);
        // Only the tick goes. m_ClockBorder keeps its value, because the analog size is read from
        // the same byte.
        CheckDlgButton(IDC_BORDER, BST_UNCHECKED);
        EnableIds({IDC_BORDER, IDC_DISPLAY_FRAME}, FALSE);
    } else {
        m_AnalogSizeCombo.EnableWindow(FALSE);
    }

    // 15. Group mode.
    if (m_bGroup) {
        EnableIds({IDC_UPDATE, IDC_LABEL_TEXT}, FALSE);
        // With a source other than free run the time is not set by hand, so the zone and time
        // controls are greyed for the group as well.
        if (m_nSource != kSourceFreeRun)
            EnableIds({IDC_TIME_ZONE, IDC_DAYLIGHT, IDC_UPDATE_TIME, IDC_HOURS, IDC_MINUTES, IDC_SECONDS,
                       IDC_PC_GMT_TIME},
                      FALSE);
        SetDlgItemText(IDC_TOTAL_CHARACTERS,
                       g.type == 17 ? "Total Characters: 31 / " : "Total Characters: 32 / ");
    }

    // 16, 18. Label size "5"; the preview font's height.
    const bool zLike = g.IsZ() || g.IsHalvard();
    // Index 4 is the last entry, so deleting it leaves the other indexes equal to their stored
    // sizes.
    if (LabelSize5Removed(g)) m_LabelSizeCombo.DeleteString(4);
    // The height comes after InitSources, which can replace the font, and before
    // CreateFontIndirect, which builds the preview font from it.
    m_LabelFont.lfHeight = ClockPreviewFontHeight(g, m_LabelSize);

    // 17. Preview.
    if (CWnd* preview = GetDlgItem(IDC_PREVIEW)) {
        preview->GetWindowRect(&m_PreviewRect);
        ScreenToClient(&m_PreviewRect);
    }
    m_PreviewFont.CreateFontIndirect(&m_LabelFont);
    m_PreviewBitmap.CreateBitmap(kPreviewWidth, kPreviewHeight);
    {
        // A new bitmap has no defined content, so it is filled with black once. The old bitmap is
        // selected back because a bitmap can be in only one DC at a time, and the preview needs it
        // later.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&m_PreviewBitmap);
        dc.FillSolidRect(0, 0, kPreviewWidth, kPreviewHeight, RGB(0, 0, 0));
        dc.SelectObject(old);
    }

    // 18. 'z' and Halvard modules: Free run and NTP only, no bitmap label.
    if (zLike) EnableIds({IDC_BMP_LABEL, 1717, 1718, 1719, 1720}, FALSE);

    UpdateData(FALSE);
    m_OldLabelFont = m_LabelFont;
    m_IniLabelFont = ReadLabelFontWithHeight(G_InitialDataIni);
    // Cleared only after UpdateData has filled the edits, so that the notifications from that
    // filling still count as opening.
    m_bOpening = FALSE;

    // 19.
    m_bBmpLabelSent = TRUE;
    m_bLabelCheck = TRUE;
    m_bTimeSent = FALSE;
    return TRUE;
}

// Step 11 of the opening: source, label kind, time zone and logo of a source-capable module.
void D_SettingClock::InitSources(tmodule& m) {
    const ClockModule& g = m_Gates;
    const tclock& c = m.B_Clock[m_nClock];
    // The range test protects the lookup in kSourceRadios; with a source outside it no radio
    // button is ticked.
    if (m_nSource >= 0 && m_nSource <= kSourceNTP) CheckRadioButton(1716, 1721, kSourceRadios[m_nSource]);
    // "NTP  Properties" and "BMP Label Font Type" start disabled (template).
    if (!NTPSelectable(g)) EnableDlgItem(IDC_NTP, FALSE);
    EnableDlgItem(IDC_NTP_PROPERTIES, NTPSelectable(g) && m_nSource == kSourceNTP);

    const bool bmp = IsBmpLabelType(m_LabelType);
    const bool labelOn = m_LabelType & kLabelShown;
    CheckDlgButton(IDC_BMP_LABEL, bmp ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(IDC_BMP_LABEL_FONT, bmp);
    if (bmp) {
        // The stored font brings its own height, so the present one is saved and put back.
        // OnInitDialog sets the final height afterwards.
        const LONG height = m_LabelFont.lfHeight;
        m_LabelFont = ReadLabelFont(G_InitialDataIni);
        m_LabelFont.lfHeight = height;
        if (!m_bGroup) {
            ShowDlgItem(IDC_LABEL_TEXT, SW_HIDE);
            // The editor takes the place of the hidden edit only when there is a label to show:
            // label on and no screen logo stored.
            if (labelOn && !(c.ClockFlags & kClockLogo)) {
                JRP_ShowLabelDialog(1, kLabelEditor);
                JRP_SetLabelName(m_wLabel, std::min(Utf16Length(m_wLabel, 64), 32), kLabelEditor);
            }
        }
    } else if (!m_bGroup) {
        if (labelOn) ShowDlgItem(IDC_LABEL_TEXT, SW_SHOW);
        JRP_ShowLabelDialog(0, kLabelEditor);
    }

    // Time zone: a record without a zone code opens on the default.
    const bool zoneBits = m_CountType > 1;
    // A count type of 0 or 1 has no zone bits. The default is then written into the module's
    // record itself, and the list selection below and m_TimeZone in OnInitDialog are both read
    // from there.
    if (!zoneBits) m.B_ClockSetting = TimeZoneWithDefault(m.B_ClockSetting);
    m_TimeZoneCombo.SetCurSel(TimeZoneIndex(m.B_ClockSetting));
    CheckDlgButton(IDC_DAYLIGHT,
                   zoneBits && (m.B_ClockSetting & kTimeZoneDaylight) ? BST_CHECKED : BST_UNCHECKED);

    // Everything is enabled first and then taken away by source and logo. The order matters: the
    // greying for a screen logo comes last, so that nothing here switches those controls on again.
    EnableIds({1716, 1717, 1718, 1719, 1720, IDC_UPDATE_TIME}, TRUE);
    if (NTPSelectable(g)) EnableDlgItem(IDC_NTP, TRUE);
    if (m_nSource != kSourceFreeRun) EnableIds({IDC_HOURS, IDC_MINUTES, IDC_SECONDS, IDC_PC_GMT_TIME}, FALSE);
    EnableIds({IDC_UP, IDC_DOWN}, m_nSource == kSourceFreeRun);

    if (!HasOnScreenLogo(g)) {
        EnableDlgItem(IDC_SCREEN_LOGO, FALSE);
    } else if (c.ClockFlags & kClockLogo) {
        m_bScreenLogo = TRUE;
        CheckDlgButton(IDC_SCREEN_LOGO, BST_CHECKED);
        GreyForScreenLogo();
    }
}
