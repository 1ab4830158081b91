// The TEQ Setting dialog's meter and output controls: the single-meter Update, the channel, the
// ballistics list in its two forms, the colour pickers and the colour Update, and the scale strips.
#include <algorithm>
#include <cstring>

#include "audio/teq_setting_dialog.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/globals.h"
#include "platform/c_number_text.h"
#include "platform/user_dialogs.h"
#include "teq_setting_ids.h"

using namespace teq_setting;

namespace {

constexpr DWORD kColourUpdateDate = 0x20090101;
constexpr char kColourType = 25;

} // namespace

BOOL D_TEQSetting::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (id == kLeftScale || id == kRightScale) Invalidate(FALSE);
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

// The current meter item alone, as one record.
void D_TEQSetting::OnMeterUpdate() {
    if (m_CurSlot == kNoSlot || !MeterSlot(m_CurGroup, m_CurSlot)) return;
    G_ZOLNet[m_Com].TEQ_SetMeter_8000(m_ID, 1, 1, kTEQMeterSize,
                                      reinterpret_cast<BYTE*>(&Item(m_CurGroup, m_CurSlot)), m_SID);
    m_ModuleTouched = 1;
}

// Bit 0x20 of a level or phase meter's source: set for "Right".
void D_TEQSetting::OnChannelChange() {
    if (m_CurSlot == kNoSlot) return;
    const BYTE kind = SlotKind(m_CurGroup, m_CurSlot);
    if (kind != kSlotLevel && kind != kSlotPhase) return;
    m_UpToDate = 0;
    teq::tmeter& item = Item(m_CurGroup, m_CurSlot);
    item.source &= ~0x20;
    if (m_ChannelCombo.GetCurSel() > 0) item.source |= 0x20;
}

// "PPM-L" and "PPM-S" while the placed level meters take inputs on both sides of 16, else "PPM",
// "VU" and "EBU-D"; the selection from the header's ballistics bits.
void D_TEQSetting::RefreshBallisticsList() {
    bool low = false, high = false;
    for (int g = 0; g < GroupCount(); ++g)
        for (int s = 0; s < kSlots; ++s)
            if (SlotKind(g, s) == kSlotLevel) ((Item(g, s).source & 0x1F) < 16 ? low : high) = true;
    m_PPMSplit = low && high ? 1 : 0;
    const int bits = Header().Options & 0x0C;
    m_BallisticsCombo.ResetContent();
    if (m_PPMSplit) {
        m_BallisticsCombo.AddString("PPM-L");
        m_BallisticsCombo.AddString("PPM-S");
        m_Ballistics = 0;
        m_BallisticsCombo.SetCurSel(bits == 4 ? 0 : 1);
    } else {
        for (const char* t : {"PPM", "VU", "EBU-D"})
            m_BallisticsCombo.AddString(t);
        const int sel = bits == 4 ? 0 : bits == 0 ? 1 : 2;
        m_BallisticsCombo.SetCurSel(sel);
        m_Ballistics = static_cast<BYTE>(sel);
    }
    Invalidate(FALSE);
}

void D_TEQSetting::OnBallisticsChange() {
    m_UpToDate = 0;
    m_Ballistics = m_PPMSplit ? 0 : static_cast<BYTE>(std::max(0, m_BallisticsCombo.GetCurSel()));
    Invalidate(FALSE);
}

// A header colour from the colour dialog; the scale colour is never black.
void D_TEQSetting::PickColour(BYTE rgb[3], bool notBlack) {
    CColorDialog dialog(RGB(rgb[0], rgb[1], rgb[2]), CC_FULLOPEN, nullptr);
    if (dialog.DoModal() != IDOK) return;
    const COLORREF c = dialog.GetColor();
    rgb[0] = GetRValue(c);
    rgb[1] = GetGValue(c);
    rgb[2] = GetBValue(c);
    if (notBlack && rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) rgb[0] = rgb[1] = rgb[2] = 1;
    Invalidate(FALSE);
}

void D_TEQSetting::OnBackgroundColor() {
    PickColour(Header().BackColor, false);
}

void D_TEQSetting::OnTextColor() {
    PickColour(Header().TextColor, false);
}

