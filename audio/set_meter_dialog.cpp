// The Set Meter dialog: construction, the message map and the opening of its three variants.
#include "audio/set_meter_dialog.h"

#include <algorithm>
#include <cstdio>

#include "ctrl_zol/czol_net.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/meter_fields.h"
#include "set_meter_ids.h"

using namespace set_meter;

// The image index is clamped because Im() uses it unchecked; link and id are taken as given and
// must be valid for G_Module. Mode 1 means the whole group.
D_SetMeter::D_SetMeter(CWnd* parent, int link, int id, int image, int mode)
    : CDialog(IDD, parent), m_nLink(link), m_nID(id), m_nImage(std::clamp(image, 0, kImagesPerOutput - 1)),
      m_nMode(mode) {}

// The map is static because its address is returned; it is built on the first call and shared by
// all instances. OnSwitch is bound to an id range, so the twelve switch box ids must lie between
// the first and the last array entry.
const MessageMap* D_SetMeter::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &D_SetMeter::OnPaint>(),
                                    OnMessage<WM_VSCROLL, &D_SetMeter::OnVScroll>(),
                                    OnMessage<WM_HSCROLL, &D_SetMeter::OnHScroll>(),
                                    OnCommandRange<&D_SetMeter::OnSwitch>(kSwitchBoxes[0], kSwitchBoxes[11]),
                                    OnCommand<&D_SetMeter::OnAll>(kAll),
                                    OnCommand<&D_SetMeter::OnTestMode>(kTestModeBox),
                                    OnCommand<&D_SetMeter::OnMeterOutside>(kMeterOutside),
                                    OnCommand<&D_SetMeter::OnMeterSW>(kMeterSW),
                                    OnCommand<&D_SetMeter::OnGroup12>(kGroup12, CBN_SELCHANGE),
                                    OnCommand<&D_SetMeter::OnGroup34>(kGroup34, CBN_SELCHANGE),
                                    OnCommand<&D_SetMeter::OnBallistics>(kBallisticsCombo, CBN_SELCHANGE),
                                    OnCommand<&D_SetMeter::OnUpdate>(kUpdate),
                                }};
    return &map;
}

// Returns the entry of the global table itself, so a write through M() or Im() changes the record
// at once, not on OK.
tmodule& D_SetMeter::M() const {
    return G_Module[m_nLink][m_nID];
}

timage& D_SetMeter::Im() const {
    return M().B_Image[0][m_nImage];
}

// The high four bits of the ballistics byte are the mode 3 scale, in the combo's order: 0x1F gives
// 1, PPM.
int D_SetMeter::Code3() const {
    return m_Ballistics >> 4;
}

// The offset follows the alignment level: at -20 it is -17 for VU and -5 for PPM. For dBFS it is
// 0, so the levels are absolute there.
int D_SetMeter::Offset3() const {
    return Code3() == 0 ? m_Level0VU + 3 : Code3() == 1 ? m_Level0VU + 15 : 0;
}

bool D_SetMeter::MasterOn() const {
    return (m_Switch1 & 0x80) != 0;
}

DWORD D_SetMeter::AudioBoardDate() const {
    unsigned long date = 0;
    if (M().B_AudioOnMBA == 1)
        G_ZOLNet[m_nLink].GetMBABIOSver(m_nID, &date);
    else
        G_ZOLNet[m_nLink].GetMBDBIOSver(m_nID, &date);
    return static_cast<DWORD>(date);
}

// AudioBoardDate stands last so that the board's version is asked for only when the cheaper tests
// have passed. Without withGroup the chosen group is ignored.
bool D_SetMeter::GainGate(bool withGroup) const {
    return m_MainDate >= kGainDate && (!withGroup || m_M34Group == 4) && meter::AudioStateBit(M(), 5) &&
           AudioBoardDate() >= kGainDate;
}

bool D_SetMeter::BallisticsGate() const {
    return (m_UBDate >= kBallisticsDate && (M().I_Style & 0x7F) == 15) || G_ProductMode == 2 ||
           G_ProductMode == 3;
}

// Only bit 5 counts here, while the forcing test in LoadVariant accepts bit 4 or bit 5.
bool D_SetMeter::MetersOneToThreeHidden() const {
    const tmodule& m = M();
    return meter::AudioBoard(m) && !meter::InputBoard(m) && meter::AudioStateBit(m, 5);
}

