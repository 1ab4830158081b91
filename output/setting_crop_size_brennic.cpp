// The crop size dialog in product mode 3: the crop of the image's source or the module's keying
// rectangle in 0.01 % (0 to 10000), with "Enable" and "Default". The keying block is the module's
// one, in image 0 of output 0.
#include <algorithm>
#include <string>

#include "imagewnd/crop/crop_support.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "output/setting_crop_size.h"
#include "platform/c_number_text.h"
#include "platform/user_dialogs.h"
#include "startup/startup_state.h"

namespace {

// Runs the dialog with edges in percent, while sliders and the words sent count in hundredths of a
// percent. m_bKeying chooses the target: the keying block, or the crop rates of the edited image
// with their switch in image 0. Update only sends, OK stores and sends, and Cancel stores and
// sends the opening values. InitBrennicMode must come first, since it records those values and
// whether the key rectangle began at the full frame, which decides if the window follows it.
constexpr double kUpdateGap = 10, kOKGap = 0.1;
constexpr UINT kEdgeControls[] = {D_SettingCropSize::IDC_SLIDER_L, D_SettingCropSize::IDC_SLIDER_R,
                                  D_SettingCropSize::IDC_SLIDER_T, D_SettingCropSize::IDC_SLIDER_B,
                                  D_SettingCropSize::IDC_EDIT_L,   D_SettingCropSize::IDC_EDIT_R,
                                  D_SettingCropSize::IDC_EDIT_T,   D_SettingCropSize::IDC_EDIT_B};

int Trunc(double v) {
    return static_cast<int>(v);
}

// The gap between two edges; a high edge pushed past 100 stays at 100 and the low edge moves.
void KeepGap(double& low, double& high, double gap) {
    // With gap 10, a pair of 50 and 55 becomes 50 and 60. A pair of 95 and 97 first becomes 95 and
    // 105, then is pulled back to 90 and 100.
    if (low + gap > high) high = low + gap;
    if (high - gap < low) low = high - gap;
    if (high > 100) {
        high = 100;
        low = std::min(low, high - gap);
    }
}

} // namespace

bool D_SettingCropSize::BrennicMode() const {
    return m_nMode == 0 && G_ProductMode == 3;
}

void D_SettingCropSize::InitBrennicMode() {
    // Set before Image() is called, because that method indexes with the output.
    m_nOutput = 0;
    const tmodule& m = Module();
    const troi& key = m.B_Image[0][0].I_ROI;
    const timage& im = Image();
    GetDlgItem(IDC_MARKERS)->ShowWindow(SW_HIDE);
    EnableDlgItem(IDC_MARKERS, FALSE);
    m_bFromSlider = m_bFromEdit = 0;
    m_nHStep = m_nVStep = 2;
    for (const Edge e : {kLeft, kTop, kRight, kBottom}) {
        CSliderCtrl& s = m_Slider[e];
        s.SetRange(0, 10000, TRUE);
        s.SetPageSize(2);
        s.SetLineSize(2);
        s.SetTicFreq(200);
    }
    bool enabled = false;
    if (m_bKeying) {
        m_nOrgEnable = key.on;
        // Exactly, to the hundredth the words hold.
        for (const Edge e : {kLeft, kTop, kRight, kBottom})
            Value(e) = key.Word(e) / 100.0;
        SetWindowText("Setting Crop Size (Keying)");
        // Remembered from the opening: while it is set, changes to the key rectangle are copied to
        // the window rectangle too. The exact comparison holds because 10000 / 100.0 is exactly
        // 100.
        m_bKeyFullFrame = m_dLeft == 0 && m_dTop == 0 && m_dRight == 100 && m_dBottom == 100 ? 1 : 0;
        enabled = key.on != 0;
    } else {
        // The switch is read from image 0 even when another image is edited, while the rates below
        // come from that image.
        m_nOrgEnable = m.B_Image[0][0].I_IsCrop & 0xFFFF;
        // In this mode the rate fields hold 0 to 10000 and not 0 to 1 as in crop mode, so 2500
        // becomes 25 percent.
        m_dLeft = im.I_CropSourceLeftRate * 0.01;
        m_dTop = im.I_CropSourceTopRate * 0.01;
        m_dRight = im.I_CropSourceRightRate * 0.01;
        m_dBottom = im.I_CropSourceBottomRate * 0.01;
        enabled = (m.B_Image[0][0].I_IsCrop & 1) != 0;
    }
    m_dOrgLeft = m_dLeft;
    m_dOrgTop = m_dTop;
    m_dOrgRight = m_dRight;
    m_dOrgBottom = m_dBottom;
    for (const Edge e : {kLeft, kTop, kRight, kBottom}) {
        m_Slider[e].SetPos(Trunc(Value(e) * 100));
        m_Edit[e].SetWindowText(CFormat("%.2f", Value(e)));
    }
    // With the switch off the sliders and edits start greyed, and only the check box can bring
    // them back.
    if (enabled)
        CheckDlgButton(IDC_ENABLE, BST_CHECKED);
    else
        for (const UINT id : kEdgeControls)
            EnableDlgItem(static_cast<int>(id), FALSE);
    EnableDlgItem(IDC_DEFAULT, TRUE);
}

