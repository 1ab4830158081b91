// The Setting OSD dialog's bitmap-label mode, OK, Update and Cancel.
#include <algorithm>
#include <cstring>

#include <QString>

#include "adjust/image_buttons.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/satellite_windows.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/ansi_text.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "osd/bmp_label_send.h"
#include "osd/label_fields.h"
#include "osd/label_font.h"
#include "osd/label_font_walk.h"
#include "osd/setting_osd.h"
#include "osd/setting_osd_tables.h"
#include "platform/tagwright.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"
#include "startup/startup_state.h"

using namespace label_fields;

namespace {

// Used as a number of UTF-16 units when converting to ANSI and as a number of bytes when
// converting from it, so 34 units take up 68 bytes of the label field.
constexpr int kTextField = 34;
constexpr DWORD kReadBackDate = 0x20140212;

// Looks at the units up to the first zero unit or the limit, so an empty field counts as plain.
// Control characters, 0x7F and any unit with a nonzero high byte are refused: 0x41 0x00 passes,
// 0xE9 0x00 does not.
bool PlainAscii(const BYTE* field, int units) {
    for (int k = 0; k < units; ++k) {
        const int lo = field[2 * k], hi = field[2 * k + 1];
        if (lo == 0 && hi == 0) return true;
        if (hi != 0 || lo < 0x20 || lo > 0x7E) return false;
    }
    return true;
}

// A UTF-16 field of plain ASCII back to ANSI bytes; false (the field kept) otherwise.
bool BitmapTextToAnsi(BYTE* field, int units) {
    if (!PlainAscii(field, units)) return false;
    // The result is built in a separate buffer because source and destination are the same field.
    // Copying the whole zero-filled buffer back also removes the rest of the UTF-16 text and
    // leaves a terminator.
    BYTE ansi[D_SettingOSD::kLabelBytes] = {};
    int n = 0;
    while (n < units && n < D_SettingOSD::kLabelBytes - 1 && (field[2 * n] | field[2 * n + 1]))
        ansi[n] = field[2 * n], ++n;
    std::memcpy(field, ansi, D_SettingOSD::kLabelBytes);
    return true;
}

// The first `units` ANSI characters as UTF-16; false (the field kept) when the conversion fails.
bool AnsiToBitmapText(BYTE* field, int units) {
    BYTE ansi[kTextField + 1] = {};
    // Copies 34 bytes into a buffer of 35, so the text is terminated even when the field is full.
    std::memcpy(ansi, field, kTextField);
    BYTE wide[D_SettingOSD::kLabelBytes] = {};
    // The conversion writes to its own buffer, so the field still holds its ANSI text when the
    // function returns false.
    if (!AnsiToUtf16Field(ansi, kTextField, wide, 2 * kTextField)) return false;
    std::memset(field, 0, D_SettingOSD::kLabelBytes);
    std::memcpy(field, wide, std::size_t(2 * units));
    return true;
}

// The first `units` characters of the layer's text as UTF-16 in a cleared field.
void TextToBitmapText(const std::string& text, BYTE* field, int units) {
    // The text arrives as UTF-8 and is measured in UTF-16 units, so a character above U+FFFF
    // counts as two.
    const QString wide = QString::fromUtf8(text.data(), qsizetype(text.size()));
    std::memset(field, 0, D_SettingOSD::kLabelBytes);
    const int n = std::min<int>(int(wide.size()), units);
    for (int k = 0; k < n; ++k) {
        const char16_t u = wide.at(k).unicode();
        field[2 * k] = BYTE(u & 0xFF);
        field[2 * k + 1] = BYTE(u >> 8);
    }
}

// Twice the image's bitmap slot on its own output.
int BitmapSlot(int output, int image) {
    // Image 0 on output 0 gives 2, and image 2 on output 1 gives 2 * (2 + 6 + 1) = 18. The value
    // is even, so it can be combined with bit 0, the label-shown flag, and it is nonzero for these
    // tables, which is what marks a family 15 label as a bitmap.
    return (2 * (image + 6 * output + 1)) & 0xFE;
}

// Answers from the stored flags and not from the check box, so it also works for other modules and
// for values that Cancel has just restored.
bool ShowsBitmap(const tmodule& m, const timage& im) {
    return ((m.I_Style & 0x7F) == 15 && (im.I_Flags & 0xFE)) || (m.I_Style == 17 && (im.I_Flags & 2));
}

// The entry can be null when an image has no window, so callers test it before use.
W_ImageWnd* Window(int link, int id, int output, int image) {
    return G_pImageWnd[link][id][output][image];
}

D_Option* Panel() {
    return G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
}

} // namespace

void D_SettingOSD::TakeIniFont() {
    // The height follows the size list and not the ini file, so it is carried across the reload.
    const LONG height = m_LabelFont.lfHeight;
    m_LabelFont = ReadLabelFont(G_InitialDataIni);
    m_LabelFont.lfHeight = height;
}

// Writes the editor's text straight into the module table. At most 63 units are copied into the
// cleared field, so its last two bytes stay zero and end the text.
void D_SettingOSD::ReadEditor() {
    timage& im = Image();
    BYTE units[kLabelBytes] = {};
    BYTE count = 0;
    JRP_GetLabelName(units, 63, &count, kLabelEditor);
    std::memset(im.I_LabelText, 0, kLabelBytes);
    std::memcpy(im.I_LabelText, units, std::size_t(2 * std::min<int>(count, 63)));
}

