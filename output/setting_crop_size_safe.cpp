// The crop size dialog in safe-area mode: the safe area of one image in percent, sent live; OK stores
// it for that image or for every image of the group's family-15 and 20 members; Cancel sends the
// opening values again.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "controlwnd/group_walk.h"
#include "controlwnd/module_command_steps.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/safe_area_payload.h"
#include "output/setting_crop_size.h"
#include "platform/c_number_text.h"
#include "platform/dc.h"
#include "startup/startup_state.h"

namespace {

// Keeps the edges in percent and converts them to the record's four words when sending or storing.
// Update sends words made from the controls without storing them, OK writes words and flags to the
// record, and Cancel puts the opening ones back. All sends pass through SendSafe, which takes the
// 4:3 switch from the record, so that switch must be stored before the call. Product mode 3 uses
// another scale and other limits, chosen by Tenths(). InitSafeMode has to run first to save the
// opening state.
constexpr COLORREF kPreviewBlue = RGB(0, 0, 255);
// The controls that follow the "Enable" box, including the step buttons. The box itself is left
// out, or it could not be checked again.
constexpr UINT kSafeControls[] = {
    D_SettingCropSize::IDC_SLIDER_L, D_SettingCropSize::IDC_SLIDER_R, D_SettingCropSize::IDC_SLIDER_T,
    D_SettingCropSize::IDC_SLIDER_B, D_SettingCropSize::IDC_EDIT_L,   D_SettingCropSize::IDC_EDIT_R,
    D_SettingCropSize::IDC_EDIT_T,   D_SettingCropSize::IDC_EDIT_B,   D_SettingCropSize::IDC_L_MINUS,
    D_SettingCropSize::IDC_L_PLUS,   D_SettingCropSize::IDC_R_MINUS,  D_SettingCropSize::IDC_R_PLUS,
    D_SettingCropSize::IDC_T_MINUS,  D_SettingCropSize::IDC_T_PLUS,   D_SettingCropSize::IDC_B_MINUS,
    D_SettingCropSize::IDC_B_PLUS,
};
// The record keeps L, R, T, B; the dialog's edges are L, T, R, B.
constexpr int kWordOf[4] = {0, 2, 1, 3};

int Trunc(double v) {
    return static_cast<int>(v);
}

bool Tenths() {
    return G_ProductMode == 3;
}

// The gap an edge pair keeps: 1 % in product mode 3 (Update and the sliders), else 5 %.
double Gap() {
    return Tenths() ? 1 : 5;
}

// Typed values: R above L by `gap` (or 95 and 100 when L is above 95); the same for B and T.
void SpreadPair(double& low, double& high, double gap, bool strict) {
    // The strict test spreads a pair that is merely too close, the other only one that is equal or
    // crossed. With gap 5, 50 and 52 become 50 and 55 when strict and stay as they are otherwise.
    const bool close = strict ? high - low < gap : high <= low;
    if (!close) return;
    if (low <= 100 - gap) {
        high = low + gap;
    } else {
        low = 100 - gap;
        high = 100;
    }
}

} // namespace

