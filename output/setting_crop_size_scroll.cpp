// The crop size dialog's sliders, arrow buttons and edits.
#include "output/setting_crop_size.h"

#include <algorithm>

#include "platform/c_number_text.h"

namespace {

// The edge of each arrow button and its direction.
struct Arrow {
    UINT id;
    D_SettingCropSize::Edge edge;
    int direction;
};
constexpr Arrow kArrows[] = {
    {D_SettingCropSize::IDC_L_MINUS, D_SettingCropSize::kLeft, -1},
    {D_SettingCropSize::IDC_L_PLUS, D_SettingCropSize::kLeft, 1},
    {D_SettingCropSize::IDC_R_MINUS, D_SettingCropSize::kRight, -1},
    {D_SettingCropSize::IDC_R_PLUS, D_SettingCropSize::kRight, 1},
    {D_SettingCropSize::IDC_T_MINUS, D_SettingCropSize::kTop, -1},
    {D_SettingCropSize::IDC_T_PLUS, D_SettingCropSize::kTop, 1},
    {D_SettingCropSize::IDC_B_MINUS, D_SettingCropSize::kBottom, -1},
    {D_SettingCropSize::IDC_B_PLUS, D_SettingCropSize::kBottom, 1},
};

} // namespace

void D_SettingCropSize::OnHScroll(UINT code, UINT, CScrollBar* bar) {
    if (!bar) return;
    if (bar->GetSafeHwnd() == m_Slider[kLeft].GetSafeHwnd()) OnScroll(kLeft, code);
    if (bar->GetSafeHwnd() == m_Slider[kRight].GetSafeHwnd()) OnScroll(kRight, code);
}

void D_SettingCropSize::OnVScroll(UINT code, UINT, CScrollBar* bar) {
    if (!bar) return;
    if (bar->GetSafeHwnd() == m_Slider[kTop].GetSafeHwnd()) OnScroll(kTop, code);
    if (bar->GetSafeHwnd() == m_Slider[kBottom].GetSafeHwnd()) OnScroll(kBottom, code);
}

// The first notification of an interaction only starts tracking; later ones show the slider's value
// live; SB_ENDSCROLL takes it and applies.
void D_SettingCropSize::OnScroll(Edge edge, UINT code) {
    if (!m_bTracking && code != SB_ENDSCROLL) {
        m_bTracking = 1;
        return;
    }
    const int p = m_Slider[edge].GetPos();
    const bool safe = m_nMode == 1, brennic = BrennicMode();
    const auto take = [&] {
        if (safe) return TakeSafeSliderValue(edge, p);
        if (brennic) return TakeBrennicSliderValue(edge, p);
        return TakeSliderValue(edge, p);
    };
    if (code != SB_ENDSCROLL) {
        take();
        m_bChanged = 1;
        return;
    }
    m_bTracking = 0;
    // The safe-area and product-mode-3 forms take the edits' values at the apply.
    if (take() && !safe && !brennic) m_bFromSlider = 1;
    OnUpdate();
}

bool D_SettingCropSize::TakeSliderValue(Edge edge, int p) {
    double& v = Value(edge);
    if (p == v) return true;
    const bool horizontal = edge == kLeft || edge == kRight;
    const int minimum = horizontal ? m_nMinWidth : m_nMinHeight;
    double& low = horizontal ? m_dLeft : m_dTop;
    double& high = horizontal ? m_dRight : m_dBottom;
    bool clamped = false;
    // A crop smaller than the minimum pins the moved edge inside the source, not beyond it.
    if (edge == kLeft || edge == kTop) {
        clamped = p >= high - minimum;
        low = clamped ? std::max(0.0, high - minimum) : p;
    } else {
        clamped = !(p > low + minimum);
        high = clamped ? std::min<double>(Size(edge), low + minimum) : p;
    }
    if (clamped) m_Slider[edge].SetPos(static_cast<int>(v));
    m_Edit[edge].SetWindowText(CFormat("%.2f", v / Size(edge) * 100));
    InvalidatePreview();
    return !clamped;
}

// One step down or up within the range, then applied at once as a key on the slider would be.
void D_SettingCropSize::Step(Edge edge, int direction) {
    CSliderCtrl& s = m_Slider[edge];
    const int step = edge == kLeft || edge == kRight ? m_nHStep : m_nVStep;
    const int p = s.GetPos();
    if (direction < 0 && p >= s.GetRangeMin() + step) s.SetPos(p - step);
    if (direction > 0 && s.GetRangeMax() - step >= p) s.SetPos(p + step);
    OnScroll(edge, direction < 0 ? SB_LINEUP : SB_LINEDOWN);
    OnScroll(edge, SB_ENDSCROLL);
}

BOOL D_SettingCropSize::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (code == CN_COMMAND && extra == nullptr && m_bReady)
        for (const Arrow& a : kArrows)
            if (a.id == id) {
                Step(a.edge, a.direction);
                return TRUE;
            }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_SettingCropSize::OnEditChange() {
    if (!m_bReady) return;
    m_bChanged = 1;
    m_bFromEdit = 1;
}