// The order of the steps matters. The dates and m_Ballistics must be set before LoadVariant, which
// uses Code3 and Offset3; LoadVariant sets m_AESForced, which the group combos and ApplyAESRules
// read. ApplySwitches comes before the rules that clear boxes again, and the later steps only
// switch controls off, so no earlier restriction is undone.
BOOL D_SetMeter::OnInitDialog() {
    CDialog::OnInitDialog();
    tmodule& m = M();
    timage& im = Im();
    // 1. Dates, the ballistics controls off, the window rates.
    m_OK = 0;
    unsigned long date = 0;
    G_ZOLNet[m_nLink].GetBIOSver(m_nID, &date);
    m_MainDate = static_cast<DWORD>(date);
    date = 0;
    G_ZOLNet[m_nLink].GetUBBIOSver(m_nID, &date);
    m_UBDate = static_cast<DWORD>(date);
    EnableDlgItem(kBallisticsCaption, FALSE);
    EnableDlgItem(kBallisticsCombo, FALSE);
    // Kept for OnCancel, since a live send in mode 2 can re-read the window and replace these
    // rates.
    m_SavedRates[0] = im.I_CropGoalLeftRate;
    m_SavedRates[1] = im.I_CropGoalTopRate;
    m_SavedRates[2] = im.I_CropGoalRightRate;
    m_SavedRates[3] = im.I_CropGoalBottomRate;
    // 2. Ballistics.
    auto* ballistics = Control<CComboBox>(kBallisticsCombo);
    ballistics->ResetContent();
    if (G_ProductMode == 3) {
        for (const char* t : {"VU", "PPM", "dBFS"})
            ballistics->AddString(t);
    } else {
        for (const char* t : {"PPM", "VU"})
            ballistics->AddString(t);
    }
    m_Ballistics = meter::Ballistics(m);
    if (BallisticsGate()) {
        EnableDlgItem(kBallisticsCaption, TRUE);
        EnableDlgItem(kBallisticsCombo, TRUE);
        // Outside mode 3 each image has its own bit: for image 2 a byte of 0x40 is shifted by 6
        // and gives 1, VU.
        ballistics->SetCurSel(G_ProductMode == 3 ? Code3() : (m_Ballistics >> (4 + m_nImage)) & 1);
    }
    // 3. Caption.
    if (m_nMode == 1)
        SetWindowText(G_ProductMode == 2 || G_ProductMode == 3 ? "Meter Properties - Module"
                                                               : "Meter Properties - Group");
    else
        SetWindowText("Meter Properties - Process");
    m_Changed = 0;
    // 4. Test mode.
    m_TestMode = meter::TestMode(m, 0);
    CheckDlgButton(kTestModeBox, m_TestMode == 1);
    EnableDlgItem(kTestModeBox, meter::AudioStateBit(m, 6));
    // 5, 6. The variant's values and the group combos.
    LoadVariant();
    LoadGroupCombos();
    // 7. Switches.
    m_Switch = m_SwitchAtOpening = static_cast<BYTE>(meter::IsMeterOn(im));
    m_Switch1 = m_Switch1AtOpening = static_cast<BYTE>(meter::SwitchWord1(im));
    ApplySwitches();
    // 8. Update in group mode.
    if (m_nMode == 1) EnableDlgItem(kUpdate, FALSE);
    // 9. The AES / AA rules.
    ApplyAESRules();
    // 10. Master switch off.
    if (!MasterOn() && m_MainDate > kMasterDate) EnableStepTen(false);
    // 11. Meter outside.
    const bool outside = (m_Switch1 & 0x40) != 0;
    // Bit 0x40 is shown directly in mode 3 but inverted in the other modes: with 0xC0 the box is
    // checked in mode 3 and unchecked elsewhere.
    if (G_ProductMode == 3) {
        CheckDlgButton(kMeterOutside, outside);
    } else if (G_ProductMode == 2) {
        CheckDlgButton(kMeterOutside, !outside);
    } else if (m_MainDate < kOutsideDate) {
        EnableDlgItem(kMeterOutside, FALSE);
    } else {
        CheckDlgButton(kMeterOutside, !outside);
    }
    // 12. Meter SW.
    CheckDlgButton(kMeterSW, MasterOn() && m_MainDate > kMasterDate);
    if (m_MainDate < kMasterDate) EnableDlgItem(kMeterSW, FALSE);
    // 13. Phase sliders on older firmware.
    if (m_MainDate < kPhaseDate) {
        EnableDlgItem(kPhaseHighSlider, FALSE);
        EnableDlgItem(kPhaseLowSlider, FALSE);
    }
    // 14. A.A gain.
    if (!GainGate(true)) {
        EnableDlgItem(kGainSlider, FALSE);
        EnableDlgItem(kGainText, FALSE);
    }
    // 15. The audio board without an input board.
    ApplyBallisticsBoardRule();
    return TRUE;
}