// Takes a slider position in hundredths and moves only that edge, never its partner. With R at 60,
// a left position of 5500 means 55, which is past 50, so L becomes 50, the slider is set to 5000
// and the result is false.
bool D_SettingCropSize::TakeBrennicSliderValue(Edge edge, int p) {
    const double v = p * 0.01;
    const bool horizontal = edge == kLeft || edge == kRight;
    double& low = horizontal ? m_dLeft : m_dTop;
    double& high = horizontal ? m_dRight : m_dBottom;
    bool clamped = false;
    if (edge == kLeft || edge == kTop) {
        clamped = v >= high - kUpdateGap;
        low = clamped ? high - kUpdateGap : v;
    } else {
        clamped = !(v > low + kUpdateGap);
        high = clamped ? low + kUpdateGap : v;
    }
    // Only a clamped value needs the slider moved; otherwise it already stands where the value
    // says.
    if (clamped) m_Slider[edge].SetPos(Trunc(Value(edge) * 100));
    m_Edit[edge].SetWindowText(CFormat("%.2f", Value(edge)));
    InvalidatePreview();
    return !clamped;
}

// The keying block as the module gets it: the switch, the rectangle, the window rectangle (the key
// rectangle again while it started at the full frame) and the background colour.
void D_SettingCropSize::SendBrennic(const WORD words[4], BYTE enable) {
    const troi& key = Module().B_Image[0][0].I_ROI;
    if (m_bKeying) {
        // Works on a copy, so sending from Update leaves the stored keying block as it was for
        // Cancel.
        troi block = key;
        block.on = enable;
        for (int k = 0; k < 4; ++k) {
            block.SetWord(k, words[k]);
            // Words 0 to 3 are the key rectangle and 4 to 7 the window rectangle.
            if (m_bKeyFullFrame) block.SetWord(4 + k, words[k]);
        }
        SendKeyingBlock(m_nLink, m_nID, block);
        return;
    }
    const RECT crop{words[0], words[1], words[2], words[3]};
    G_ZOLNet[m_nLink].ZOL_8000_Crop(m_nID, m_nWindow, crop, enable);
}

// The image window on the key rectangle of the canvas.
void D_SettingCropSize::PlaceOnKey(const WORD words[4]) {
    W_ImageWnd* w = G_pImageWnd[m_nLink][m_nID][0][m_nWindow];
    // There may be no window for this slot, and then nothing has to be moved.
    if (!w) return;
    const RECT& c = Module().B_CanvasRect[0];
    const int cw = c.right - (G_LeftOffset + G_RightOffset + c.left);
    const int ch = c.bottom - (G_TopOffset + G_FrameHeight + c.top);
    // Words are ten-thousandths of the usable canvas. On a width of 1000, words 2500 and 7500 give
    // x 250 and a width of 750 - 250 = 500.
    const int x = Trunc(words[0] * 0.0001 * cw), y = Trunc(words[1] * 0.0001 * ch);
    w->MoveWindow(x, y, Trunc(words[2] * 0.0001 * cw - x), Trunc(words[3] * 0.0001 * ch - y), TRUE);
}

