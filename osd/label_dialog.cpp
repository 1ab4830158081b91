// The Label dialog: its fonts, controls, painting and the editing of text, size and colours.
#include "osd/label_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/analog_meter_wnd.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "osd/label_colour.h"
#include "osd/label_font.h"
#include "platform/ddx.h"
#include "platform/user_dialogs.h"

namespace {

// Sizes are stored from 0, so the last of these is 3.
constexpr int kNewerSizes = 4;

COLORREF Colour(const BYTE* rgb) {
    return RGB(rgb[0], rgb[1], rgb[2]);
}

// A face name too long for the field is cut, and the ending zero is kept.
void SetFace(LOGFONT* lf, const char* face) {
    std::snprintf(lf->lfFaceName, sizeof lf->lfFaceName, "%s", face);
}

// The start of a UTF-8 text holding at most `count` characters.
std::size_t BytesOfChars(const std::string& text, int count) {
    std::size_t at = 0;
    for (int n = 0; at < text.size() && n < count; ++n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

// Counts the bytes that start a character, the same unit BytesOfChars cuts by.
int CharCount(const std::string& text) {
    return int(std::count_if(text.begin(), text.end(),
                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

// The dialog edits the caller's label in place through `label`, which must stay valid while it is
// open. `wnd` may be null: the dialog then has no parent, and sizes follow the older height table.
D_Label::D_Label(W_AnalogMeterWnd* wnd, BYTE* label, int group)
    : CDialog(IDD, wnd ? &wnd->m_Wnd : nullptr), m_pWnd(wnd), m_pLabel(label), m_bGroup(group ? 1 : 0) {}

const MessageMap* D_Label::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &D_Label::OnPaint>(),
                                    OnMessage<WM_DESTROY, &D_Label::OnDestroy>(),
                                    OnCommand<&D_Label::OnSelchangeSize>(IDC_SIZE, CBN_SELCHANGE),
                                    OnCommand<&D_Label::OnFontColor>(IDC_FONT_COLOR),
                                    OnCommand<&D_Label::OnBackColor>(IDC_BACK_COLOR),
                                    OnCommand<&D_Label::OnUpdate>(IDC_UPDATE),
                                    OnCommand<&D_Label::OnChangeText>(IDC_TEXT, EN_CHANGE),
                                }};
    return &map;
}

void D_Label::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SIZE, m_SizeCombo);
}

int D_Label::OpeningPreviewHeight(int size) {
    return WindowTextHeight(size);
}

// The newer OSD firmware has four heights: a stored fifth size takes the last of them.
int D_Label::LabelHeightBySize(int size) const {
    // A stored size of 4 gives the height of size 3 here, matching the entry OnInitDialog selects
    // in the list.
    if (m_pWnd && m_pWnd->m_OSDBIOS >= kFourSizesOSD)
        return LabelHeight(G_LabelFontHeight, std::clamp(size, 0, kNewerSizes - 1));
    return LabelHeight(G_LabelHeightTableOld, size);
}

// Reading stops at the zero or after kMaxChars bytes, so a text that fills the field needs no
// ending zero.
std::string D_Label::Text() const {
    const auto& text = reinterpret_cast<const teq::tlabel*>(m_pLabel)->text;
    return std::string(text, strnlen(text, kMaxChars));
}

// Callers change the two descriptors first; the fonts follow them only through this call.
void D_Label::RebuildFonts() {
    m_PreviewFont.DeleteObject();
    m_PreviewFont.CreateFontIndirect(&m_PreviewFontDesc);
    m_LabelFont.DeleteObject();
    m_LabelFont.CreateFontIndirect(&m_LabelFontDesc);
}

void D_Label::ShowCount(int n) {
    char line[40];
    std::snprintf(line, sizeof line, "Total Characters: %d / %d", n, kMaxChars);
    SetDlgItemText(IDC_TOTAL_CHARACTERS, line);
}

BOOL D_Label::OnInitDialog() {
    CDialog::OnInitDialog();
    // 1.
    std::memcpy(m_UndoLabel.data(), m_pLabel, kTEQLabelSize);
    if (m_pWnd) std::memcpy(m_UndoMeter.data(), m_pWnd->m_MeterInfo.data(), kTEQMeterSize);
    // 2.
    const int size = Label().FontSize;
    SetFace(&m_PreviewFontDesc, "Arial");
    m_PreviewFontDesc.lfHeight = OpeningPreviewHeight(size);
    m_LabelFontDesc = ReadLabelFont(G_InitialDataIni);
    // Only the face and style come from the INI font; the height follows the label's size.
    m_LabelFontDesc.lfHeight = LabelHeightBySize(size);
    RebuildFonts();
    // 3, 5.
    const bool fourSizes = m_pWnd && m_pWnd->m_OSDBIOS >= kFourSizesOSD;
    for (int i = 1; i <= 5; ++i)
        m_SizeCombo.AddString(std::to_string(i));
    // Index 4 is the entry "5". The list index equals the stored size, so entry "1" stands for
    // size 0.
    if (fourSizes) m_SizeCombo.DeleteString(4);
    m_SizeCombo.SetCurSel(std::clamp(size, 0, fourSizes ? kNewerSizes - 1 : 4));
    EnableDlgItem(IDC_BMP_LABEL, FALSE);
    EnableDlgItem(IDC_BMP_LABEL_FONT, FALSE);
    // 4.
    if (m_bGroup) {
        // A group has no single text to show: the edit stays empty and disabled, and OnPaint
        // leaves out the preview.
        EnableDlgItem(IDC_TEXT, FALSE);
        EnableDlgItem(IDC_UPDATE, FALSE);
        EnableDlgItem(IDC_TOTAL_CHARACTERS, FALSE);
    } else {
        SetDlgItemText(IDC_TEXT, Text());
        ShowCount(CharCount(Text()));
    }
    return TRUE;
}

void D_Label::FillSwatch(CDC& dc, int id, const BYTE* rgb) {
    CWnd* swatch = GetDlgItem(id);
    if (!swatch) return;
    RECT r;
    swatch->GetWindowRect(&r);
    // The swatch's rectangle comes in screen coordinates, while the dialog paints in its own
    // client area.
    ScreenToClient(&r);
    dc.FillSolidRect(r, Colour(rgb));
}

// Colours and text are read from the label at each paint, so an edit only has to store its value
// and invalidate.
void D_Label::OnPaint() {
    CPaintDC dc(this);
    const teq::tlabel& l = Label();
    FillSwatch(dc, IDC_FONT_SWATCH, l.FC);
    FillSwatch(dc, IDC_BACK_SWATCH, l.BC);
    if (m_bGroup) return;
    CWnd* preview = GetDlgItem(IDC_PREVIEW);
    if (!preview) return;
    RECT r;
    preview->GetWindowRect(&r);
    ScreenToClient(&r);
    dc.FillSolidRect(r, Colour(l.BC));
    CFont* old = dc.SelectObject(&m_PreviewFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(Colour(l.FC));
    // DT_NOPREFIX shows an "&" in the label as it is instead of underlining the next character.
    dc.DrawText(Text(), &r, DT_SINGLELINE | DT_CENTER | DT_BOTTOM | DT_NOPREFIX);
    // The preview font must not stay selected in the device context, since RebuildFonts and
    // OnDestroy delete it.
    dc.SelectObject(old);
}

void D_Label::OnDestroy() {
    m_PreviewFont.DeleteObject();
    m_LabelFont.DeleteObject();
}

void D_Label::OnSelchangeSize() {
    // GetCurSel gives -1 when nothing is selected, which is taken as the first size.
    const int sel = std::max(0, m_SizeCombo.GetCurSel());
    // From here on the preview height comes from the older table, whatever the firmware; only the
    // opening height comes from WindowTextHeight.
    m_PreviewFontDesc.lfHeight = LabelHeight(G_LabelHeightTableOld, sel);
    m_LabelFontDesc.lfHeight = LabelHeightBySize(sel);
    RebuildFonts();
    Invalidate(FALSE);
}

// The chosen colour goes directly into the label bytes passed in; Cancel neither repaints nor
// marks a change.
bool D_Label::ChooseColour(BYTE* rgb) {
    if (!ChooseLabelColour(this, rgb)) return false;
    Invalidate(FALSE);
    m_bChanged = TRUE;
    return true;
}

void D_Label::OnFontColor() {
    ChooseColour(Label().FC);
}

void D_Label::OnBackColor() {
    ChooseColour(Label().BC);
}

void D_Label::OnChangeText() {
    std::string text = GetDlgItemText(IDC_TEXT);
    if (CharCount(text) > kMaxChars) {
        text.resize(BytesOfChars(text, kMaxChars));
        // If this raises EN_CHANGE again, the nested call finds the text within the limit and does
        // not set it once more.
        SetDlgItemText(IDC_TEXT, text); // the caret goes to the end
    }
    auto& field = Label().text;
    // Clearing the whole field removes the tail of a longer earlier text and leaves the ending
    // zero.
    std::memset(field, 0, sizeof field);
    // The limit above counts characters, this one bytes: text with multi-byte characters can pass
    // the first and still be too long for the field.
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
    Invalidate(FALSE);
    ShowCount(CharCount(text));
}