void D_SettingCropSize::InitSafeMode() {
    timage& im = Image();
    // The whole flag byte is saved, not only bit 0, so Cancel can restore the other bits too.
    m_nOrgEnable = im.I_CropKey.Bytes[0];
    m_nOrg43 = im.I_SafeArea.I_Show43 & 0xFF;
    CheckDlgButton(IDC_MARKERS, im.I_SafeArea.I_Show43 == 1 ? BST_CHECKED : BST_UNCHECKED);
    SetWindowText("Safe Area");
    EnableDlgItem(IDC_ENABLE, TRUE);
    // Both start at 0, so that is what the dialog keeps if a call does not fill them.
    unsigned long bios = 0, ub = 0;
    G_ZOLNet[m_nLink].GetBIOSver(m_nID, &bios);
    G_ZOLNet[m_nLink].GetUBBIOSver(m_nID, &ub);
    m_nBIOSDate = static_cast<DWORD>(bios);
    m_nUBBIOSDate = static_cast<DWORD>(ub);
    for (int k = 0; k < 4; ++k)
        m_OrgSafe[k] = im.I_CropKey.Values[k];
    for (const Edge e : {kLeft, kTop, kRight, kBottom}) {
        // The edge index is mapped to the record's order, so T is read from word 2 and R from word
        // 1. The cast keeps words above 32767 from turning negative.
        const auto word = static_cast<unsigned short>(m_OrgSafe[kWordOf[e]]);
        Value(e) = Tenths() ? word / 10 : SafeAreaPercent(word);
        CSliderCtrl& s = m_Slider[e];
        // In product mode 3 one slider step is a tenth of a percent, elsewhere a whole percent;
        // the conversions in ShowSafeValue and TakeSafeSliderValue depend on these ranges.
        if (Tenths()) {
            s.SetRange(0, 1000, TRUE);
            s.SetPageSize(10);
            s.SetLineSize(10);
            s.SetTicFreq(25);
            s.SetTic(10);
        } else {
            s.SetRange(0, 100, TRUE);
            s.SetPageSize(1);
            s.SetTicFreq(10);
        }
        // Comes after SetRange, because a slider limits its position to the range it has at that
        // moment.
        ShowSafeValue(e);
    }
    m_dOrgLeft = m_dLeft;
    m_dOrgTop = m_dTop;
    m_dOrgRight = m_dRight;
    m_dOrgBottom = m_dBottom;
    m_nHStep = m_nVStep = 1;
    // Editing starts enabled only if the firmware test or product mode 3 allows it and bit 0 of
    // the flags is set. In all other cases the box stays unchecked and the edge controls are
    // greyed.
    const bool gate = SafeAreaDialogFirmware(m_nLink, m_nID) || G_ProductMode == 3;
    if (gate && (im.I_CropKey.Bytes[0] & 1))
        CheckDlgButton(IDC_ENABLE, BST_CHECKED);
    else
        EnableSafeEditing(FALSE);
    m_bFromSlider = m_bFromEdit = 0;
}

void D_SettingCropSize::ShowSafeValue(Edge edge) {
    // A value of 25 gives position 250 and the text 25.00 in product mode 3, and position 25 and
    // the text 25 elsewhere.
    const double v = Value(edge);
    m_Slider[edge].SetPos(Tenths() ? Trunc(v * 10) : Trunc(v));
    m_Edit[edge].SetWindowText(Tenths() ? CFormat("%.2f", v) : CFormat("%d", Trunc(v)));
}

void D_SettingCropSize::EnableSafeEditing(BOOL enable) {
    for (const UINT id : kSafeControls)
        EnableDlgItem(static_cast<int>(id), enable);
}

// The slider's value kept `Gap()` away from the other edge of its pair.
bool D_SettingCropSize::TakeSafeSliderValue(Edge edge, int p) {
    // Only the moved edge changes. With gap 5 and R at 60, moving L to 58 passes the limit of 55,
    // so L becomes 55, the slider is set back there and the result is false.
    const double v = Tenths() ? p * 0.1 : p;
    const double gap = Gap();
    const bool horizontal = edge == kLeft || edge == kRight;
    double& low = horizontal ? m_dLeft : m_dTop;
    double& high = horizontal ? m_dRight : m_dBottom;
    bool clamped = false;
    if (edge == kLeft || edge == kTop) {
        clamped = v >= high - gap;
        low = clamped ? high - gap : v;
    } else {
        clamped = !(v > low + gap);
        high = clamped ? low + gap : v;
    }
    if (clamped) m_Slider[edge].SetPos(Tenths() ? Trunc(Value(edge) * 10) : Trunc(Value(edge)));
    m_Edit[edge].SetWindowText(Tenths() ? CFormat("%.2f", Value(edge)) : CFormat("%d", Trunc(Value(edge))));
    InvalidatePreview();
    return !clamped;
}

void D_SettingCropSize::SafeWords(bool tenths, short out[4]) const {
    // Listed in the dialog's order and placed through kWordOf. Edges of 10, 20, 90 and 80 for L,
    // T, R and B give the words 100, 900, 200, 800 in tenths.
    const double values[4] = {m_dLeft, m_dTop, m_dRight, m_dBottom};
    for (int e = 0; e < 4; ++e)
        out[kWordOf[e]] = static_cast<short>(tenths ? Trunc(values[e] * 10) : SafeAreaWord(values[e]));
}