// This only disables the combo. EnableStepTen(true) enables it without a check, so the rule has to
// be applied after such a call.
void D_SetMeter::ApplyBallisticsBoardRule() {
    const tmodule& m = M();
    if ((m.I_Style & 0x7F) == 15 && meter::AudioBoard(m) && !meter::InputBoard(m) &&
        (meter::AudioStateBit(m, 5) || meter::AudioStateBit(m, 4)))
        EnableDlgItem(kBallisticsCombo, FALSE);
}

void D_SetMeter::SetSound3Range(int range) {
    for (int id : {kHighSlider, kLowSlider}) {
        auto* s = Control<CSliderCtrl>(id);
        s->SetRange(0, range);
    }
}

// Copies the record into the dialog's fields and sets the controls from them. m_Ballistics must
// already be loaded, because in mode 3 it decides the offset and the slider range.
void D_SetMeter::LoadVariant() {
    tmodule& m = M();
    timage& im = Im();
    auto slider = [&](int id, int lower, int upper, int pos) {
        auto* s = Control<CSliderCtrl>(id);
        s->SetRange(lower, upper);
        s->SetTicFreq(10);
        s->SetPageSize(1);
        s->SetPos(pos);
    };
    auto bar = [&](int id, int lower, int upper, int pos) {
        auto* b = Control<CScrollBar>(id);
        b->SetScrollRange(lower, upper);
        b->SetScrollPos(pos);
    };
    m_Width = meter::Width8000(im);
    m_WidthAtOpening = m_Width;
    m_Transparency = meter::Transparency(m, 0);
    m_M12Group = meter::M12Group(im);
    // The stored 16 becomes index 4, the fifth group name; ImageValues and OnOK turn it back.
    m_M34Group = meter::M34Group(im) == 16 ? 4 : meter::M34Group(im);
    m_Gain = meter::Gain(im);
    m_PhaseHigh = meter::PhaseHigh(im);
    m_PhaseLow = meter::PhaseLow(im);
    const bool dbu = G_ProductMode != 2 && G_ProductMode != 3;
    for (int id = kScaleFirst; id < kScaleUnit; ++id)
        ShowDlgItem(id, dbu ? SW_SHOW : SW_HIDE);
    SetDlgItemText(kScaleUnit, dbu ? "DBu" : "dBFS");
    if (G_ProductMode == 3) {
        m_Level0VU = static_cast<signed char>(meter::Level0VU(im));
        const int offset = Offset3();
        // A stored byte 234 is -22 as a signed char; with an offset of -17 this leaves -5, and the
        // slider, which holds the negated value, stands at 5.
        m_High = static_cast<signed char>(meter::SoundHigh(im)) - offset;
        m_Low = static_cast<signed char>(meter::SoundLow(im)) - offset;
        bar(kWidthBar, 5, 20, m_Width);
        bar(kTransparencyBar, 0, 15, m_Transparency);
        slider(kLevelSlider, 0, 72, -m_Level0VU);
        const int W = m.B_OutputSize[0].width;
        // The output width matters only for dBFS; PPM and VU replace the range with 36 and 24. A
        // low level beyond the range is pulled to its end, so -40 under PPM becomes -36.
        int range = W <= 1024 ? 42 : W <= 1440 ? 54 : 72;
        if (Code3() == 1) {
            range = 36;
            m_Low = std::max(m_Low, -36);
        } else if (Code3() == 0) {
            range = 24;
            m_Low = std::max(m_Low, -24);
        } else {
            m_Low = std::max(m_Low, -range);
        }
        slider(kHighSlider, 0, range, -m_High);
        slider(kLowSlider, 0, range, -m_Low);
        for (int id :
             {kGainSlider, kGainText, kPhaseHighText, kPhaseLowText, kPhaseHighSlider, kPhaseLowSlider})
            EnableDlgItem(id, FALSE);
        if (Code3() == 2) {
            EnableDlgItem(kLevelSlider, FALSE);
            EnableDlgItem(kLevelText, FALSE);
        }
    } else {
        m_Level0VU = meter::Level0VU(im);
        m_High = meter::SoundHigh(im);
        m_Low = meter::SoundLow(im);
        const bool mode2 = G_ProductMode == 2;
        bar(kWidthBar, 2, 14, m_Width);
        bar(kTransparencyBar, 0, mode2 ? 8 : 128, m_Transparency);
        slider(kLevelSlider, 0, 368, m_Level0VU);
        // These sliders run against the value: 200 is placed at 55, so a position must be
        // subtracted from 255 again to get the value.
        slider(kHighSlider, 0, 255, 255 - m_High);
        slider(kLowSlider, 0, 255, 255 - m_Low);
        slider(kPhaseHighSlider, 0, 255, 255 - m_PhaseHigh);
        slider(kPhaseLowSlider, 0, 255, 255 - m_PhaseLow);
        if (mode2) {
            for (int id : {kGainSlider, kGainText})
                EnableDlgItem(id, FALSE);
            for (int id : {kPhaseHighText, kPhaseHighSlider, kGainSlider, kGainText, kGainCaption})
                ShowDlgItem(id, SW_HIDE);
            m_PhaseHigh = 255;
            if (CWnd* text = GetDlgItem(kPhaseLowText)) {
                RECT r;
                text->GetWindowRect(&r);
                ScreenToClient(&r);
                // Makes room for the longer "Out of phase:" text. If 40 by 20 dialog units map to
                // 80 by 40 pixels, the left edge moves 80 to the left and the width grows by 120,
                // which puts the right edge 40 further right.
                const RECT grow = MapDialogRect(RECT{0, 0, 40, 20});
                text->MoveWindow(r.left - grow.right, r.top, r.right - r.left + grow.right + grow.bottom,
                                 r.bottom - r.top);
            }
        } else {
            // Without an input board, bit 4 or 5 forces choice 4. The flag makes LoadGroupCombos
            // offer that single entry and ApplyAESRules switch the meters off.
            if (meter::InputBoard(m) == false && (meter::AudioStateBit(m, 5) || meter::AudioStateBit(m, 4))) {
                m_M34Group = 4;
                m_AESForced = 1;
            }
            slider(kGainSlider, 0, 127, 127 - m_Gain);
            SetDlgItemText(kGainText, std::to_string(m_Gain));
        }
    }
    SetDlgItemText(kWidthText, std::to_string(m_Width));
    SetDlgItemText(kTransparencyText, std::to_string(m_Transparency));
    Show0VUText(false);
    ShowSoundTexts();
    ShowPhaseTexts();
}

