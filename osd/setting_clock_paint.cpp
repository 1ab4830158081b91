// The Setting Clock dialog's painting: the colour swatches and the label preview.
#include <algorithm>
#include <cstdio>

#include "moduledb/tables/globals.h"
#include "osd/setting_clock.h"
#include "platform/ansi_code_page.h"
#include "platform/tagwright.h"

namespace {

constexpr COLORREF kGrey = 0x808080;
// A character here is one UTF-16 unit, so 16 of them fill the 32 bytes named in the "Total
// Characters" line.
constexpr int kBmpPreviewChars = 16;

COLORREF Colour(const BYTE* rgb) {
    return RGB(rgb[0], rgb[1], rgb[2]);
}

} // namespace

const MessageMap* D_SettingClock::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnMessage<WM_PAINT, &D_SettingClock::OnPaint>(),
            OnCommand<&D_SettingClock::OnSelchangeLabelSize>(IDC_LABEL_SIZE, CBN_SELCHANGE),
            OnCommand<&D_SettingClock::OnChangeLabel>(IDC_LABEL_TEXT, EN_CHANGE),
            OnCommand<&D_SettingClock::OnChangeHour>(IDC_HOURS, EN_CHANGE),
            OnCommand<&D_SettingClock::OnChangeMinute>(IDC_MINUTES, EN_CHANGE),
            OnCommand<&D_SettingClock::OnChangeSecond>(IDC_SECONDS, EN_CHANGE),
            OnCommand<&D_SettingClock::OnSelchangeAnalogSize>(IDC_ANALOG_SIZE, CBN_SELCHANGE),
            OnMessage<WM_HSCROLL, &D_SettingClock::OnHScroll>(),
            OnCommand<&D_SettingClock::OnUpdate>(IDC_UPDATE),
            OnCommand<&D_SettingClock::OnUpdateTime>(IDC_UPDATE_TIME),
            OnCommand<&D_SettingClock::OnPCGMTTimeUpdate>(IDC_PC_GMT_TIME),
            OnCommand<&D_SettingClock::OnClockFontColor>(IDC_CLOCK_FONT_COLOR),
            OnCommand<&D_SettingClock::OnClockBGColor>(IDC_CLOCK_BG_COLOR),
            OnCommand<&D_SettingClock::OnLabelFontColor>(IDC_LABEL_FONT_COLOR),
            OnCommand<&D_SettingClock::OnLabelBGColor>(IDC_LABEL_BG_COLOR),
            OnCommand<&D_SettingClock::OnBMPLabelFontType>(IDC_BMP_LABEL_FONT),
            OnCommand<&D_SettingClock::OnNTPProperties>(IDC_NTP_PROPERTIES),
        }};
    return &map;
}

// Paints on the dialog's own surface over the area that control id occupies. An id without a
// control is skipped, and a swatch that does not apply is filled grey, in which case rgb is not
// read.
void D_SettingClock::FillSwatch(CDC& dc, int id, const BYTE* rgb, bool shown) {
    CWnd* swatch = GetDlgItem(id);
    if (!swatch) return;
    RECT r;
    swatch->GetWindowRect(&r);
    // GetWindowRect gives screen coordinates while the paint DC works in client coordinates, so
    // the fill would land elsewhere without this conversion.
    ScreenToClient(&r);
    dc.FillSolidRect(r, shown ? Colour(rgb) : kGrey);
}

void D_SettingClock::OnPaint() {
    // Constructing the paint DC validates the update region; without it Windows would keep sending
    // WM_PAINT.
    CPaintDC dc(this);
    const bool labelOn = m_LabelType & kLabelShown;
    const bool labelColours = !m_bScreenLogo && labelOn;
    if (!m_Gates.IsAnalog()) FillSwatch(dc, 1163, m_ClockFontColor, true);
    if (HasClockLook(m_Gates)) FillSwatch(dc, 1161, m_ClockBGColor, true);
    FillSwatch(dc, 1572, m_LabelFontColor, labelColours);
    FillSwatch(dc, 1573, m_LabelBGColor, labelColours);
    // Moves the controls' current values into the members first, because PaintPreview draws from
    // members.
    UpdateData(TRUE);
    if (!m_bGroup && labelColours) PaintPreview(dc);
}

// The label as the module shows it: a bitmap label through the memory bitmap, an ANSI label
// straight into the preview rectangle.
void D_SettingClock::PaintPreview(CDC& dc) {
    const RECT& r = m_PreviewRect;
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (m_BIOS > 0x20060101 && IsDlgButtonChecked(IDC_BMP_LABEL) == BST_CHECKED) {
        BYTE count = 0;
        JRP_GetLabelName(m_wLabel, 63, &count, kLabelEditor);
        // The text needs a closing zero unit: with count 63 it lands in bytes 126 and 127.
        m_wLabel[2 * count] = m_wLabel[2 * count + 1] = 0;
        // A text over 16 characters is cut here and handed back to the editor, so that the preview
        // and the editor show the same label.
        if (count > kBmpPreviewChars) {
            count = kBmpPreviewChars;
            m_wLabel[2 * count] = m_wLabel[2 * count + 1] = 0;
            JRP_SetLabelName(m_wLabel, count, kLabelEditor);
        }
        std::u16string text;
        // Units are stored low byte first: the bytes 0x41 0x00 become U+0041.
        for (int i = 0; i < count; ++i)
            text += char16_t(m_wLabel[2 * i] | m_wLabel[2 * i + 1] << 8);
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap* oldBitmap = mem.SelectObject(&m_PreviewBitmap);
        CFont* oldFont = mem.SelectObject(&m_PreviewFont);
        mem.FillSolidRect(0, 0, kPreviewWidth, kPreviewHeight, Colour(m_LabelBGColor));
        mem.SetTextColor(Colour(m_LabelFontColor));
        mem.SetBkMode(TRANSPARENT);
        const SIZE extent = mem.GetTextExtent(text);
        // Centres the text: a width of 200 and an extent of 120 start it at 40. A text wider than
        // the preview would start at a negative position, so it starts at 0 and loses only its
        // end.
        mem.TextOut(std::max(0, (width - int(extent.cx)) / 2), 3, text);
        char line[48];
        std::snprintf(line, sizeof line, "Total Characters: 32 / %d", 2 * count);
        SetDlgItemText(IDC_TOTAL_CHARACTERS, line);
        dc.BitBlt(r.left, r.top, width, height, &mem, 0, 0, SRCCOPY);
        // The member font and bitmap have to leave the memory DC before it is destroyed, so the
        // previous objects go back in.
        mem.SelectObject(oldFont);
        mem.SelectObject(oldBitmap);
        m_bBmpLabelSent = FALSE;
        m_bChanged = TRUE;
        return;
    }
    dc.FillSolidRect(r, Colour(m_LabelBGColor));
    CFont* oldFont = dc.SelectObject(&m_PreviewFont);
    dc.SetTextColor(Colour(m_LabelFontColor));
    dc.SetBkMode(TRANSPARENT);
    RECT box = r;
    const std::string shown = AnsiToText(m_strLabel);
    // Centring a text that is too wide would clip both ends, so it is drawn from the left and its
    // beginning stays readable.
    const UINT align = dc.GetTextExtent(shown).cx > width ? DT_LEFT : DT_CENTER;
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in the
    // label from turning into an underline.
    dc.DrawText(shown, &box, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc.SelectObject(oldFont);
}