bool D_SettingCropSize::ApplyBrennic(bool ok) {
    std::string texts[4];
    // Checked before anything is changed, so a bad text leaves edges, record and module alone.
    if (!ReadNumberEdits(texts)) return false;
    for (const Edge e : {kLeft, kTop, kRight, kBottom})
        Value(e) = std::clamp(CTextDouble(texts[e].c_str()), 0.0, 100.0);
    // Update keeps a wider gap than OK: 50 and 55 become 50 and 60 on Update but stay as they are
    // on OK.
    const double gap = ok ? kOKGap : kUpdateGap;
    KeepGap(m_dLeft, m_dRight, gap);
    KeepGap(m_dTop, m_dBottom, gap);
    for (const Edge e : {kLeft, kTop, kRight, kBottom}) {
        m_Slider[e].SetPos(Trunc(Value(e) * 100));
        // The text is only for show; the words below are made from the values, so OK's single
        // decimal does not shorten what is sent.
        m_Edit[e].SetWindowText(CFormat(ok ? "%.1f" : "%.2f", Value(e)));
    }
    InvalidatePreview();
    m_bChanged = 1;
    // Cleared after the edits were rewritten, since that raises EN_CHANGE.
    m_bFromEdit = 0;
    const BYTE enable = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED ? 1 : 0;
    WORD words[4];
    for (const Edge e : {kLeft, kTop, kRight, kBottom})
        words[e] = static_cast<WORD>(Trunc(Value(e) * 100));
    tmodule& m = Module();
    timage& zero = m.B_Image[0][0];
    // OK writes the keying block into the record first and then sends the record itself.
    if (ok && m_bKeying) {
        zero.I_ROI.on = enable;
        for (int k = 0; k < 4; ++k) {
            zero.I_ROI.SetWord(k, words[k]);
            if (m_bKeyFullFrame) zero.I_ROI.SetWord(4 + k, words[k]);
        }
        // The window's own rates follow as well, here as parts of 1: word 2500 is stored as 0.25.
        if (m_bKeyFullFrame) {
            zero.I_CropGoalLeftRate = words[0] * 0.0001;
            zero.I_CropGoalTopRate = words[1] * 0.0001;
            zero.I_CropGoalRightRate = words[2] * 0.0001;
            zero.I_CropGoalBottomRate = words[3] * 0.0001;
        }
        SendKeyingBlock(m_nLink, m_nID, zero.I_ROI);
        return true;
    }
    if (ok) {
        const double values[4] = {m_dLeft, m_dTop, m_dRight, m_dBottom};
        StoreBrennicCrop(values, enable);
        return true;
    }
    // Update stops at sending; the record still holds the last stored values.
    SendBrennic(words, enable);
    if (m_bKeying && m_bKeyFullFrame) PlaceOnKey(words);
    return true;
}

// Cancel after a change: the opening switch and rectangle stored and sent again.
void D_SettingCropSize::RestoreBrennic() {
    tmodule& m = Module();
    timage& zero = m.B_Image[0][0];
    // Percent back to hundredths, the unit of the keying words: 25 becomes 2500.
    const WORD words[4] = {WORD(Trunc(m_dOrgLeft * 100)), WORD(Trunc(m_dOrgTop * 100)),
                           WORD(Trunc(m_dOrgRight * 100)), WORD(Trunc(m_dOrgBottom * 100))};
    if (m_bKeying) {
        zero.I_ROI.on = static_cast<BYTE>(m_nOrgEnable & 0xFF);
        for (int k = 0; k < 4; ++k)
            zero.I_ROI.SetWord(k, words[k]);
        SendKeyingBlock(m_nLink, m_nID, zero.I_ROI);
        PlaceOnKey(words);
        return;
    }
    const double values[4] = {m_dOrgLeft, m_dOrgTop, m_dOrgRight, m_dOrgBottom};
    // Hands back the switch with all the bits kept at opening, not just bit 0.
    StoreBrennicCrop(values, m_nOrgEnable);
}

void D_SettingCropSize::StoreBrennicCrop(const double values[4], int isCrop) {
    timage& zero = Module().B_Image[0][0];
    timage& im = Image();
    // The switch goes to image 0 and the rates to the edited image. Both are written before the
    // send, which takes its words and its flag byte from them.
    zero.I_IsCrop = isCrop;
    // From percent to the stored unit, the reverse of the opening: 25 becomes 2500.
    im.I_CropSourceLeftRate = values[kLeft] * 100;
    im.I_CropSourceTopRate = values[kTop] * 100;
    im.I_CropSourceRightRate = values[kRight] * 100;
    im.I_CropSourceBottomRate = values[kBottom] * 100;
    const WORD rates[4] = {WORD(Trunc(im.I_CropSourceLeftRate)), WORD(Trunc(im.I_CropSourceTopRate)),
                           WORD(Trunc(im.I_CropSourceRightRate)), WORD(Trunc(im.I_CropSourceBottomRate))};
    SendBrennic(rates, static_cast<BYTE>(zero.I_IsCrop & 0xFF));
}

// Default: the full frame shown and sent with the "Enable" state; only the keying switch is stored.
void D_SettingCropSize::OnDefault() {
    // The button is in the message map for all modes, so the mode is tested here.
    if (!BrennicMode()) return;
    m_dLeft = m_dTop = 0;
    m_dRight = m_dBottom = 100;
    for (const Edge e : {kLeft, kTop, kRight, kBottom}) {
        m_Slider[e].SetPos(Trunc(Value(e) * 100));
        m_Edit[e].SetWindowText(CFormat("%.2f", Value(e)));
    }
    InvalidatePreview();
    m_bChanged = 1;
    const BYTE enable = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED ? 1 : 0;
    const WORD full[4] = {0, 0, 10000, 10000};
    if (m_bKeying) {
        Module().B_Image[0][0].I_ROI.on = enable;
        // The flag is cleared only for this one send and then put back, so a later Update treats
        // the window rectangle as before.
        const bool fullFrame = m_bKeyFullFrame;
        m_bKeyFullFrame = 0; // the window rectangle goes as it is
        SendBrennic(full, enable);
        m_bKeyFullFrame = fullFrame;
        return;
    }
    SendBrennic(full, enable);
}