// Leaving out the skipped group shifts the later indices, so the selection is looked up by name:
// with skip 1, group 3 sits at index 2. A name that was not added, such as that of group 4, is not
// found, and the resulting -1 leaves nothing selected.
void D_SetMeter::FillGroupCombo(int combo, int skip, int select) {
    auto* c = Control<CComboBox>(combo);
    c->ResetContent();
    for (int g = 0; g < 4; ++g)
        if (g != skip) c->AddString(kAudioGroupNames[g]);
    if (select >= 0 && select < 5) c->SetCurSel(c->FindStringExact(-1, kAudioGroupNames[select]));
}

void D_SetMeter::LoadGroupCombos() {
    if (G_ProductMode == 2 || G_ProductMode == 3) {
        // Each combo leaves out the group the other one holds, so the same group cannot be picked
        // twice.
        FillGroupCombo(kGroup12, m_M34Group, m_M12Group);
        FillGroupCombo(kGroup34, m_M12Group, m_M34Group);
        if (G_ProductMode == 2 && m_nImage % 2 == 0) {
            EnableDlgItem(kGroup12, FALSE);
            EnableDlgItem(kGroup34, FALSE);
        }
        return;
    }
    FillGroupCombo(kGroup12, -1, m_M12Group);
    auto* c = Control<CComboBox>(kGroup34);
    c->ResetContent();
    if (!m_AESForced)
        for (int g = 0; g < 4; ++g)
            c->AddString(kAudioGroupNames[g]);
    if (meter::AudioStateBit(M(), 4) || meter::AudioStateBit(M(), 5)) c->AddString(kAudioGroupNames[4]);
    // When forced, the fifth name is the only entry and sits at index 0, although m_M34Group is 4.
    // Otherwise the list is complete and the index equals the group.
    c->SetCurSel(m_AESForced ? 0 : m_M34Group);
}