void D_TEQSetting::OnScaleColor() {
    PickColour(Header().ScaleColor, true);
}

// After 0x20090101: the legend and strips recoloured, the group redrawn, the colours sent.
void D_TEQSetting::OnColorUpdate() {
    if (m_FirmwareDate <= kColourUpdateDate) return;
    LoadStrips();
    m_Canvas.PatBlt(0, 0, kCanvasWidth, kCanvasHeight, PATCOPY);
    m_SlotSelected = 0;
    const WORD slot = m_CurSlot;
    DrawSlotGrid(0);
    DrawGroup();
    m_CurSlot = slot;
    m_Rebuilding = 0;
    m_SlotSelected = 1;
    Invalidate(FALSE);
    BYTE colours[9];
    std::memcpy(colours, Header().BackColor, 9);
    G_ZOLNet[m_Com].RUV_ANY(m_ID, kColourType, colours, static_cast<BYTE>(m_SID));
    m_ModuleTouched = 1;
}

// A phase meter in the empty current slot and the next one, from the last two free items. A slot
// that holds a meter keeps it: the click is refused.
void D_TEQSetting::OnAddPhaseMeter() {
    const int g = m_CurGroup, s = m_CurSlot;
    if (m_CurSlot == kNoSlot || s + 1 >= kSlots || m_FreeCount < 2) return;
    if (SlotKind(g, s) != kSlotEmpty || SlotKind(g, s + 1) != kSlotEmpty) return;
    m_UpToDate = 0;
    DrawSlotGrid(0);
    SlotKind(g, s) = SlotKind(g, s + 1) = kSlotPhase;
    Item(g, s) = FreeItem(m_FreeCount - 1);
    Item(g, s + 1) = FreeItem(m_FreeCount - 2);
    m_FreeCount -= 2;
    for (const int k : {s, s + 1}) {
        teq::tmeter& item = Item(g, k);
        item.control = static_cast<BYTE>((item.control | 0xC0) & 0xF8);
        item.ZVU = 635;
        item.ReactionCounter = 2;
        item.MPHigh = 230;
        item.MPLow = 25;
    }
    Item(g, s).source = 0;
    Item(g, s + 1).source = 0x20;
    Item(g, s + 1).source2 = 0x80;
    Label(g).HeightByte = 0xA0;
    Header().MetersPerGroup[g] = 2;
    if (m_CurSlot > MeterCount(g) - 1) m_CurSlot = static_cast<WORD>(std::min(m_CurSlot + 1, kSlots - 1));
    ShowSliders(m_CurSlot);
    m_ReactionScroll.SetScrollPos(Item(g, m_CurSlot).ReactionCounter);
    SetDlgItemText(kReactionText, CFormat("%d", Item(g, m_CurSlot).ReactionCounter));
    EnableIds({kSourceCombo, kChannelCombo, kHighSlider, kLowSlider, kZeroVUSlider, kHighText, kLowText,
               kZeroVUText, kReactionScroll, kReactionText},
              TRUE);
    EnableIds({kWidthScroll, kWidthText}, FALSE);
    m_NoPhase = 0;
    m_GroupEdited[g] = 1;
    m_SourceCombo.SetCurSel(Item(g, m_CurSlot).source & 0x1F);
    m_ChannelCombo.SetCurSel((Item(g, m_CurSlot).source >> 5) & 1);
    const WORD slot = m_CurSlot;
    DrawMeterStrip();
    DrawGroup();
    m_CurSlot = slot;
    AfterMeterAdded();
    Invalidate(FALSE);
    ShowMeterCount();
    EnableIds({kMeterUpdate, kAddPhase, kAddMeter, kCanvasScroll, kLayoutUpdate}, FALSE);
}

void D_TEQSetting::OnLeftScale() {
    SetLabelBit(0x04, IsDlgButtonChecked(kLeftScale) != 0);
}

void D_TEQSetting::OnRightScale() {
    SetLabelBit(0x08, IsDlgButtonChecked(kRightScale) != 0);
}

void D_TEQSetting::SetLabelBit(BYTE bit, bool on) {
    m_UpToDate = 0;
    teq::tlabel& label = Label(m_CurGroup);
    label.control = static_cast<BYTE>(on ? label.control | bit : label.control & ~bit);
}
