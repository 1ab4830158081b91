// The crop size dialog applying its values: Update, OK and Cancel in crop mode, the window-group
// refresh and the preview.
#include <algorithm>
#include <string>

#include "imagewnd/crop/crop_support.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "output/command_result.h"
#include "output/setting_crop_size.h"
#include "platform/c_number_text.h"
#include "platform/dc.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"

namespace {

// Carries the crop from the dialog to the image record, the module and the window on screen.
// Update, OK and Cancel each test the modes in turn, and at most one of them matches. ApplyCrop
// settles the four edges, works out the window that goes with them and stores both as rates;
// SendCrop then works from the stored record, so the rates must be written before it is called.
// The preview is painted from the same edge fields.
constexpr BYTE kLockAspectBit = 0x80;
constexpr UINT kBusyCursor = 186;
constexpr COLORREF kPreviewBlue = RGB(0, 0, 255);

int Trunc(double v) {
    return static_cast<int>(v);
}

// Excludes product mode 3, where BrennicMode takes over mode 0, so the two tests cannot both hold.
bool CropMode(int mode) {
    return mode == 0 && G_ProductMode != 3;
}

} // namespace

const MessageMap* D_SettingCropSize::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_HSCROLL, &D_SettingCropSize::OnHScroll>(),
                                    OnMessage<WM_VSCROLL, &D_SettingCropSize::OnVScroll>(),
                                    OnMessage<WM_PAINT, &D_SettingCropSize::OnPaint>(),
                                    OnCommand<&D_SettingCropSize::OnUpdate>(IDC_UPDATE),
                                    OnCommand<&D_SettingCropSize::OnEditChange>(IDC_EDIT_L, EN_CHANGE),
                                    OnCommand<&D_SettingCropSize::OnEditChange>(IDC_EDIT_R, EN_CHANGE),
                                    OnCommand<&D_SettingCropSize::OnEditChange>(IDC_EDIT_T, EN_CHANGE),
                                    OnCommand<&D_SettingCropSize::OnEditChange>(IDC_EDIT_B, EN_CHANGE),
                                    OnCommand<&D_SettingCropSize::OnEnable>(IDC_ENABLE),
                                    OnCommand<&D_SettingCropSize::OnMarkers>(IDC_MARKERS),
                                    OnCommand<&D_SettingCropSize::OnDefault>(IDC_DEFAULT),
                                }};
    return &map;
}

// The results are dropped because a failed apply has already shown its message and the dialog
// stays open anyway.
void D_SettingCropSize::OnUpdate() {
    if (CropMode(m_nMode)) ApplyCrop(false);
    if (m_nMode == 1) ApplySafe();
    if (BrennicMode()) ApplyBrennic(false);
}

// Without a change the dialog closes and nothing is stored or sent. A text that is not a number
// returns before CDialog::OnOK, so the dialog stays open for correction.
void D_SettingCropSize::OnOK() {
    if (CropMode(m_nMode) && m_bChanged && !ApplyCrop(true)) return;
    if (m_nMode == 1 && m_bChanged) StoreSafe();
    if (BrennicMode() && m_bChanged && !ApplyBrennic(true)) return;
    CDialog::OnOK();
}

// What was shown or sent goes back to the values of the opening; the window group is refreshed
// either way.
void D_SettingCropSize::OnCancel() {
    if (CropMode(m_nMode) && m_bChanged) {
        SetCursor(LoadAppCursor(kBusyCursor));
        timage& im = Image();
        // The opening edges are pixels and are divided back into rates, while the window's rates
        // were kept as rates and are copied straight.
        im.I_CropSourceLeftRate = m_dOrgLeft / W;
        im.I_CropSourceTopRate = m_dOrgTop / H;
        im.I_CropSourceRightRate = m_dOrgRight / W;
        im.I_CropSourceBottomRate = m_dOrgBottom / H;
        im.I_CropGoalLeftRate = m_OrgGoalRate[0];
        im.I_CropGoalTopRate = m_OrgGoalRate[1];
        im.I_CropGoalRightRate = m_OrgGoalRate[2];
        im.I_CropGoalBottomRate = m_OrgGoalRate[3];
        // The stored switch goes out unchanged. ApplyCrop adds bit 0 only to what it sends, so
        // I_IsCrop itself needs no restoring.
        SendCrop(static_cast<BYTE>(im.I_IsCrop & 0xFF));
    }
    if (m_nMode == 1 && m_bChanged) RestoreSafe();
    if (BrennicMode() && m_bChanged) RestoreBrennic();
    // Follows the restore, so the group is refreshed with the window already back in place.
    RefreshWindowGroup();
    CDialog::OnCancel();
}