void D_SettingCropSize::SendSafe(tmodule& m, int link, int id, int sid, int image, BYTE flags,
                                 const short words[4]) const {
    // Flags and words are parameters so that Update can send values the record does not hold. The
    // bytes after the flag byte and the 4:3 switch still come from the record.
    const timage& im = m.B_Image[sid][image];
    BYTE payload[12];
    SafeAreaPayload(flags, im.I_CropKey.Bytes + 1, words, payload);
    G_ZOLNet[link].RUV_SetSafeArea(id, image, 0, 0, static_cast<unsigned char>(im.I_SafeArea.I_Show43 & 0xFF),
                                   static_cast<unsigned char>(sid), payload);
}

// Update: the typed values clamped and sent for the dialog's image; the record keeps its words.
void D_SettingCropSize::ApplySafe() {
    timage& im = Image();
    for (const Edge e : {kLeft, kTop, kRight, kBottom})
        Value(e) = std::clamp(CTextDouble(m_Edit[e].GetWindowText().c_str()), 0.0, 100.0);
    if (Tenths()) {
        if (m_dLeft + 1 > m_dRight) m_dRight = m_dLeft + 1;
        if (m_dTop + 1 > m_dBottom) m_dBottom = m_dTop + 1;
        if (m_dRight - 1 < m_dLeft) m_dLeft = m_dRight - 1;
        if (m_dBottom - 1 < m_dTop) m_dTop = m_dBottom - 1;
    } else {
        // Strict here, so Update widens a pair closer than 5 even if it is in the right order.
        SpreadPair(m_dLeft, m_dRight, 5, true);
        SpreadPair(m_dTop, m_dBottom, 5, true);
    }
    for (const Edge e : {kLeft, kTop, kRight, kBottom})
        ShowSafeValue(e);
    m_bFromEdit = 0;
    const bool enable = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED;
    // Product mode 3 sends just the switch. Otherwise the record's other bits are kept, 0x80 is
    // set and bit 0 replaced: a stored 0x02 with "Enable" checked goes out as 0x83. The result is
    // not stored.
    const BYTE flags =
        Tenths() ? BYTE(enable ? 1 : 0) : BYTE(((im.I_CropKey.Bytes[0] | 0x80) & ~1) | (enable ? 1 : 0));
    // Written to the record even on Update, because SendSafe reads it there; Cancel puts the
    // opening value back.
    im.I_SafeArea.I_Show43 = IsDlgButtonChecked(IDC_MARKERS) == BST_CHECKED ? 1 : 0;
    short words[4];
    SafeWords(Tenths(), words);
    SendSafe(Module(), m_nLink, m_nID, m_nOutput, m_nWindow, flags, words);
    InvalidatePreview();
    // From now on OK stores the values and Cancel sends the opening ones again.
    m_bChanged = 1;
}

