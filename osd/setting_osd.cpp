// The Setting OSD dialog: its message map, the family-dependent set-up and the shared helpers.
#include "osd/setting_osd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "osd/label_fields.h"
#include "osd/label_font.h"
#include "osd/setting_osd_tables.h"
#include "platform/ansi_code_page.h"
#include "platform/ddx.h"
#include "platform/tagwright.h"

using namespace label_fields;

// Image and output are clamped on entry, and any nonzero group mode becomes 1. The link and module
// number come from the globals and are clamped in the body, so Module() and Image() can index
// their tables without further checks.
D_SettingOSD::D_SettingOSD(CWnd* parent, int image, int groupMode, int output)
    : CDialog(IDD, parent), m_Link(G_V.G_nCom), m_ID(G_V.G_nID),
      m_ImageIndex(std::clamp(image, 0, kImagesPerOutput - 1)), m_Output(std::clamp(output, 0, kOutputs - 1)),
      m_GroupMode(groupMode ? 1 : 0) {
    // The lowest link is 1, unlike the module number below, which starts at 0.
    m_Link = std::clamp(m_Link, 1, kLinkSlots - 1);
    m_ID = std::clamp(m_ID, 0, kModuleIDs - 1);
}

// Close() already deletes the label editor on OK and Cancel; the call here also covers a dialog
// that is destroyed without passing through Close().
D_SettingOSD::~D_SettingOSD() {
    JRP_DelLabelDialog(kLabelEditor);
}

const MessageMap* D_SettingOSD::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnCommand<&D_SettingOSD::OnBackColor>(IDC_BACK_COLOR),
            OnCommand<&D_SettingOSD::OnFontColor>(IDC_FONT_COLOR),
            OnCommand<&D_SettingOSD::OnSizeChange>(IDC_SIZE, CBN_SELCHANGE),
            OnMessage<WM_PAINT, &D_SettingOSD::OnPaint>(),
            OnCommand<&D_SettingOSD::OnLine1Change>(IDC_LINE1, EN_CHANGE),
            OnCommand<&D_SettingOSD::OnLine2Change>(IDC_LINE2, EN_CHANGE),
            OnCommand<&D_SettingOSD::OnLine3Change>(IDC_LINE3, EN_CHANGE),
            OnCommand<&D_SettingOSD::OnLine4Change>(IDC_LINE4, EN_CHANGE),
            OnMessage<WM_LBUTTONDOWN, &D_SettingOSD::OnLButtonDown>(),
            OnMessage<WM_SETCURSOR, &D_SettingOSD::OnSetCursor>(),
            OnMessage<WM_HSCROLL, &D_SettingOSD::OnHScroll>(),
            OnCommand<&D_SettingOSD::OnUpdate>(IDC_UPDATE),
            OnCommand<&D_SettingOSD::OnBmpFontType>(IDC_BMP_FONT),
            OnCommand<&D_SettingOSD::OnFontPresetChange>(IDC_FONT_PRESET, CBN_SELCHANGE),
            OnCommand<&D_SettingOSD::OnBackPresetChange>(IDC_BACK_PRESET, CBN_SELCHANGE),
        }};
    return &map;
}

// Attaches the member controls. SetupSizes and SetupTransparency use them, so OnInitDialog has to
// call the base class before either of those.
void D_SettingOSD::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SIZE, m_SizeList);
    DDX_Control(pDX, IDC_FONT_PRESET, m_FontPreset);
    DDX_Control(pDX, IDC_BACK_PRESET, m_BackPreset);
    DDX_Control(pDX, IDC_TRANSPARENCY, m_Transparency);
}

// Returns a reference into the global module table, not a copy. What the dialog writes through it
// takes effect at once, which is why OnInitDialog saves the old values and OnCancel writes them
// back.
tmodule& D_SettingOSD::Module() const {
    return G_Module[m_Link][m_ID];
}
timage& D_SettingOSD::Image() const {
    return Module().B_Image[m_Output][m_ImageIndex];
}
int D_SettingOSD::Type() const {
    return Module().I_Style;
}
// Drops bit 7 of the style: a style of 0x8F is family 15 but type 143. A test on Type() therefore
// matches only with bit 7 clear, while a test on Family() matches either way.
int D_SettingOSD::Family() const {
    return Type() & 0x7F;
}
// Gives a meaningful answer only once OnInitDialog has stored m_OsdBiosDate.
bool D_SettingOSD::NewerOSD() const {
    return m_OsdBiosDate >= kFourSizesOSD;
}
bool D_SettingOSD::LabelShown() const {
    return (Image().I_Flags & 1) != 0;
}