// Reads all four texts before a caller changes any edge. The first bad one shows the message and
// ends the loop, leaving the edges as they were.
bool D_SettingCropSize::ReadNumberEdits(std::string texts[4]) {
    for (const Edge e : {kLeft, kTop, kRight, kBottom}) {
        texts[e] = m_Edit[e].GetWindowText();
        if (!IsNumberText(texts[e])) {
            MessageBox(this, "Check input number again...", "Error", MB_ICONHAND);
            return false;
        }
    }
    return true;
}

bool D_SettingCropSize::ApplyCrop(bool ok) {
    const tmodule& m = Module();
    timage& im = Image();
    // After a slider movement the edges are used as they stand and the edits are not parsed, which
    // spares them the rounding of the two-decimal text.
    if (m_bFromSlider) {
        m_bFromSlider = 0;
    } else if (m_bFromEdit) {
        std::string texts[4];
        if (!ReadNumberEdits(texts)) return false;
        // A typed percentage becomes whole pixels: 33.33 with W 1920 gives 639.936, plus 0.5 and
        // cut, so 640.
        for (const Edge e : {kLeft, kTop, kRight, kBottom})
            Value(e) = Trunc(CTextDouble(texts[e].c_str()) * Size(e) * 0.01 + 0.5);
        ClampTypedCrop(&m_dLeft, &m_dTop, &m_dRight, &m_dBottom, W, H, {m_nMinWidth, m_nMinHeight});
        // Shows the edges as clamped, which may differ from what was typed. The flag is cleared
        // after this because the new texts raise EN_CHANGE.
        ShowValues();
        m_bFromEdit = 0;
    }
    SetCursor(LoadAppCursor(kBusyCursor));

    const RECT& win = m_rcWindow;
    const int w = win.right - win.left, h = win.bottom - win.top;
    // Style 17 cuts the opening window by the same fractions as the source. With a window from 100
    // to 900 and the left edge at a quarter of W, the new left is 100 + 800 / 4 = 300, before
    // WindowEdge adjusts it.
    if (m.I_Style == 17) {
        im.I_CropGoalLeftRate = WindowEdge(win.left + w * m_dLeft / W, G_ProductMode, !ok) / double(W);
        im.I_CropGoalRightRate = WindowEdge(win.left + w * m_dRight / W, G_ProductMode, !ok) / double(W);
        im.I_CropGoalTopRate = (win.top + h * m_dTop / H) / H;
        im.I_CropGoalBottomRate = (win.top + h * m_dBottom / H) / H;
    } else {
        // The window follows the whole-source frame; at the output's edges the crop follows the window.
        im.I_CropGoalLeftRate = m_dLeft / W * m_dSrcWidth + m_dSrcLeft;
        // With a frame left of -0.25 and a frame width of 1, a right edge at 0.75 of W puts the
        // window's right at 0.5.
        im.I_CropGoalRightRate = m_dRight / W * m_dSrcWidth + m_dSrcLeft;
        im.I_CropGoalTopRate = m_dTop / H * m_dSrcHeight + m_dSrcTop;
        im.I_CropGoalBottomRate = m_dBottom / H * m_dSrcHeight + m_dSrcTop;
        // A window edge left of the output is pinned to 0 and the crop edge solved back from the
        // same formula. With W 1920, frame left -0.25 and frame width 1 that gives 480.
        if (im.I_CropGoalLeftRate < 0) {
            im.I_CropGoalLeftRate = 0;
            m_dLeft = Trunc(-(W * m_dSrcLeft) / m_dSrcWidth);
            ShowValue(kLeft);
        }
        if (im.I_CropGoalTopRate < 0) {
            im.I_CropGoalTopRate = 0;
            m_dTop = Trunc(-(H * m_dSrcTop) / m_dSrcHeight);
            ShowValue(kTop);
        }
        // The same at the far side, solved for 1: with W 1920, frame left -0.25 and frame width 2
        // the edge becomes 1920 * 1.25 / 2 = 1200.
        if (im.I_CropGoalRightRate > 1) {
            im.I_CropGoalRightRate = 1;
            m_dRight = Trunc(W * (1 - m_dSrcLeft) / m_dSrcWidth);
            ShowValue(kRight);
        }
        if (im.I_CropGoalBottomRate > 1) {
            im.I_CropGoalBottomRate = 1;
            m_dBottom = Trunc(H * (1 - m_dSrcTop) / m_dSrcHeight);
            ShowValue(kBottom);
        }
    }
    // Done on Update only; OK takes the height as it stands.
    if (!ok && (im.I_AspectMode & kLockAspectBit)) {
        // The height follows the width, below T; one that would leave the source moves T up.
        const double height = Trunc((m_dRight - m_dLeft) * 100 / W * H * 0.01 + 0.5);
        // The height gets the percentage of H that the width has of W. With 1920 by 1080 a width
        // of 960 gives 540; T at 700 would end at 1240, so T moves to 540 and B lands on 1080.
        if (m_dTop + height > H) {
            m_dTop = std::max(0.0, H - height);
            ShowValue(kTop);
        }
        m_dBottom = m_dTop + height;
        ShowValue(kBottom);
    }
    // Stored only after the corrections above, so record, controls and module agree on the edges.
    im.I_CropSourceLeftRate = m_dLeft / W;
    im.I_CropSourceTopRate = m_dTop / H;
    im.I_CropSourceRightRate = m_dRight / W;
    im.I_CropSourceBottomRate = m_dBottom / H;
    SendCrop(static_cast<BYTE>((im.I_IsCrop | 1) & 0xFF));
    RefreshWindowGroup();
    InvalidatePreview();
    // Tells OK that there is something to apply and Cancel that there is something to undo.
    m_bChanged = 1;
    return true;
}