// Boxes 0 to 7 show the bits of m_Switch and boxes 8 to 11 the low four bits of m_Switch1, so box
// 9 tests bit 1.
void D_SetMeter::ApplySwitches() {
    for (int k = 0; k < 12; ++k) {
        const bool on = k < 8 ? (m_Switch >> k) & 1 : (m_Switch1 >> (k - 8)) & 1;
        CheckDlgButton(kSwitchBoxes[k], on);
        EnableDlgItem(kSwitchLabels[k], on);
    }
}

// Handles boxes 0 to 5 itself and leaves 6 to 8 to SwitchMeterThreeOff, which also runs when
// forced because m_M34Group is then 4. Only the dialog's copies change, not the record.
void D_SetMeter::ApplyAESRules() {
    if (m_AESForced) {
        m_Switch = 0;
        m_Switch1 = static_cast<BYTE>(m_Switch1 & ~0x01);
        for (int k = 0; k < 6; ++k) {
            EnableDlgItem(kSwitchBoxes[k], FALSE);
            CheckDlgButton(kSwitchBoxes[k], 0);
        }
        EnableDlgItem(kGroup12, FALSE);
    }
    if (m_M34Group == 4) SwitchMeterThreeOff();
}

// The third meter owns boxes 6 to 8, which span both bytes: 0xFF becomes 0x3F and 0x8F becomes
// 0x8E.
void D_SetMeter::SwitchMeterThreeOff() {
    m_Switch = static_cast<BYTE>(m_Switch & 0x3F);
    m_Switch1 = static_cast<BYTE>(m_Switch1 & ~0x01);
    for (int k = 6; k < 9; ++k) {
        EnableDlgItem(kSwitchBoxes[k], FALSE);
        CheckDlgButton(kSwitchBoxes[k], 0);
    }
}

// The Meter SW box is left out so that the master switch can be turned on again. Enabling ignores
// the date, AES and board rules, so a caller that passes true must apply those afterwards.
void D_SetMeter::EnableStepTen(bool enable) {
    for (int id : kSwitchBoxes)
        EnableDlgItem(id, enable);
    for (int id : {kHighSlider, kLowSlider, kGroup12, kGroup34, kLevelSlider, kLevelText, kWidthBar,
                   kWidthText, kTransparencyBar, kTransparencyText, kTestModeBox, kPhaseHighSlider,
                   kPhaseLowSlider, kAll, kMeterOutside, kBallisticsCombo})
        EnableDlgItem(id, enable);
}

// In mode 2 the 368 steps span 60 dB, so position 184 reads -30.0, with a second decimal while
// sliding. In the dBu variant position 0 reads 12.0 and 368 reads -32.0.
void D_SetMeter::Show0VUText(bool sliding) {
    char text[48];
    if (G_ProductMode == 3)
        std::snprintf(text, sizeof text, "Align..:%d", m_Level0VU);
    else if (G_ProductMode == 2)
        std::snprintf(text, sizeof text, sliding ? "0VU:%.2f dBFS" : "0VU:%.1f dBFS",
                      -(m_Level0VU * 60.0 / 368));
    else
        std::snprintf(text, sizeof text, "0VU:%.1f", 12 - m_Level0VU * 0.119565);
    SetDlgItemText(kLevelText, text);
}

// Mode 3 adds only the fixed part of the offset, so the text is relative to the alignment level: a
// high of -5 under VU shows -2, which is -22 seen from -20.
void D_SetMeter::ShowSoundTexts() {
    const int add = G_ProductMode == 3 ? (Code3() == 0 ? 3 : Code3() == 1 ? 15 : 0) : 0;
    SetDlgItemText(kHighText, "H:" + std::to_string(m_High + add));
    SetDlgItemText(kLowText, "L:" + std::to_string(m_Low + add));
}

// Mode 3 has its phase texts disabled and leaves them untouched; mode 2 uses the lower mark alone,
// under its own label.
void D_SetMeter::ShowPhaseTexts() {
    if (G_ProductMode == 3) return;
    SetDlgItemText(kPhaseHighText, "H:" + std::to_string(m_PhaseHigh));
    SetDlgItemText(kPhaseLowText, (G_ProductMode == 2 ? "Out of phase:" : "L:") + std::to_string(m_PhaseLow));
}

void D_SetMeter::RepaintImage() {
    if (W_ImageWnd* w = G_pImageWnd[m_nLink][m_nID][0][m_nImage]) w->Invalidate(TRUE);
}