bool D_SettingOSD::TakesBmpLabels() const {
    return ModuleTakesBmpLabels(m_Link, m_ID);
}

// GetCurSel returns -1 when nothing is selected; the result here is then 0, so it can be used as
// an index.
int D_SettingOSD::SizeSelection() const {
    return std::max(0, m_SizeList.GetCurSel());
}

// Family 15 uses either table depending on its OSD date. GroupImage makes the same choice for each
// group member with that member's own date, so a change to this condition belongs in both places.
const int* D_SettingOSD::HeightTable() const {
    const int f = Family();
    if (f == 13 || f == 14 || f == 18 || Type() == 17 || Type() == 20 || (f == 15 && NewerOSD()))
        return G_LabelFontHeight;
    return G_LabelHeightTableOld;
}

// The preview font height of a size index (older families: of the stored size value).
int D_SettingOSD::LabelHeightFor(int sel) const {
    // The older families store the list index plus 2, so the first entry reads table index 2. The
    // clamp keeps the index within 0 to 6.
    if (Older()) return G_OsdTextHeightTable[std::clamp(sel + 2, 0, 6)];
    return HeightTable()[std::clamp(sel, 0, 4)];
}

// The control's rectangle in the dialog's client coordinates, or an all-zero rectangle when the
// control does not exist.
RECT D_SettingOSD::ControlRect(int id) const {
    RECT r{};
    if (CWnd* c = GetDlgItem(id)) {
        c->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

RECT D_SettingOSD::BoxRect() const {
    return ControlRect(IDC_POSITION_BOX);
}

// Builds no font itself; it only asks for a repaint, without erasing the background first.
void D_SettingOSD::RebuildPreviewFont() {
    Invalidate(FALSE);
}

// Three flags steer what happens later: m_Edited makes OnCancel send the restored label again, a
// cleared m_Unchanged makes OkProcess send the label, and a cleared m_BmpUnchanged lets OkLink
// send bitmap labels.
void D_SettingOSD::Changed() {
    m_Edited = 1;
    m_Unchanged = 0;
    m_BmpUnchanged = 0;
    Invalidate(FALSE);
}

std::string D_SettingOSD::LineText(int id) const {
    return TextToAnsi(GetDlgItemText(id));
}

// Setting the text raises EN_CHANGE, which the message map routes to the line handlers. Callers
// clear m_InitDone around this call to mark the change as the program's own.
void D_SettingOSD::ShowLine(int id, const std::string& ansi) {
    SetDlgItemText(id, AnsiToText(ansi));
}

bool D_SettingOSD::EditorHoldsLabel() const {
    return BmpChecked() && TakesBmpLabels() && !m_GroupMode;
}

void D_SettingOSD::ShowCount() {
    const int f = Family();
    int n = int(m_Lines[0].size());
    if (!(f == 13 || f == 15 || f == 16 || Type() == 17 || f == 18 || Type() == 20))
        n = int(m_Lines[0].size() + m_Lines[1].size() + m_Lines[2].size() + m_Lines[3].size());
    SetDlgItemText(IDC_COUNT, std::to_string(n));
}

void D_SettingOSD::SetupSizes() {
    const int f = Family();
    const int t = Type();
    const timage& im = Image();
    // The low four bits of I_LabelSize hold the size and bits 0x80 and 0x40 are separate options,
    // so a stored 0xC3 selects index 3.
    int items = 5, sel = im.I_LabelSize & 0x0F;
    if (f <= 12) {
        // The older families store the index plus 2: a stored 4 selects index 2. OkProcess adds
        // the 2 again.
        sel = im.I_LabelSize - 2;
    } else if (f == 13 || f == 14) {
        items = 4;
        sel = im.I_LabelSize;
    } else if ((f == 15 && NewerOSD()) || t == 17 || t == 18) {
        items = 4;
    } else if (t == 20) {
        const int mode = Module().B_OutputMode[m_Output];
        // In output modes 14 and 35 a type 20 module offers two sizes instead of four; GroupImage
        // folds a larger selection into these two.
        items = mode == 14 || mode == 35 ? 2 : 4;
    }
    for (int i = 1; i <= items; ++i)
        m_SizeList.AddString(std::to_string(i));
    // An out-of-range value shows the first size.
    m_SizeList.SetCurSel(sel >= 0 && sel < items ? sel : 0);
}

// Turns m_PosX and m_PosY into the marker rectangle and the position text. Families 15 and 16 move
// a full-width bar through 25 rows; the others use a grid of ten by ten cells.
void D_SettingOSD::ComputePosition() {
    const RECT box = BoxRect();
    const int w = box.right - box.left, h = box.bottom - box.top;
    const int f = Family();
    char text[48];
    if (f == 15 || f == 16) {
        // Each row is 4% of the box height. With h = 200 and m_PosY = 12 the bar starts 96 below
        // the top and is 8 high, and the text reads 120 pixels from the bottom; row 24 reads 0.
        m_MarkerRect = {box.left + 20, box.top + int(m_PosY * h * 0.04), box.right - 20,
                        box.top + int(m_PosY * h * 0.04) + int(0.04 * h)};
        std::snprintf(text, sizeof text, " %d Pixel from Bottom", (24 - m_PosY) * 10);
    } else {
        // Integer division leaves a remainder uncovered: a width of 205 gives cells of 20 and 5
        // unused pixels at the right.
        const int cw = w / 10, ch = h / 10;
        m_MarkerRect = {box.left + m_PosX * cw + 1, box.top + m_PosY * ch, box.left + (m_PosX + 1) * cw + 1,
                        box.top + (m_PosY + 1) * ch};
        std::snprintf(text, sizeof text, "( %d : %d )", m_PosX, m_PosY);
    }
    m_PositionText = text;
    SetDlgItemText(IDC_POSITION_TEXT, m_PositionText);
}

void D_SettingOSD::SetupTransparency() {
    const int f = Family();
    const int t = Type();
    tmodule& m = Module();
    if (f == 15 || f == 16 || t == 17 || t == 20) {
        // The range is set before the position because a scroll bar limits its position to the
        // range in force. Mode 3 runs from 0 to 15, the other modes from 0 to 128.
        if (G_ProductMode == 3) {
            SetDlgItemText(IDC_TRANSPARENCY_BOX, "Transparency (%)");
            m_Transparency.SetScrollRange(0, 15);
        } else {
            m_Transparency.SetScrollRange(0, 128);
        }
        m_Transparency.SetScrollPos(Transparency(m, m_Output));
        SetDlgItemText(IDC_TRANSPARENCY_TEXT, TransparencyText(Transparency(m, m_Output)));
        CheckDlgButton(IDC_TEXT_TRANSPARENCY,
                       TextTransparency(m, m_Output) == 1 ? BST_CHECKED : BST_UNCHECKED);
        for (int id : {IDC_TRANSPARENCY, IDC_TRANSPARENCY_TEXT, IDC_TEXT_TRANSPARENCY})
            EnableDlgItem(id, TRUE);
        return;
    }
    // The remaining types have no transparency settings here. Family 18 also loses the bitmap
    // label box, and the others lose the Update button.
    for (int id : {IDC_TRANSPARENCY, IDC_TRANSPARENCY_TEXT, IDC_TEXT_TRANSPARENCY})
        EnableDlgItem(id, FALSE);
    if (f == 18)
        EnableDlgItem(IDC_BMP_LABEL, FALSE);
    else
        EnableDlgItem(IDC_UPDATE, FALSE);
}

// Fills the dialog from the module table. The order matters: the dates come before the size list,
// the list before the font height, and the saved values before anything can be edited. The later
// steps for single types override what earlier steps enabled, so moving one changes the final
// state of the controls.
BOOL D_SettingOSD::OnInitDialog() {
    CDialog::OnInitDialog();
    tmodule& m = Module();
    timage& im = Image();
    const int f = Family();
    const int t = Type();
    // 1.
    m_BmpUnchanged = 0;
    // Stays 0 while the controls are filled and becomes 1 only at the very end.
    m_InitDone = 0;
    m_BiosDate = ModuleBIOSDate(m_Link, m_ID);
    SetWindowText(G_ProductMode == 1 || G_ProductMode == 2 ? "Label Properties"
                  : m_GroupMode                            ? "Label Properties - Group"
                                                           : "Label Properties - Process");
    // These start disabled, and the steps below enable only what the type and its dates allow.
    for (int id : {IDC_BMP_LABEL, IDC_LABEL_OUTSIDE, IDC_BMP_FONT, IDC_FILL_BACKGROUND})
        EnableDlgItem(id, FALSE);
    m_Unchanged = 1;
    m_Edited = 0;
    // Has to be set before SetupSizes and LabelHeightFor, which both consult NewerOSD().
    m_OsdBiosDate = ModuleOSDDate(m_Link, m_ID);
    // 2.
    SetupSizes();
    // 3. The saved values; the text for every family, so that Cancel can put it back.
    std::memcpy(m_SavedLabel, im.I_LabelText, kLabelBytes);
    m_SavedFlags = im.I_Flags;
    m_SavedSize = im.I_LabelSize;
    m_SavedAlign = Align(im);
    std::memcpy(m_SavedFontRGB, FontRGB(im), 3);
    std::memcpy(m_SavedBackRGB, BackRGB(im), 3);
    m_SavedTransparency = Transparency(m, m_Output);
    m_SavedTextTransparency = TextTransparency(m, m_Output);
    m_SavedPreset = ColorPreset(m);
    m_SavedColumn = Column(im);
    m_SavedRow = Row(im);
    m_SavedOffset = Offset(im);
    if (f == 15 || f == 16 || t == 17 || f == 18 || t == 20) {
        // The dates carry their decimal digits as hex digits, year first, so a plain integer
        // comparison puts them in calendar order.
        if (m_BiosDate > 0x20051220 && t != 18) {
            EnableDlgItem(IDC_LABEL_OUTSIDE, TRUE);
            CheckDlgButton(IDC_LABEL_OUTSIDE, (im.I_LabelSize & 0x80) ? BST_CHECKED : BST_UNCHECKED);
            if (im.I_LabelSize & 0x80) EnableDlgItem(IDC_POSITION_TEXT, FALSE);
        }
        if (f == 15 && m_BiosDate > 0x20060107) {
            EnableDlgItem(IDC_FILL_BACKGROUND, TRUE);
            CheckDlgButton(IDC_FILL_BACKGROUND, (im.I_LabelSize & 0x40) ? BST_CHECKED : BST_UNCHECKED);
        }
        if (m_BiosDate > 0x20060101 && t != 18 && t != 20) {
            EnableDlgItem(IDC_BMP_LABEL, TRUE);
            // Family 15 marks a bitmap label by any bit above bit 0, type 17 by bit 1 alone. The
            // other styles that get here start with the box checked.
            const bool bitmap =
                (f == 15 && (im.I_Flags & 0xFE)) || (t == 17 && (im.I_Flags & 2)) || (f != 15 && t != 17);
            CheckDlgButton(IDC_BMP_LABEL, bitmap ? BST_CHECKED : BST_UNCHECKED);
            if (bitmap) EnableDlgItem(IDC_BMP_FONT, TRUE);
        }
        if (m.B_FullScreen[m_Output]) {
            if (!(im.I_Flags & 1)) EnableDlgItem(IDC_BMP_LABEL, FALSE);
            if (m.B_HDBoard() == 1) EnableDlgItem(IDC_LABEL_OUTSIDE, FALSE);
        }
        const tsize out = m.B_OutputSize[m_Output];
        // The window in output pixels, for RestoreWindowGeometry. Adding 0.5 rounds to nearest,
        // and clearing bit 0 makes left and right even: a rate of 0.251 on a width of 1000 gives
        // 251 and then 250.
        m_SavedWindowRect = {int(im.I_CropGoalLeftRate * out.width + 0.5) & ~1,
                             int(im.I_CropGoalTopRate * out.height + 0.5),
                             int(im.I_CropGoalRightRate * out.width + 0.5) & ~1,
                             int(im.I_CropGoalBottomRate * out.height + 0.5)};
    }
    // 4. Palette indices outside the palette take the family's defaults.
    m_FontColor = PaletteIndexOr(im.I_LabelFontColor(), kDefaultFontColor);
    m_BackColor = PaletteIndexOr(im.I_LabelBackColor(), kDefaultBackColor);
    m_LabelFont = LOGFONT{};
    std::snprintf(m_LabelFont.lfFaceName, sizeof m_LabelFont.lfFaceName, "Arial");
    m_LabelFont.lfHeight = LabelHeightFor(SizeSelection());
    // 5. The label editor over Line 1.
    JRP_NewLabelDialog(GetSafeHwnd(), 0, kLabelEditor);
    const RECT line1 = ControlRect(IDC_LINE1);
    JRP_MoveLabelDialog(line1.left, line1.top, line1.right - line1.left, line1.bottom - line1.top,
                        kLabelEditor);
    const bool bitmapLabel = (f == 15 && (im.I_Flags & 0xFE)) || (t == 17 && (im.I_Flags & 2));
    if (bitmapLabel && TakesBmpLabels()) {
        if (!m_GroupMode) {
            ShowDlgItem(IDC_LINE1, SW_HIDE);
            JRP_ShowLabelDialog(1, kLabelEditor);
        }
        JRP_SetLabelName(im.I_LabelText, std::min(Utf16Units(im.I_LabelText), 32), kLabelEditor);
        // Has to come before m_SavedFont is taken, so that Cancel returns to the font from the ini
        // file and not to the Arial default above.
        TakeIniFont();
    }
    // 6.
    m_SavedFont = m_LabelFont;
    // 7. Line 1 from the label text, bounded by its area.
    m_Lines[0] = bitmapLabel ? std::string() : AnsiLine(im.I_LabelText, kLabelBytes);
    if (Older() || f == 14) {
        for (int k = 0; k < 4; ++k)
            m_Lines[k] = im.OSDString[k];
    }
    if (!m_GroupMode) {
        m_InitDone = 0;
        ShowLine(IDC_LINE1, m_Lines[0]);
        ShowLine(IDC_LINE2, m_Lines[1]);
        ShowLine(IDC_LINE3, m_Lines[2]);
        ShowLine(IDC_LINE4, m_Lines[3]);
    }
    // 8.
    if (!(im.I_Flags & 1))
        for (int id :
             {IDC_PREVIEW, IDC_LINE1, IDC_LINE2, IDC_LINE3, IDC_LINE4, IDC_FONT_COLOR, IDC_BACK_COLOR,
              IDC_SIZE, IDC_ALIGN_LEFT, IDC_CENTER, IDC_BMP_FONT, IDC_LABEL_OUTSIDE, IDC_BMP_LABEL})
            EnableDlgItem(id, FALSE);
    // 9.
    ShowCount();
    // 10.
    if (f == 15 || f == 16) {
        // The factor is 1 / 10.2 and undoes the scaling in OkProcess. Row 12 is stored as int(12 *
        // 10.2) = 122, and 122 * 0.09803922 + 0.5 truncates to 12 again. A stored 255 gives 25 and
        // so row -1, which the clamp turns into 0.
        const int q = int(Offset(im) * 0.09803922 + 0.5);
        m_PosY = std::clamp(24 - q, 0, 24);
        ComputePosition();
    } else if (f <= 12) {
        m_PosX = std::clamp(Column(im), 0, 9);
        m_PosY = std::clamp(Row(im), 0, 9);
        ComputePosition();
    }
    // 11.
    SetupTransparency();
    // 12.
    if (f >= 13 && f != 19) {
        CheckDlgButton(Align(im) ? IDC_CENTER : IDC_ALIGN_LEFT, BST_CHECKED);
        SetDlgItemText(IDC_TOTAL_CAPTION, f == 15 || f == 16 || t == 18 ? "Total Characters: 32 /"
                                          : G_ProductMode == 2          ? "Total Characters: 31 /"
                                                                        : "Total Characters: 30 /");
        for (int id : {IDC_LINE2, IDC_LINE3, IDC_LINE4})
            EnableDlgItem(id, FALSE);
    } else {
        EnableDlgItem(IDC_ALIGN_LEFT, FALSE);
        EnableDlgItem(IDC_CENTER, FALSE);
    }
    // 13.
    if (m.B_BoardClass == 3) {
        EnableDlgItem(IDC_ALIGN_LEFT, FALSE);
        EnableDlgItem(IDC_CENTER, FALSE);
    }
    // A group shares appearance, not text, so the lines, the alignment, the count and Update are
    // switched off.
    if (m_GroupMode)
        for (int id : {IDC_ALIGN_LEFT, IDC_CENTER, IDC_LINE1, IDC_LINE2, IDC_LINE3, IDC_LINE4, IDC_UPDATE,
                       IDC_TOTAL_CAPTION, IDC_COUNT})
            EnableDlgItem(id, FALSE);
    // 14.
    if (t == 17 && G_ProductMode != 3) {
        for (int id : {IDC_TEXT_TRANSPARENCY, IDC_TRANSPARENCY, IDC_TRANSPARENCY_TEXT, IDC_LABEL_OUTSIDE})
            EnableDlgItem(id, FALSE);
        // Bits 6 and 7 of I_Flags form a two-bit field: flags of 0x81 give 2 and disable the box.
        // GroupImage tests the same field before it gives a member a bitmap label.
        if (m.B_BoardCode != 0x6730 || m.B_SubType == 0x40 || m.B_SubType == 0x41 ||
            ((im.I_Flags >> 6) & 3) == 2)
            EnableDlgItem(IDC_BMP_LABEL, FALSE);
    }
    // 15.
    const bool presets = G_ProductMode == 3;
    for (int id : {IDC_FONT_PRESET, IDC_BACK_PRESET, IDC_FONT_PRESET_STATIC, IDC_BACK_PRESET_STATIC})
        ShowDlgItem(id, presets ? SW_SHOW : SW_HIDE);
    if (presets) {
        EnableDlgItem(IDC_FILL_BACKGROUND, TRUE);
        CheckDlgButton(IDC_FILL_BACKGROUND, (im.I_LabelSize & 0x40) ? BST_CHECKED : BST_UNCHECKED);
        EnableDlgItem(IDC_TEXT_TRANSPARENCY, FALSE);
        EnableDlgItem(IDC_BMP_LABEL, FALSE);
        CheckDlgButton(IDC_LABEL_OUTSIDE, (im.I_LabelSize & 0x80) ? BST_CHECKED : BST_UNCHECKED);
        for (int id : {IDC_LINE2, IDC_LINE3, IDC_LINE4, IDC_LINE2_STATIC, IDC_LINE3_STATIC, IDC_LINE4_STATIC})
            ShowDlgItem(id, SW_HIDE);
        for (CComboBox* list : {&m_FontPreset, &m_BackPreset})
            for (const char* name : kPresetNames)
                list->AddString(name);
        // One byte holds both presets, the font in the high four bits and the background in the
        // low four: 0x23 selects entry 2 and entry 3. Values above 8 are shown as entry 8.
        const BYTE preset = ColorPreset(m);
        m_FontPreset.SetCurSel(std::min(preset >> 4, 8));
        m_BackPreset.SetCurSel(std::min(preset & 0x0F, 8));
        // A nonzero preset disables the matching colour button; preset 0 leaves the colour to the
        // user.
        if (preset >> 4) EnableDlgItem(IDC_FONT_COLOR, FALSE);
        if (preset & 0x0F) EnableDlgItem(IDC_BACK_COLOR, FALSE);
    }
    // 16.
    if (t == 20) {
        const BOOL dated = m_BiosDate >= 0x20080220;
        // Runs after SetupTransparency on purpose, since that call has already enabled the
        // transparency controls for type 20 whatever its date.
        for (int id : {IDC_TRANSPARENCY, IDC_TRANSPARENCY_TEXT, IDC_LABEL_OUTSIDE, IDC_FILL_BACKGROUND})
            EnableDlgItem(id, dated);
        EnableDlgItem(IDC_BMP_LABEL, FALSE);
        CheckDlgButton(IDC_FILL_BACKGROUND, (im.I_LabelSize & 0x40) ? BST_CHECKED : BST_UNCHECKED);
    }
    // The bitmap label's text is cut once here, then wherever the editor's text changes.
    if (BmpChecked() && TakesBmpLabels() && !m_GroupMode) {
        // ReadEditor brings the editor's text into I_LabelText, and CutBitmapText then shortens it
        // and shows its byte count in place of the one from ShowCount.
        ReadEditor();
        CutBitmapText();
    }
    // 17.
    m_BmpUnchanged = 1;
    m_InitDone = 1;
    return TRUE;
}
