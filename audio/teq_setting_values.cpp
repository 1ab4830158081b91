// The TEQ Setting dialog's value controls: the canvas scroll bar, the meter width and reaction counter
// scroll bars, the 0 VU and threshold sliders with their copies to the group or to all groups, and the
// input source of the current meter. Each edit changes the working buffers only.
#include <algorithm>

#include "audio/teq_setting_dialog.h"
#include "moduledb/tables/module_table.h"
#include "platform/c_number_text.h"
#include "platform/scroll_position.h"
#include "platform/user_dialogs.h"
#include "teq_setting_ids.h"

using namespace teq_setting;

namespace {

bool Is(CScrollBar* bar, const CWnd& control) {
    return bar && bar->GetSafeHwnd() == control.GetSafeHwnd();
}

} // namespace

const MessageMap* D_TEQSetting::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnMessage<WM_PAINT, &D_TEQSetting::OnPaint>(),
            OnMessage<WM_LBUTTONDOWN, &D_TEQSetting::OnLButtonDown>(),
            OnMessage<WM_HSCROLL, &D_TEQSetting::OnHScroll>(),
            OnMessage<WM_VSCROLL, &D_TEQSetting::OnVScroll>(),
            OnCommand<&D_TEQSetting::OnSourceChange>(kSourceCombo, CBN_SELCHANGE),
            OnCommand<&D_TEQSetting::OnSelectGroup>(kGroupCombo, CBN_SELCHANGE),
            OnCommand<&D_TEQSetting::OnAddMeter>(kAddMeter),
            OnCommand<&D_TEQSetting::OnRemoveMeter>(kRemoveMeter),
            OnCommand<&D_TEQSetting::OnAddSecondKind>(kAddSecond),
            OnCommand<&D_TEQSetting::OnClear>(kClear),
            OnCommand<&D_TEQSetting::OnAddGroup>(kAddGroup),
            OnCommand<&D_TEQSetting::OnDeleteGroup>(kDeleteGroup),
            OnCommand<&D_TEQSetting::OnMeterUpdate>(kMeterUpdate),
            OnCommand<&D_TEQSetting::OnChannelChange>(kChannelCombo, CBN_SELCHANGE),
            OnCommand<&D_TEQSetting::OnBallisticsChange>(kBallisticsCombo, CBN_SELCHANGE),
            OnCommand<&D_TEQSetting::OnBackgroundColor>(kBackButton),
            OnCommand<&D_TEQSetting::OnTextColor>(kTextButton),
            OnCommand<&D_TEQSetting::OnScaleColor>(kScaleButton),
            OnCommand<&D_TEQSetting::OnColorUpdate>(kColourUpdate),
            OnCommand<&D_TEQSetting::OnAddPhaseMeter>(kAddPhase),
            OnCommand<&D_TEQSetting::OnLayoutUpdate>(kLayoutUpdate),
            OnCommand<&D_TEQSetting::OnDefaultLayoutSet>(kLayoutSet),
            OnCommand<&D_TEQSetting::OnLeftScale>(kLeftScale),
            OnCommand<&D_TEQSetting::OnRightScale>(kRightScale),
            OnMessage<WM_DESTROY, &D_TEQSetting::OnDestroy>(),
        }};
    return &map;
}

void D_TEQSetting::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (Is(bar, m_CanvasScroll))
        OnCanvasScroll(code, static_cast<int>(pos));
    else if (Is(bar, m_WidthScroll))
        OnWidthScroll(code, static_cast<int>(pos));
    else if (Is(bar, m_ReactionScroll))
        OnReactionScroll(code, static_cast<int>(pos));
}

void D_TEQSetting::OnVScroll(UINT, UINT, CScrollBar* bar) {
    if (Is(bar, m_ZeroVUSlider))
        OnZeroVU();
    else if (Is(bar, m_HighSlider))
        OnHighThreshold();
    else if (Is(bar, m_LowSlider))
        OnLowThreshold();
}