// OK: the typed values as whole numbers (tenths in product mode 3), stored and sent for the image or
// for every image of the group's family-15 and 20 members.
void D_SettingCropSize::StoreSafe() {
    for (const Edge e : {kLeft, kTop, kRight, kBottom}) {
        const std::string text = m_Edit[e].GetWindowText();
        // Product mode 3 keeps the tenths the edits show (whole numbers would lose them).
        const double typed = Tenths() ? CTextDouble(text.c_str()) : std::atoi(text.c_str());
        Value(e) = std::clamp(typed, 0.0, 100.0);
    }
    // Not strict, unlike Update: 50 and 52 are stored as typed, and only an equal or crossed pair
    // is moved apart.
    SpreadPair(m_dLeft, m_dRight, 5, false);
    SpreadPair(m_dTop, m_dBottom, 5, false);
    for (const Edge e : {kLeft, kTop, kRight, kBottom})
        m_Edit[e].SetWindowText(Tenths() ? CFormat("%.2f", Value(e)) : CFormat("%d", Trunc(Value(e))));
    m_bFromEdit = 0;
    const bool enable = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED;
    const int show43 = IsDlgButtonChecked(IDC_MARKERS) == BST_CHECKED ? 1 : 0;
    // Without the group option only the dialog's own image is written. The words go straight into
    // the record, which is then what gets sent.
    if (!m_bGroup) {
        tmodule& m = Module();
        timage& im = Image();
        SafeWords(Tenths(), im.I_CropKey.Values);
        BYTE& flags = im.I_CropKey.Bytes[0];
        // The reference changes the record itself, so the switch and the 0x80 bit are stored here,
        // while Update only sends them.
        flags = Tenths() ? BYTE(enable ? 1 : 0) : BYTE(((flags & ~1) | (enable ? 1 : 0)) | 0x80);
        im.I_SafeArea.I_Show43 = show43;
        SendSafe(m, m_nLink, m_nID, m_nOutput, m_nWindow, Tenths() ? flags : BYTE(flags | 0x80),
                 im.I_CropKey.Values);
        return;
    }
    // The group path goes on only with these two values at 1; otherwise it returns before a record
    // is touched.
    if (G_IsSystem_agi != 1 || G_LinkInUse[m_nLink] != 1) return;
    short words[4];
    SafeWords(false, words);
    // The group is the one the dialog's output belongs to, and the callback gets link, ID and
    // output of each member.
    ForEachGroupMember(Module().B_GroupIndex[m_nOutput], [&](int link, int id, int sid) {
        tmodule& member = G_Module[link][id];
        // The top bit of the style byte is left out, so a style counts as family 15 or 20 with or
        // without it.
        const int family = member.I_Style & 0x7F;
        if (family != 15 && family != 20) return;
        // A member output with no images is passed over, and a larger count is held to the slots
        // of the table.
        const int images = std::clamp<int>(member.B_ImageCount[sid], 0, kImagesPerOutput);
        for (int i = 0; i < images; ++i) {
            timage& im = member.B_Image[sid][i];
            std::copy(words, words + 4, im.I_CropKey.Values);
            BYTE& flags = im.I_CropKey.Bytes[0];
            // Each image keeps its own remaining flag bits; only bit 0 and 0x80 are set from here.
            flags = BYTE(((flags & ~1) | (enable ? 1 : 0)) | 0x80);
            im.I_SafeArea.I_Show43 = show43;
            SendSafe(member, link, id, sid, i, flags, words);
        }
    });
}

// Cancel after a change: the opening words, flags and 4:3 switch stored and sent as they are.
void D_SettingCropSize::RestoreSafe() {
    timage& im = Image();
    std::copy(m_OrgSafe, m_OrgSafe + 4, im.I_CropKey.Values);
    // The full byte goes back, so bits that OK or Update would force are as they were at opening.
    // It is written before the send, which passes it on.
    im.I_CropKey.Bytes[0] = static_cast<BYTE>(m_nOrgEnable & 0xFF);
    im.I_SafeArea.I_Show43 = m_nOrg43;
    SendSafe(Module(), m_nLink, m_nID, m_nOutput, m_nWindow, im.I_CropKey.Bytes[0], im.I_CropKey.Values);
}

void D_SettingCropSize::OnEnable() {
    // Serves both percent modes. Until m_bReady is set a click is ignored, so nothing is sent
    // while the dialog is being filled.
    if ((m_nMode != 1 && !BrennicMode()) || !m_bReady) return;
    m_bChanged = 1;
    EnableSafeEditing(IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED);
    InvalidatePreview();
    // Sends the new state at once: OnUpdate goes to ApplySafe or ApplyBrennic, and both read the
    // check box again.
    OnUpdate();
}

void D_SettingCropSize::OnMarkers() {
    // The markers exist only in safe-area mode; the other setups hide the box. ApplySafe stores
    // the new 4:3 switch and sends it with the current edges.
    if (m_nMode != 1 || !m_bReady) return;
    m_bChanged = 1;
    ApplySafe();
}

void D_SettingCropSize::PaintPercent(CDC& dc) {
    // With the switch off no rectangle is drawn, so the preview shows an empty frame.
    if (IsDlgButtonChecked(IDC_ENABLE) != BST_CHECKED) return;
    const RECT f = PreviewRect();
    // One pixel is left free on each side. With a frame 202 wide at left 10 the usable width is
    // 200, and edges of 25 and 75 percent are drawn at 61 and 161.
    const int e = f.right - f.left - 2, g = f.bottom - f.top - 2;
    const RECT r{Trunc(e * m_dLeft * 0.01) + f.left + 1, Trunc(g * m_dTop * 0.01) + f.top + 1,
                 Trunc(e * m_dRight * 0.01) + f.left + 1, Trunc(g * m_dBottom * 0.01) + f.top + 1};
    dc.Draw3dRect(r, kPreviewBlue, kPreviewBlue);
}