// A bitmap label keeps 15 characters on type 17, 16 elsewhere; the count shows its bytes.
void D_SettingOSD::CutBitmapText() {
    timage& im = Image();
    const int limit = Type() == 17 ? 15 : 16;
    int n = Utf16Units(im.I_LabelText);
    if (n > limit) {
        // Clears everything behind the limit: from byte 30 on for type 17 and from byte 32 on
        // elsewhere.
        std::memset(im.I_LabelText + 2 * limit, 0, std::size_t(kLabelBytes - 2 * limit));
        // The editor gets the shortened text as well; otherwise the next ReadEditor would bring
        // the removed characters back.
        JRP_SetLabelName(im.I_LabelText, limit, kLabelEditor);
        n = limit;
    }
    SetDlgItemText(IDC_COUNT, std::to_string(2 * n));
}

void D_SettingOSD::OnBmpLabel() {
    timage& im = Image();
    const int f = Family(), t = Type();
    const bool on = BmpChecked();
    const bool editorFamily = f == 15 || (t == 17 && m_BiosDate >= 0x20080204);
    // 1.
    if (!m_GroupMode) {
        // Clears the bitmap mark before either branch decides on it. Type 17 keeps its other bits,
        // so 0xC3 becomes 0xC1; the other types start again from 1.
        im.I_Flags = t == 17 ? (im.I_Flags & ~3) | 1 : 1;
        m_BmpUnchanged = 0;
        m_Unchanged = 0;
    }
    if (on) {
        // 2.
        // The editor takes the label only where it is used; elsewhere Line 1 keeps it.
        JRP_ShowLabelDialog(!m_GroupMode && editorFamily ? 1 : 0, kLabelEditor);
        if (!m_GroupMode && editorFamily) {
            // The characters Line 1 shows, also those the ANSI code page lacks.
            TextToBitmapText(GetDlgItemText(IDC_LINE1), im.I_LabelText, 16);
            JRP_SetLabelName(im.I_LabelText, std::min(Utf16Units(im.I_LabelText), 32), kLabelEditor);
            ShowDlgItem(IDC_LINE1, SW_HIDE);
            im.I_Flags |= t == 17 ? 2 : BitmapSlot(m_Output, m_ImageIndex);
            CutBitmapText();
        }
        EnableDlgItem(IDC_BMP_FONT, TRUE);
        // The size comes first because TakeIniFont keeps the height that m_LabelFont has at that
        // moment.
        ApplySizeFromList();
        TakeIniFont();
    } else {
        // 3.
        // Line 1 held the text while the editor was not in use; only a text that is not ASCII asks.
        if (!m_GroupMode && editorFamily) {
            ReadEditor();
            if (BitmapTextToAnsi(im.I_LabelText, kTextField)) {
                m_Lines[0] = AnsiLine(im.I_LabelText, kTextField);
            } else {
                const int answer =
                    MessageBox(this, "Label string error (Not Ascii Characters), press OK use default!! ",
                               "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION);
                // When the user declines the default name, the label stays a bitmap label: the box
                // is checked again and the bitmap bits cleared at the top are put back. Otherwise
                // the flags would call a UTF-16 text ANSI.
                if (answer != IDOK) {
                    CheckDlgButton(IDC_BMP_LABEL, BST_CHECKED);
                    im.I_Flags |= t == 17 ? 2 : BitmapSlot(m_Output, m_ImageIndex);
                    return;
                }
                const std::string name = DefaultLabelName(t, Module().B_SubType, m_ImageIndex);
                std::memset(im.I_LabelText, 0, kLabelBytes);
                std::memcpy(im.I_LabelText, name.data(), name.size());
                m_Lines[0] = name;
            }
            // Cleared around ShowLine so that the EN_CHANGE it raises is not taken for typing.
            m_InitDone = 0;
            ShowLine(IDC_LINE1, m_Lines[0]);
            m_InitDone = 1;
        }
        ShowDlgItem(IDC_LINE1, SW_SHOW);
        JRP_ShowLabelDialog(0, kLabelEditor);
        EnableDlgItem(IDC_BMP_FONT, FALSE);
        ApplySizeFromList();
        m_LabelFont.lfItalic = 0;
        m_LabelFont.lfWeight = 200;
        std::snprintf(m_LabelFont.lfFaceName, sizeof m_LabelFont.lfFaceName, "Arial");
        ShowCount();
    }
    // 4.
    Invalidate(FALSE);
}

// The chosen font goes into the ini file and to the modules of families 15 and 16 at once, before
// OK is pressed. m_FontDialogUsed records this so that OnCancel can write m_SavedFont back to the
// same places.
void D_SettingOSD::OnBmpFontType() {
    LOGFONT lf = ReadLabelFontWithHeight(G_InitialDataIni);
    CFontDialog dialog(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, this);
    if (dialog.DoModal() == IDOK) {
        dialog.GetCurrentFont(&lf);
        WriteLabelFont(G_InitialDataIni, lf);
        ApplyLabelFontEverywhere(lf, [](int link, int id) {
            const int f = G_Module[link][id].I_Style & 0x7F;
            return f == 15 || f == 16;
        });
    }
    // Reads the font back from the ini file, which holds either the new choice or the unchanged
    // old one, and keeps the current height.
    TakeIniFont();
    m_Unchanged = 0;
    m_BmpUnchanged = 0;
    m_FontDialogUsed = 1;
    Invalidate(FALSE);
}

// The empty-label and ASCII checks of OK (update false) and Update.
bool D_SettingOSD::CheckLabel(bool update) {
    const bool bmp = EditorHoldsLabel();
    const timage& im = Image();
    bool empty = bmp ? Utf16Units(im.I_LabelText) == 0 : m_Lines[0].empty();
    if (update && !bmp)
        empty = (m_Lines[0].empty() && Family() != 15 && Type() != 17) || im.I_LabelText[0] == 0;
    if (empty) {
        MessageBox(this, "Please input label string!! ", "WARNING", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!bmp) {
        const std::size_t n =
            update ? std::min<std::size_t>(m_Lines[0].size(), kTextField) : m_Lines[0].size();
        // Update checks the first 34 bytes only, while OK checks the whole line. The cast matters
        // because a signed char would make bytes from 0x80 up negative and let them pass.
        for (std::size_t k = 0; k < n; ++k)
            if (static_cast<unsigned char>(m_Lines[0][k]) > 0x7E) {
                MessageBox(this, "Font Error!! Please Input ASCII Character!! ", "WARNING",
                           MB_OK | MB_ICONEXCLAMATION);
                return false;
            }
    }
    return true;
}

// Adds a geometry step and the G_BMPLabelWritten mark to the global function of the same name.
// Returns what that function reports.
bool D_SettingOSD::SendBmpLabel(int link, int id, int output, int image) {
    tmodule& m = G_Module[link][id];
    timage& im = m.B_Image[output][image];
    if ((im.I_Flags & 1) && BmpChecked()) {
        RECT r{};
        ModuleRateToRect(link, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, m.B_OutputSize[output].width, m.B_OutputSize[output].height,
                         &r);
        // When the window is low, its geometry is applied before the label is sent. A window 150
        // high with a font height of 30 leaves 120, which is below 127, so it qualifies.
        if (r.bottom - r.top - G_LabelFontHeight[std::clamp(im.I_LabelSize & 0x0F, 0, 4)] < 127)
            if (W_ImageWnd* w = Window(link, id, output, image))
                w->ApplyGeometry(link, id, image, 1, output, 0);
    }
    // The leading :: is needed because the member function hides the global one.
    const bool sent = ::SendBmpLabel(this, link, id, output, image, m_LabelFont,
                                     ImageBmpLabelForm(link, id, output, image));
    if (sent) G_BMPLabelWritten = 1;
    return sent;
}

// Product mode 2 from 0x20140212: the module's own window block read back into the image's rates.
void D_SettingOSD::GeometryReadBack(int link, int id, int output, int image) {
    tmodule& m = G_Module[link][id];
    // Outside these conditions the stored rates stay as they are; a failed read below leaves them
    // alone too.
    if (G_ProductMode != 2 || ModuleBIOSDate(link, id) < kReadBackDate || m.B_FullScreen[output]) return;
    char block[10] = {};
    if (!G_ZOLNet[link].RUV_8000_Parameter(id, image, 1, static_cast<char>(130), 0, 10, block, 0)) return;
    // Words arrive high byte first: 0x01 0x90 is 400. The BYTE casts prevent a byte of 0x80 or
    // more from being sign-extended into the result.
    const auto word = [&](int k) { return (BYTE(block[k]) << 8) | BYTE(block[k + 1]); };
    const int x = word(0), y = word(2), w = word(4), h = word(6);
    if (W_ImageWnd* wnd = Window(link, id, output, image)) {
        wnd->m_DetectedAspectX = BYTE(block[8]);
        wnd->m_DetectedAspectY = BYTE(block[9]);
    }
    // The image's own output size.
    const double W = std::max(1, m.B_OutputSize[output].width),
                 H = std::max(1, m.B_OutputSize[output].height);
    timage& im = m.B_Image[output][image];
    im.I_CropGoalLeftRate = x / W;
    im.I_CropGoalTopRate = y / H;
    // Right and bottom are stored as edges, not as extents: x = 480 and w = 960 on a width of 1920
    // give rates of 0.25 and 0.75.
    im.I_CropGoalRightRate = (x + w) / W;
    im.I_CropGoalBottomRate = (y + h) / H;
}

// Redraws every window of the output first and then updates the output windows once, through
// whichever window was found last. Type 19 is left out; StyleTeqMember handles its windows.
void D_SettingOSD::RedrawOutput(int link, int id, int output) {
    if (G_Module[link][id].I_Style == 19) return;
    W_ImageWnd* any = nullptr;
    for (W_ImageWnd* w : G_pImageWnd[link][id][output])
        if (w) {
            w->Invalidate(TRUE);
            w->Redraw();
            any = w;
        }
    if (any) any->UpdateOutputWindows(link, id);
}

void D_SettingOSD::SendWindowLabel(int link, int id, int output, int image) {
    tmodule& m = G_Module[link][id];
    timage& im = m.B_Image[output][image];
    W_ImageWnd* wnd = Window(link, id, output, image);
    if (!wnd) return;
    const int f = m.I_Style & 0x7F;
    // Family 13 with any flag set is sent an empty text with the current size and offset before
    // the placement is refreshed. Other families with flags set go directly to the refresh.
    if (f == 13 && im.I_Flags) {
        char empty[33] = {}, none1[3] = {}, none2[3] = {};
        G_ZOLNet[link].RUV_SetLabel(id, image, empty, 0, none1, none2,
                                    static_cast<char>(im.I_LabelSize & 0xFF),
                                    static_cast<char>(Offset(im) & 0xFF), 0);
    } else if (!im.I_Flags) {
        wnd->SendLabelSettings();
    }
    wnd->RefreshLabelPlacement(0);
}

// Commits a single image in three stages: the controls go into the module table, the table values
// go to the image's window and module, and then the output is redrawn. OnOK has already read and
// checked the editor's text by then.
void D_SettingOSD::OkProcess() {
    tmodule& m = Module();
    timage& im = Image();
    const int f = Family(), t = Type();
    const bool bmp = BmpChecked(), editor = EditorHoldsLabel();
    // 6-8.
    for (int k = 0; k < 4; ++k) {
        static constexpr int kEdits[4] = {IDC_LINE1, IDC_LINE2, IDC_LINE3, IDC_LINE4};
        if (!editor || k > 0) m_Lines[k] = LineText(kEdits[k]);
    }
    const bool lineOne = f == 13 || f == 15 || t == 17 || f == 18 || t == 20;
    // The count is kept in one byte, so longer texts are recorded as 255.
    CharCount(im) = BYTE(std::min<std::size_t>(lineOne ? m_Lines[0].size()
                                                       : m_Lines[0].size() + m_Lines[1].size() +
                                                             m_Lines[2].size() + m_Lines[3].size(),
                                               255));
    im.OSDString[0] = m_Lines[0];
    if (!lineOne)
        for (int k = 1; k < 4; ++k)
            im.OSDString[k] = m_Lines[k];
    if (!editor) {
        // The older families store their four lines as one text with line feeds between them. At
        // most kLabelBytes - 1 bytes are copied into the cleared field, which keeps it terminated.
        const std::string text =
            Older() ? m_Lines[0] + "\n" + m_Lines[1] + "\n" + m_Lines[2] + "\n" + m_Lines[3] : m_Lines[0];
        std::memset(im.I_LabelText, 0, kLabelBytes);
        std::memcpy(im.I_LabelText, text.data(), std::min<std::size_t>(text.size(), kLabelBytes - 1));
    }
    // 9.
    const int sel = SizeSelection();
    if (f <= 12) {
        im.I_LabelSize = sel + 2;
        Column(im) = m_PosX;
        Row(im) = m_PosY;
    } else if (f == 15) {
        // Size and options are built from nothing: "outside" with index 2 and a filled background
        // gives 0x80 | 2 | 0x40 = 0xC2.
        im.I_LabelSize = Checked(IDC_LABEL_OUTSIDE) ? 0x80 : 0;
        im.I_Flags = 1;
        // The line above reset the flags to 1, so an old slot is gone unless the box is still
        // checked.
        if (bmp) im.I_Flags |= BitmapSlot(m_Output, m_ImageIndex);
        im.I_LabelSize |= sel;
        if (m_BiosDate > 0x20060107 && Checked(IDC_FILL_BACKGROUND)) im.I_LabelSize |= 0x40;
        // Row 12 is stored as int(12 * 10.2) = 122 and row 24 as 0; OnInitDialog turns the value
        // back into a row.
        Offset(im) = int((24 - m_PosY) * 10.2);
    } else if (t == 17) {
        if (sel < 4) im.I_LabelSize = sel;
        if (!bmp) im.I_Flags &= ~2;
        if (G_ProductMode == 3) {
            if (Checked(IDC_LABEL_OUTSIDE)) im.I_LabelSize |= 0x80;
            if (Checked(IDC_FILL_BACKGROUND)) im.I_LabelSize |= 0x40;
        }
    } else if (t == 20) {
        im.I_LabelSize = Checked(IDC_LABEL_OUTSIDE) ? 0x80 : 0;
        im.I_Flags = 1;
        im.I_LabelSize |= sel;
        if (Checked(IDC_FILL_BACKGROUND)) im.I_LabelSize |= 0x40;
    } else {
        im.I_LabelSize = sel;
    }
    // 10.
    // The palette indices share their words with the newer families' offset: older families only.
    if (Older()) {
        im.I_LabelFontColor() = m_FontColor;
        im.I_LabelBackColor() = m_BackColor;
    }
    W_ImageWnd* wnd = Window(m_Link, m_ID, m_Output, m_ImageIndex);
    if (wnd) wnd->SetLabelFont(m_LabelFont, 0);
    // 11. A bitmap label is sent whatever the edits.
    if (bmp && TakesBmpLabels()) m_Unchanged = 0;
    // Sending is skipped when nothing has changed since the dialog opened or since the last
    // Update. The table has been written either way.
    if (!m_Unchanged && wnd) {
        if (f == 15 || t == 17) {
            if (!(im.I_Flags & 1)) wnd->SendLabelSettings();
            if (TakesBmpLabels() && bmp)
                SendBmpLabel(m_Link, m_ID, m_Output, m_ImageIndex);
            else
                wnd->RefreshLabelPlacement(0);
            // Runs before ApplyGeometry so that, where the read-back applies, the rates are
            // already those the module reported.
            GeometryReadBack(m_Link, m_ID, m_Output, m_ImageIndex);
            if (im.I_IsFullScreen == 0) wnd->ApplyGeometry(m_Link, m_ID, m_ImageIndex, 1, m_Output, 0);
        } else {
            SendWindowLabel(m_Link, m_ID, m_Output, m_ImageIndex);
            if (Plox() &&
                (m.B_WndSeries_Slave1[1] == m_ImageIndex || m.B_WndSeries_Slave2[1] == m_ImageIndex))
                wnd->SendOSDText(m_Link, m_ID, m_ImageIndex);
        }
    }
    // 12.
    RedrawOutput(m_Link, m_ID, m_Output);
    if (InWindowGroup() && Type() == 17) RaiseFullScreenImage(m_Link, m_ID, m_Output);
}

// One image of a group member (group OK, step 2).
void D_SettingOSD::GroupImage(int link, int id, int sid, int k, DWORD bios, DWORD osd) {
    tmodule& m = G_Module[link][id];
    timage& im = m.B_Image[sid][k];
    const int f = m.I_Style & 0x7F, t = m.I_Style;
    const int own = Family();
    const bool bmp = BmpChecked();
    const int sel = SizeSelection();
    // a.
    bool keptBitmap = false;
    // The box is off but this image still has a bitmap label, so its text goes back to ANSI. For
    // type 17 the mask 0xC1 keeps bit 0 and the field in bits 6 and 7. A text that cannot be
    // converted keeps its bitmap label, and keptBitmap protects its flags below.
    if (!bmp && ShowsBitmap(m, im)) {
        if (BitmapTextToAnsi(im.I_LabelText, t == 17 ? 32 : kTextField))
            im.I_Flags &= t == 17 ? 0xC1 : 0x01;
        else
            keptBitmap = true;
    }
    // b.
    if (t == 17) {
        if (sel < 4) im.I_LabelSize = sel;
        if (!bmp && !keptBitmap) im.I_Flags &= ~2;
        // Bit 1 is set only when the text was converted, so the flag and the text encoding cannot
        // disagree.
        if (bmp && bios >= 0x20080204 && m.B_BoardCode == 0x6730 && !(im.I_Flags & 2) &&
            ((im.I_Flags >> 6) & 3) != 2)
            if (AnsiToBitmapText(im.I_LabelText, 15)) im.I_Flags |= 2;
    } else if (t == 20) {
        // The option bits are cleared when the dialog's own type offers them too, since the boxes
        // below then set them anew. Otherwise the member's own 0x80 and 0x40 are kept.
        im.I_LabelSize = own == 15 || Type() == 20 ? 0 : im.I_LabelSize & 0xC0;
        const int mode = m.B_OutputMode[sid];
        // These modes know two sizes: selections 0 and 1 become 0, and anything from 2 up becomes
        // 1.
        if (mode == 14 || mode == 35) {
            if (sel >= 2) im.I_LabelSize |= 1;
        } else if (sel < 4) {
            im.I_LabelSize |= sel;
        }
        if (Checked(IDC_FILL_BACKGROUND)) im.I_LabelSize |= 0x40;
        if (Checked(IDC_LABEL_OUTSIDE)) im.I_LabelSize |= 0x80;
        if (!bmp && !keptBitmap) im.I_Flags &= 1;
    } else if (f == 13 || f == 14 || f == 18) {
        im.I_LabelSize = sel;
    } else if (f == 15 || f == 16) {
        if (f == 15)
            im.I_LabelSize = own == 15 ? 0 : im.I_LabelSize & 0xC0;
        else
            im.I_LabelSize &= 0x40;
        if (Checked(IDC_LABEL_OUTSIDE) && own == 15) im.I_LabelSize |= 0x80;
        if (!bmp && !keptBitmap) im.I_Flags &= 1;
        // A member that already shows a bitmap is not converted again, because its text is UTF-16
        // already. If the conversion fails, the slot is not set and the label stays ANSI.
        if (bmp && !ShowsBitmap(m, im) && AnsiToBitmapText(im.I_LabelText, 16))
            im.I_Flags |= BitmapSlot(sid, k);
        int size = sel;
        // Translates the size when only one side has the four-size list. From four sizes to five,
        // index 2 becomes 3 and 3 becomes 4; the other way round, 3 becomes 2 and 4 becomes 3.
        // Indices 0 and 1 mean the same on both sides.
        if (own == 15 && f == 15 && (m_OsdBiosDate >= kFourSizesOSD) != (osd >= kFourSizesOSD)) {
            if (m_OsdBiosDate >= kFourSizesOSD && (size == 2 || size == 3))
                size += 1;
            else if (m_OsdBiosDate < kFourSizesOSD && (size == 3 || size == 4))
                size -= 1;
        }
        im.I_LabelSize |= size;
        if (bios > 0x20060107 && Checked(IDC_FILL_BACKGROUND) && own == 15) im.I_LabelSize |= 0x40;
        if (own == 15 && f == 15) Offset(im) = int((24 - m_PosY) * 10.2);
    }
    // c.
    std::memcpy(FontRGB(im), FontRGB(Image()), 3);
    std::memcpy(BackRGB(im), BackRGB(Image()), 3);
    if ((f == 15 || f == 16 || t == 20) && Type() != 17 && Type() != 18 && Type() != 19) {
        Transparency(m, sid) = Transparency(Module(), m_Output);
        TextTransparency(m, sid) = TextTransparency(Module(), m_Output);
    }
    // d. The member's own height table at its own size.
    W_ImageWnd* wnd = Window(link, id, sid, k);
    // Without a window the table keeps the new values, but nothing is sent or redrawn.
    if (!wnd) return;
    // Works on a copy, since each member may need another height and m_LabelFont is reused for the
    // next one.
    LOGFONT lf = m_LabelFont;
    const bool newerTable =
        f == 13 || f == 14 || f == 18 || t == 17 || t == 20 || (f == 15 && osd >= kFourSizesOSD);
    const int sizeIndex = std::min(im.I_LabelSize & 0x0F, 4);
    lf.lfHeight = (newerTable ? G_LabelFontHeight : G_LabelHeightTableOld)[sizeIndex];
    wnd->SetLabelFont(lf, 0);
    // e.
    if (f == 15 || f == 16 || t == 17 || t == 20) {
        if (!(im.I_Flags & 1)) wnd->SendLabelSettings();
        // A label kept as a bitmap is sent again even though the box is off, so it picks up the
        // new font and colours.
        if (ModuleTakesBmpLabels(link, id) && (keptBitmap || bmp)) SendBmpLabel(link, id, sid, k);
        wnd->RefreshLabelPlacement(0);
        if (G_ProductMode == 2 && bios >= kReadBackDate && !m.B_FullScreen[m_Output]) {
            GeometryReadBack(link, id, sid, k);
            wnd->ApplyGeometry(link, id, k, 0, sid, 0);
        }
        if (im.I_IsFullScreen == 0 && t != 17 && t != 20 && im.I_IsOpen)
            wnd->ApplyGeometry(link, id, k, 1, sid, 0);
    } else if (f == 13 || f == 14 || f == 18) {
        SendWindowLabel(link, id, sid, k);
    }
    // f.
    wnd->Invalidate(TRUE);
    wnd->Redraw();
    wnd->UpdateOutputWindows(link, id);
}

void D_SettingOSD::StyleTeqMember(int link, int id, int sid) {
    const tmodule& m = G_Module[link][id];
    const DWORD osd = ModuleOSDDate(link, id);
    int size = SizeSelection();
    // With four sizes the last index is 3, so a selection of 4 is lowered to it.
    if (osd >= kFourSizesOSD && size == 4) size = 3;
    if (osd < 0x20080101 && m.B_TEQInNSid[sid] != sid) return;
    ForEachMeterWindow(link, id, sid, [&](W_AnalogMeterWnd& w) {
        w.SetLabelStyle(size, FontRGB(Image()), BackRGB(Image()));
    });
}

// Applies the dialog's appearance to each member of the window group. The walk moves the option
// panel's selection along with it on the current link; Close() sets the selection back afterwards.
void D_SettingOSD::OkGroup() {
    m_BmpUnchanged = 0;
    const int group = Module().B_GroupIndex[m_Output];
    if (G_pControlWnd) {
        G_pControlWnd->RefreshCanvasAndInputStatus(group);
        // Stays set during the whole walk and is cleared at the end, so a new early return in this
        // function would have to clear it too.
        G_pControlWnd->m_IsGroupBusy = 1;
    }
    ForEachGroupMember(group, [&](int link, int id, int sid) {
        if (link == G_V.G_nCom)
            if (D_Option* p = Panel()) {
                // The panel counts modules from 1, the module table from 0.
                p->SelectModuleID(id + 1);
                p->SelectSubID(sid, 1);
            }
        tmodule& m = G_Module[link][id];
        const DWORD bios = ModuleBIOSDate(link, id), osd = ModuleOSDDate(link, id);
        const int f = m.I_Style & 0x7F;
        if (m.I_Style == 19) {
            StyleTeqMember(link, id, sid);
            return;
        }
        if (!((f >= 13 && f <= 18) || f == 20)) return;
        const int count = m.I_Style == 18 ? 4 : std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
        // The front image is handled first and then skipped in the loop, so each image is done
        // once. A front value outside the count is ignored and the loop covers all images.
        const int front = m.B_WndTop_ZOL4x[sid];
        if (front >= 0 && front < count) GroupImage(link, id, sid, front, bios, osd);
        for (int k = 0; k < count; ++k)
            if (k != front) GroupImage(link, id, sid, k, bios, osd);
    });
    // 3.
    ShowWindowGroupImages(m_Link, m_ID, m_Output);
    if (G_pControlWnd) G_pControlWnd->m_IsGroupBusy = 0;
}

// The group OK without a window group: it covers the modules found on this link, and only the
// output with the dialog's own number.
void D_SettingOSD::OkLink() {
    const bool bmp = BmpChecked();
    const int sel = SizeSelection();
    ForEachFoundModule(m_Link, [&](int id) {
        tmodule& m = G_Module[m_Link][id];
        const int f = m.I_Style & 0x7F;
        if (m.I_Style == 19 || !(f == 13 || f == 14 || f == 15 || f == 17 || f == 18)) return;
        const int count = std::clamp<int>(m.B_ImageCount[m_Output], 0, kImagesPerOutput);
        for (int k = 0; k < count; ++k) {
            timage& im = m.B_Image[m_Output][k];
            // 1. The text follows the bitmap flag: back to ANSI when it goes (a text that cannot be
            // ANSI keeps its bitmap label), to UTF-16 when it comes.
            bool bitmap = false;
            if (f == 15) {
                const bool had = ShowsBitmap(m, im);
                // The conversion runs only when the box is off, because || stops at a true left
                // side. A text that cannot become ANSI returns false and so keeps its bitmap
                // label.
                if (had)
                    bitmap = bmp || !BitmapTextToAnsi(im.I_LabelText, kTextField);
                else
                    bitmap = bmp && AnsiToBitmapText(im.I_LabelText, 16);
                im.I_LabelSize = Checked(IDC_LABEL_OUTSIDE) ? 0x80 : 0;
                im.I_Flags = 1;
                // The slot is computed from the loop's image k, since each image has its own.
                if (bitmap) im.I_Flags |= BitmapSlot(m_Output, k);
                im.I_LabelSize |= sel;
            } else {
                im.I_LabelSize = sel;
            }
            // 2.
            std::memcpy(FontRGB(im), FontRGB(Image()), 3);
            std::memcpy(BackRGB(im), BackRGB(Image()), 3);
            Transparency(m, m_Output) = Transparency(Module(), m_Output);
            TextTransparency(m, m_Output) = TextTransparency(Module(), m_Output);
            W_ImageWnd* wnd = Window(m_Link, id, m_Output, k);
            if (!wnd) continue;
            wnd->SetLabelFont(m_LabelFont, 0);
            // 3.
            if (im.I_Flags & 1) {
                if (f == 15) {
                    // The bitmap is sent only after an edit has cleared m_BmpUnchanged; otherwise
                    // refreshing the placement is enough.
                    if (ModuleBIOSDate(m_Link, id) > 0x20060101 && bitmap && !m_BmpUnchanged)
                        SendBmpLabel(m_Link, id, m_Output, k);
                    else
                        wnd->RefreshLabelPlacement(0);
                    if (im.I_IsFullScreen == 0) wnd->ApplyGeometry(m_Link, id, k, 1, m_Output, 0);
                } else {
                    SendWindowLabel(m_Link, id, m_Output, k);
                }
            }
            wnd->Invalidate(TRUE);
            wnd->Redraw();
            wnd->UpdateOutputWindows(m_Link, id);
        }
    });
}

void D_SettingOSD::OnOK() {
    CWaitCursor wait;
    // 2.
    if (EditorHoldsLabel()) ReadEditor();
    if (!m_GroupMode) {
        if (EditorHoldsLabel()) CutBitmapText();
        if (!CheckLabel(false)) return;
    }
    if (m_GroupMode) {
        // Close() repeats this condition to know that OkGroup ran, so the two have to stay the
        // same.
        if (G_IsSystem_agi == 1 && G_LinkInUse[m_Link])
            OkGroup();
        else
            OkLink();
    } else if (LabelShown()) {
        OkProcess();
    }
    RaiseMemberClocks();
    Close(IDOK);
}

// The common end of OK and Cancel. The label editor goes first, while the dialog it was created on
// still exists, and EndDialog comes last, after the redraws.
void D_SettingOSD::Close(int result) {
    JRP_DelLabelDialog(kLabelEditor);
    // 3. After a group OK: the TEQ members styled once more, the video members' windows redrawn.
    if (result == IDOK && m_GroupMode && G_IsSystem_agi == 1 && G_LinkInUse[m_Link]) {
        ForEachGroupMember(Module().B_GroupIndex[m_Output], [&](int link, int id, int sid) {
            if (G_Module[link][id].I_Style == 19)
                StyleTeqMember(link, id, sid);
            else
                RedrawOutput(link, id, sid);
        });
    }
    if (m_GroupMode) {
        // Puts the option panel back on the module and output the dialog was opened for, after
        // OkGroup may have moved it.
        if (D_Option* p = Panel()) {
            p->SelectModuleID(m_ID + 1);
            p->SelectSubID(m_Output, 1);
        }
    } else if (result == IDOK && LabelShown()) {
        RedrawOutput(m_Link, m_ID, m_Output);
    }
    EndDialog(result);
}

void D_SettingOSD::OnUpdate() {
    tmodule& m = Module();
    timage& im = Image();
    // 1.
    m_Edited = 1;
    // The label is sent here, so a following OK sends it again only after another edit or for a
    // bitmap label. m_Edited stays 1 so that Cancel still sends the old label back.
    m_Unchanged = 1;
    // 2.
    if (EditorHoldsLabel()) {
        ReadEditor();
        CutBitmapText();
    }
    // 3.
    if (!CheckLabel(true)) return;
    // 4.
    CharCount(im) = BYTE(std::min<std::size_t>(m_Lines[0].size(), 255));
    im.OSDString[0] = m_Lines[0];
    im.I_LabelSize = (Checked(IDC_LABEL_OUTSIDE) ? 0x80 : 0) | SizeSelection();
    // Row 12 is stored as 120 here and not as 122, but OnInitDialog reads it back as 12 as well:
    // 120 * 0.09803922 + 0.5 truncates to 12.
    Offset(im) = (24 - m_PosY) * 10;
    // The palette indices share their words with the newer families' offset: older families only.
    if (Older()) {
        im.I_LabelFontColor() = m_FontColor;
        im.I_LabelBackColor() = m_BackColor;
    }
    // Has to follow the assignment of I_LabelSize above, which clears this bit.
    if (m_BiosDate > 0x20060107 && Checked(IDC_FILL_BACKGROUND)) im.I_LabelSize |= 0x40;
    W_ImageWnd* wnd = Window(m_Link, m_ID, m_Output, m_ImageIndex);
    if (!wnd) return;
    wnd->SetLabelFont(m_LabelFont, 0);
    // 5.
    if (TakesBmpLabels() && BmpChecked()) {
        m_BmpUnchanged = 1;
        // Keeps only the shown bit and sets the slot afresh, so no bits of an earlier slot are
        // left over.
        if (Family() == 15) im.I_Flags = (im.I_Flags & 1) | BitmapSlot(m_Output, m_ImageIndex);
        SendBmpLabel(m_Link, m_ID, m_Output, m_ImageIndex);
        if (((im.I_AspectMode & 0x80) || (Family() == 15 && (im.I_LabelSize & 0x80))) &&
            !m.B_FullScreen[m_Output])
            wnd->ApplyGeometry(m_Link, m_ID, m_ImageIndex, 1, m_Output, 0);
    } else {
        wnd->RefreshLabelPlacement(0);
    }
    // 6.
    if (G_ProductMode == 2 && m_BiosDate >= kReadBackDate && !m.B_FullScreen[m_Output]) {
        // Takes over the rates the module reports before the window is placed by them.
        GeometryReadBack(m_Link, m_ID, m_Output, m_ImageIndex);
        wnd->ApplyGeometry(m_Link, m_ID, m_ImageIndex, 0, m_Output, 0);
    }
    // 7.
    wnd->Redraw();
    wnd->Invalidate(TRUE);
    BringFrontLayerToTop();
}

// The dialog edits the module table directly, so Cancel has to restore it field by field and then,
// if something was edited, send the old state to the module again. A label that was not shown has
// nothing to restore.
void D_SettingOSD::OnCancel() {
    CWaitCursor wait;
    tmodule& m = Module();
    timage& im = Image();
    const int f = Family(), t = Type();
    if (LabelShown()) {
        // 1.
        im.I_Flags = f == 15 ? (m_SavedFlags & 0xFF) : m_SavedFlags;
        im.I_LabelSize = m_SavedSize;
        Column(im) = m_SavedColumn;
        Row(im) = m_SavedRow;
        Offset(im) = m_SavedOffset;
        Transparency(m, m_Output) = m_SavedTransparency;
        TextTransparency(m, m_Output) = m_SavedTextTransparency;
        ColorPreset(m) = m_SavedPreset;
        if (f >= 13 && f != 19) {
            std::memcpy(FontRGB(im), m_SavedFontRGB, 3);
            std::memcpy(BackRGB(im), m_SavedBackRGB, 3);
            Align(im) = m_SavedAlign;
        }
        // The font dialog has already written the ini file and the other modules' fonts, so both
        // are set back to the saved font.
        if (m_FontDialogUsed) {
            WriteLabelFont(G_InitialDataIni, m_SavedFont);
            ApplyLabelFontEverywhere(m_SavedFont, [](int link, int id) {
                const int fam = G_Module[link][id].I_Style & 0x7F;
                return fam == 15 || fam == 16;
            });
        }
        W_ImageWnd* wnd = Window(m_Link, m_ID, m_Output, m_ImageIndex);
        if (wnd) wnd->SetLabelFont(m_SavedFont, 0);
        m_LabelFont = m_SavedFont;
        // Every family's text is put back: line 1 was written live.
        std::memcpy(im.I_LabelText, m_SavedLabel, kLabelBytes);
        // A module whose dialog was opened and cancelled without an edit is not sent anything.
        if ((f == 15 || t == 17 || f == 18 || t == 20) && m_Edited && wnd) {
            if (!(im.I_Flags & 1)) wnd->SendLabelSettings();
            // Relies on the restored flags, because the check box may show a state that was just
            // cancelled. The global function is called directly, which leaves out the geometry
            // step of the member function.
            if (TakesBmpLabels() && ShowsBitmap(m, im)) {
                if (::SendBmpLabel(this, m_Link, m_ID, m_Output, m_ImageIndex, m_LabelFont,
                                   ImageBmpLabelForm(m_Link, m_ID, m_Output, m_ImageIndex)))
                    G_BMPLabelWritten = 1;
            }
            wnd->RefreshLabelPlacement(0);
            if (G_ProductMode == 2 && m_BiosDate >= kReadBackDate) {
                // Sends the image number followed by bits 5 and 4 of I_AspectMode, each as 0 or 1:
                // a mode of 0x20 gives 1 and 0.
                BYTE bits[3] = {BYTE(m_ImageIndex), BYTE((im.I_AspectMode >> 5) & 1),
                                BYTE((im.I_AspectMode >> 4) & 1)};
                G_ZOLNet[m_Link].RUV_ANY(m_ID, 46, bits, BYTE(m_ImageIndex));
                GeometryReadBack(m_Link, m_ID, m_Output, m_ImageIndex);
            }
            // Comes after the read-back, which overwrites the rates, so that the saved rectangle
            // has the last word.
            if (im.I_IsFullScreen == 0) RestoreWindowGeometry();
            RedrawOutput(m_Link, m_ID, m_Output);
        }
    }
    // 3.
    RaiseMembersFullScreenLastFirst();
    Close(IDCANCEL);
}

// Depends on m_SavedWindowRect, which OnInitDialog fills only for some types. The condition in
// OnCancel lets through only types from that set.
void D_SettingOSD::RestoreWindowGeometry() {
    tmodule& m = Module();
    const tsize out = m.B_OutputSize[m_Output];
    const RECT& r = m_SavedWindowRect;
    // Turns the saved pixels back into rates with the output size in force now; the window is then
    // placed from those rates.
    SetImageRates(m_Link, m_ID, m_ImageIndex, r.left, r.top, r.right, r.bottom, out.width, out.height,
                  m_Output);
    if (W_ImageWnd* wnd = Window(m_Link, m_ID, m_Output, m_ImageIndex)) {
        wnd->ApplyGeometry(m_Link, m_ID, m_ImageIndex, 0, m_Output, 0);
        wnd->Invalidate(TRUE);
    }
}