// Line 16, page 32, the thumb on multiples of 16; any action leaves the layout to be applied.
void D_TEQSetting::OnCanvasScroll(UINT code, int thumb) {
    m_UpToDate = 0;
    const int p = ScrollPosition(code, thumb / 16 * 16, m_ScrollPos, 16, 32, 0, 500);
    if (m_CanvasScroll.GetScrollPos() != p) m_CanvasScroll.SetScrollPos(p);
    if (p == m_ScrollPos) return;
    m_ScrollPos = p;
    const RECT frame = CanvasFrame();
    InvalidateRect(&frame, FALSE);
}

int D_TEQSetting::GroupWidth(int g, int p, bool levelsOnly) {
    int w = 0, last = -1;
    for (int s = 0; s < kSlots; ++s) {
        const BYTE k = SlotKind(g, s);
        if (k == kSlotEmpty || (levelsOnly && k == kSlotPhase)) continue;
        if (last < 0)
            w = p - 2;
        else if (s == last + 1)
            w += p - 2;
        else
            w += (s - last - 1) * (p - 4) + p;
        last = s;
    }
    return w;
}

// Meter width 2 to 14 (old firmware): line 2, page 4, the thumb on even values. A group wider than the
// output is refused and the old width comes back.
void D_TEQSetting::OnWidthScroll(UINT code, int thumb) {
    const int g = m_CurGroup;
    const int current = m_Pitch[g] - 4;
    const int p = ScrollPosition(code, thumb - (thumb & 1), current, 2, 4, 2, 14);
    if (m_WidthScroll.GetScrollPos() != p) m_WidthScroll.SetScrollPos(p);
    if (p + 4 == m_Pitch[g]) return;
    const int w = GroupWidth(g, p + 4, false);
    if ((w + 8) / 16 * 16 > Module().B_OutputSize[m_SID].width) {
        m_WidthScroll.EndTrack();
        MessageBox(this, "TEQ Group Width surpasses Resolution Width!! ", "Error", MB_ICONHAND);
        m_WidthScroll.SetScrollPos(current);
        return;
    }
    m_UpToDate = 0;
    m_Pitch[g] = static_cast<WORD>(p + 4);
    if (IsDlgButtonChecked(kAllWidth))
        for (int k = 0; k < GroupCount(); ++k)
            m_Pitch[k] = static_cast<WORD>(p + 4);
    SetDlgItemText(kWidthText, CFormat("%d", p));
    RedrawGroup();
    if (m_CurSlot != kNoSlot && m_SlotSelected) DrawMarker(m_CurSlot);
    m_GroupResized[g] = 1;
    const RECT frame = CanvasFrame();
    InvalidateRect(&frame, FALSE);
}

// The alarm copies: with "Audio Alarm" of all groups every level slot of every group, else with that of
// the current group every level slot of the current group; the current item always.
template <class F> void D_TEQSetting::ForLevelSlots(F f) {
    const bool all = IsDlgButtonChecked(kAllAlarm), group = IsDlgButtonChecked(kCurrentAlarm);
    if (all || group)
        for (int g = all ? 0 : m_CurGroup; g < (all ? GroupCount() : m_CurGroup + 1); ++g)
            for (int s = 0; s < kSlots; ++s)
                if (SlotKind(g, s) == kSlotLevel) f(Item(g, s));
    f(Item(m_CurGroup, m_CurSlot));
}

// The threshold copies: the meters of every group or of the current group, empty slots between them
// passed over, and the current item.
template <class F> void D_TEQSetting::ForGroupMeters(F f) {
    const bool all = IsDlgButtonChecked(kAllAlarm), group = IsDlgButtonChecked(kCurrentAlarm);
    if (all || group)
        for (int g = all ? 0 : m_CurGroup; g < (all ? GroupCount() : m_CurGroup + 1); ++g)
            for (int s = 0; s < kSlots; ++s)
                if (MeterSlot(g, s)) f(Item(g, s));
    f(Item(m_CurGroup, m_CurSlot));
}