// The stored crop to a ZOL-8000 (other types take none), then the window moved and sent.
void D_SettingCropSize::SendCrop(BYTE flags) {
    const tmodule& m = Module();
    const timage& im = Image();
    // Built from the stored rates, not from the dialog's edges, which is why Cancel can use this
    // method after writing the old rates back.
    RECT crop{};
    ModuleRateToRect1366(m_nLink, m_nID, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                         im.I_CropSourceRightRate, im.I_CropSourceBottomRate, W, H, &crop);
    if (m.I_Style == 17)
        TraceFailedCommand("ZOL_8000_Crop", m_nLink, m_nID,
                           G_ZOLNet[m_nLink].ZOL_8000_Crop(m_nID, m_nWindow, crop, flags));
    // The slot can be empty; then only the command to the module is sent.
    if (W_ImageWnd* wnd = G_pImageWnd[m_nLink][m_nID][m_nOutput][m_nWindow])
        wnd->ApplyGeometry(m_nLink, m_nID, m_nWindow, 1, m_nOutput, 0);
}

void D_SettingCropSize::RefreshWindowGroup() {
    const int group = OutputGroup(Module(), m_nOutput);
    // The members are shown again only if the first call reports true.
    if (GroupFullScreenToBack(group)) ShowGroupMembersBehind(group, m_nLink);
}

// The black frame in client coordinates.
RECT D_SettingCropSize::PreviewRect() const {
    // Stays all zero if the control is not found. GetWindowRect gives screen coordinates, so they
    // are converted for drawing in the dialog.
    RECT r{};
    if (CWnd* frame = GetDlgItem(IDC_PREVIEW)) {
        frame->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

void D_SettingCropSize::InvalidatePreview() {
    CRect r(PreviewRect());
    // Takes in a small margin around the frame; TRUE erases the background, so the previous
    // rectangle does not remain.
    r.InflateRect(2, 2);
    InvalidateRect(&r, TRUE);
}

void D_SettingCropSize::OnPaint() {
    // Created before the mode tests, because it validates the update region; without it Windows
    // would keep sending WM_PAINT when nothing is drawn.
    CPaintDC dc(this);
    if (m_nMode == 1 || BrennicMode()) return PaintPercent(dc);
    if (!CropMode(m_nMode)) return;
    const RECT f = PreviewRect();
    const int fw = f.right - f.left, fh = f.bottom - f.top;
    // The edges are scaled to the frame and drawn 2 pixels inside. With a frame 200 wide at left
    // 10, a crop from 480 to 1440 of W 1920 runs from 62 to 158.
    const RECT r{Trunc(fw * m_dLeft / W) + f.left + 2, Trunc(fh * m_dTop / H) + f.top + 2,
                 Trunc(fw * m_dRight / W) + f.left - 2, Trunc(fh * m_dBottom / H) + f.top - 2};
    dc.Draw3dRect(r, kPreviewBlue, kPreviewBlue);
}