void D_TEQSetting::OnReactionScroll(UINT code, int thumb) {
    if (m_CurSlot == kNoSlot) return;
    teq::tmeter& item = Item(m_CurGroup, m_CurSlot);
    const int p = ScrollPosition(code, thumb, item.ReactionCounter, 1, 4, 1, 254);
    if (m_ReactionScroll.GetScrollPos() != p) m_ReactionScroll.SetScrollPos(p);
    if (p == item.ReactionCounter) return;
    m_UpToDate = 0;
    ForLevelSlots([p](teq::tmeter& m) { m.ReactionCounter = static_cast<BYTE>(p); });
    SetDlgItemText(kReactionText, CFormat("%d", item.ReactionCounter));
    const RECT frame = CanvasFrame();
    InvalidateRect(&frame, FALSE);
}

// Between 100 and 600: ZVU 900 to 400.
void D_TEQSetting::OnZeroVU() {
    if (m_CurSlot == kNoSlot) return;
    const int pos = m_ZeroVUSlider.GetPos(), kept = std::clamp(pos, 100, 600);
    if (kept != pos) m_ZeroVUSlider.SetPos(kept);
    m_UpToDate = 0;
    const int value = 1000 - kept;
    teq::tmeter& item = Item(m_CurGroup, m_CurSlot);
    if (value == item.ZVU) return;
    ForLevelSlots([value](teq::tmeter& m) { m.ZVU = value; });
    SetDlgItemText(kZeroVUText, CFormat("0VU:%d", item.ZVU * 182 / 1000));
    RedrawChangedMeters();
    const RECT frame = CanvasFrame();
    InvalidateRect(&frame, FALSE);
}

// The colour zones of the meters the 0 VU copy reached in the current group, the marker kept.
void D_TEQSetting::RedrawChangedMeters() {
    const int g = m_CurGroup;
    const WORD slot = m_CurSlot;
    if (IsDlgButtonChecked(kAllAlarm) || IsDlgButtonChecked(kCurrentAlarm)) {
        for (int s = 0; s < kSlots; ++s)
            if (SlotKind(g, s) == kSlotLevel) DrawMeter(s);
    } else if (SlotKind(g, slot) == kSlotLevel) {
        DrawMeter(slot);
    }
    DrawMeterStrip();
    if (m_SlotSelected) DrawMarker(slot);
}

void D_TEQSetting::OnHighThreshold() {
    if (m_CurSlot == kNoSlot) return;
    m_UpToDate = 0;
    teq::tmeter& item = Item(m_CurGroup, m_CurSlot);
    int high = 255 - m_HighSlider.GetPos();
    if (high <= item.MPLow) {
        high = std::min(item.MPLow + 1, 255);
        m_HighSlider.SetPos(255 - high);
    }
    ForGroupMeters([high](teq::tmeter& m) { m.MPHigh = static_cast<BYTE>(high); });
    SetDlgItemText(kHighText,
                   PhaseGroup(m_CurGroup) ? CFormat("H %.2f", high * 8.0 / 255) : CFormat("H:%d", high));
}

void D_TEQSetting::OnLowThreshold() {
    if (m_CurSlot == kNoSlot) return;
    m_UpToDate = 0;
    teq::tmeter& item = Item(m_CurGroup, m_CurSlot);
    int low = 255 - m_LowSlider.GetPos();
    if (low >= item.MPHigh) {
        low = std::max(item.MPHigh - 1, 0);
        m_LowSlider.SetPos(255 - low);
    }
    ForGroupMeters([low](teq::tmeter& m) { m.MPLow = static_cast<BYTE>(low); });
    SetDlgItemText(kLowText,
                   PhaseGroup(m_CurGroup) ? CFormat("L %.2f", low * 8.0 / 255) : CFormat("L:%d", low));
}

// Bits 0-4 of a level or phase meter's source; bits 5-7 stay.
void D_TEQSetting::OnSourceChange() {
    if (m_CurSlot == kNoSlot) return;
    const BYTE kind = SlotKind(m_CurGroup, m_CurSlot);
    const int sel = m_SourceCombo.GetCurSel();
    if ((kind != kSlotLevel && kind != kSlotPhase) || sel < 0) return;
    m_UpToDate = 0;
    teq::tmeter& item = Item(m_CurGroup, m_CurSlot);
    item.source = static_cast<BYTE>((item.source & 0xE0) | (sel & 0x1F));
    if (NewFirmware() && m_MixedInputs) RefreshBallisticsList();
}
