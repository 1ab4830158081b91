// The Ostrell Set Meter dialog: opening, the edits and their live sends, OK and Cancel.
#include "audio/ostrell_set_meter_dialog.h"

#include <algorithm>
#include <cstdio>

#include "controlwnd/group_walk.h"
#include "ctrl_zol/czol_net.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/meter_fields.h"
#include "platform/dc.h"

namespace {

// The location buttons need consecutive ids from `kEachSide` to `kRightSide`: the command range,
// the initial check and `EnableLocation` all count through them.
constexpr int kMeterSW = 1711, kGroup = 1358, kChannel = 1373, kWidthBar = 1520, kWidthText = 1548,
              kLevelSlider = 1439, kLevelText = 1030, kPreview = 1162, kBallisticsCaption = 2041,
              kBallisticsCombo = 2042, kEachSide = 2156, kRightSide = 2158, kMeterOutside = 1751,
              kUpdate = 1349;
constexpr DWORD kLocationDate = 0x20090814, kBallisticsDate = 0x20081225;
constexpr BYTE kOstrellBallisticsSubType = 0x40;
constexpr COLORREF kGreen = RGB(0, 255, 0), kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0);

} // namespace

// The image number is clamped because it indexes the module's image array in `Im()`; link and id
// are taken as given.
D_OstrellSetMeter::D_OstrellSetMeter(CWnd* parent, int link, int id, int image, int mode)
    : CDialog(IDD, parent), m_nLink(link), m_nID(id), m_nImage(std::clamp(image, 0, kImagesPerOutput - 1)),
      m_nMode(mode) {}

const MessageMap* D_OstrellSetMeter::GetMessageMap() const {
    // The map is static, so it is built on the first call and the returned pointer stays valid.
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnMessage<WM_PAINT, &D_OstrellSetMeter::OnPaint>(),
            OnMessage<WM_VSCROLL, &D_OstrellSetMeter::OnVScroll>(),
            OnMessage<WM_HSCROLL, &D_OstrellSetMeter::OnHScroll>(),
            OnCommand<&D_OstrellSetMeter::OnGroup>(kGroup, CBN_SELCHANGE),
            OnCommand<&D_OstrellSetMeter::OnChannel>(kChannel, CBN_SELCHANGE),
            OnCommand<&D_OstrellSetMeter::OnBallistics>(kBallisticsCombo, CBN_SELCHANGE),
            OnCommand<&D_OstrellSetMeter::OnMeterSW>(kMeterSW),
            OnCommandRange<&D_OstrellSetMeter::OnLocation>(kEachSide, kRightSide),
            OnCommand<&D_OstrellSetMeter::OnMeterOutside>(kMeterOutside),
            OnCommand<&D_OstrellSetMeter::OnUpdate>(kUpdate),
        }};
    return &map;
}

// The result refers to the live module record, not to a copy, so writing through it in `OnOK`
// changes the stored settings even though this method is const.
timage& D_OstrellSetMeter::Im() const {
    return G_Module[m_nLink][m_nID].B_Image[0][m_nImage];
}

void D_OstrellSetMeter::Load(const timage& stored) {
    // The field accessors need a non-const record because they also serve for writing; here they
    // are only read. `m_Switch` takes the whole byte: bit 0 is on or off, bits 1 and 2 the
    // location, and 0x80 the outside flag.
    timage& im = const_cast<timage&>(stored);
    m_Group = meter::OstrellGroup(im);
    m_Channel = meter::OstrellChannel(im);
    m_Level0VU = meter::Level0VU(im);
    m_Width = meter::Width8000(im);
    m_Switch = static_cast<BYTE>(meter::IsMeterOn(im));
    m_Ballistics = meter::OstrellBallistics(im);
}

// The answer is meaningful only after `OnInitDialog` has read `m_MainDate`.
bool D_OstrellSetMeter::LocationFirmware() const {
    return m_MainDate >= kLocationDate && (G_Module[m_nLink][m_nID].B_SubType & 0x40);
}

// Some fields carry a value that their name does not suggest: the ballistics travel in `testMode`,
// the group in `m12Group` and the channel in `m34Group`. `StoredValues` must keep the same
// mapping, or Cancel would send back something else.
Meter8000Values D_OstrellSetMeter::Values() const {
    Meter8000Values v;
    v.level0VU = m_Level0VU;
    v.width = m_Width;
    v.isShow = m_Switch;
    v.testMode = m_Ballistics;
    v.m12Group = m_Group;
    v.m34Group = m_Channel;
    return v;
}

// Reads the record directly instead of going through the working copy, so that a group Cancel can
// give each image its own old values.
Meter8000Values D_OstrellSetMeter::StoredValues(timage& im) {
    Meter8000Values v;
    v.level0VU = meter::Level0VU(im);
    v.width = meter::Width8000(im);
    v.isShow = static_cast<BYTE>(meter::IsMeterOn(im));
    v.testMode = meter::OstrellBallistics(im);
    v.m12Group = meter::OstrellGroup(im);
    v.m34Group = meter::OstrellChannel(im);
    return v;
}

template <class F> void D_OstrellSetMeter::ForEachMember(F visit) const {
    // When this test fails no member is visited, so in group mode nothing is sent or stored.
    if (G_IsSystem_agi != 1 || G_LinkInUse[m_nLink] != 1) return;
    const int g = G_Module[m_nLink][m_nID].B_GroupIndex[0];
    ForEachGroupMember(g, [&](int link, int id, int) {
        const tmodule& m = G_Module[link][id];
        if ((m.I_Style & 0x7F) == 18 && meter::AudioBoard(m)) visit(link, id);
    });
}

// Mode 0 sends to the one image being edited; any other mode sends the same values to images 0 to
// 3 of each visited member. Records are not touched, which is what lets `OnCancel` undo the live
// edits.
void D_OstrellSetMeter::Send() {
    if (m_nMode == 0) {
        SendMeter8000(m_nLink, m_nID, m_nImage, Values());
        return;
    }
    ForEachMember([&](int link, int id) {
        for (int i = 0; i < 4; ++i)
            SendMeter8000(link, id, i, Values());
    });
}

BOOL D_OstrellSetMeter::OnInitDialog() {
    CDialog::OnInitDialog();
    const tmodule& m = G_Module[m_nLink][m_nID];
    // 1. Date and caption.
    unsigned long date = 0;
    // The date comes first because later steps decide by it which controls to fill and enable. If
    // the call leaves it at 0, the location and ballistics controls stay disabled.
    G_ZOLNet[m_nLink].GetBIOSver(m_nID, &date);
    m_MainDate = static_cast<DWORD>(date);
    SetWindowText(m_nMode == 1 ? "Meter Properties- Group" : "Meter Properties- Process");
    // 2. Working copy, group and channel.
    Load(Im());
    auto* group = Control<CComboBox>(kGroup);
    for (const char* t : {"1", "2", "3", "4"})
        group->AddString(t);
    // A stored value outside the list shows an empty box, and `m_Group` keeps that value until the
    // user picks an entry.
    group->SetCurSel(m_Group < 4 ? m_Group : -1);
    auto* channel = Control<CComboBox>(kChannel);
    for (const char* t : {"Master Channel", "Secondary Channel"})
        channel->AddString(t);
    channel->SetCurSel(m_Channel < 2 ? m_Channel : -1);
    // 3. Width and 0VU.
    auto* width = Control<CScrollBar>(kWidthBar);
    width->SetScrollRange(4, 16);
    width->SetScrollPos(m_Width);
    SetDlgItemText(kWidthText, std::to_string(m_Width));
    auto* level = Control<CSliderCtrl>(kLevelSlider);
    // The scale is wider than the values accepted: `OnVScroll` holds the thumb between 10 and 255.
    level->SetRange(0, 368);
    level->SetTicFreq(10);
    level->SetPageSize(1);
    level->SetPos(m_Level0VU);
    ShowLevel();
    // 4. Location and outside.
    if (m_MainDate >= kLocationDate) {
        // Values 0 to 2 pick the button at that offset from `kEachSide`: a switch byte of 0x05
        // gives 2, the right side. A value of 3 has no button and leaves them all unchecked.
        const int location = (m_Switch >> 1) & 3;
        if (location < 3) CheckDlgButton(kEachSide + location, 1);
        CheckDlgButton(kMeterOutside, (m_Switch & 0x80) != 0);
    }
    // 5. Meter on or off.
    const bool on = (m_Switch & 1) != 0;
    CheckDlgButton(kMeterSW, on);
    EnableMeterControls(on);
    if (!on && m_MainDate >= kLocationDate) EnableLocation(false);
    // 6. Ballistics.
    auto* ballistics = Control<CComboBox>(kBallisticsCombo);
    for (const char* t : {"PPM", "VU"})
        ballistics->AddString(t);
    const bool withBallistics =
        (m.B_SubType & 0x7F) == kOstrellBallisticsSubType && m_MainDate >= kBallisticsDate;
    // The choice is shown for this subtype whatever the date; only enabling the box also depends
    // on the date.
    if ((m.B_SubType & 0x7F) == kOstrellBallisticsSubType)
        ballistics->SetCurSel(m_Ballistics < 2 ? m_Ballistics : -1);
    EnableDlgItem(kBallisticsCaption, withBallistics);
    EnableDlgItem(kBallisticsCombo, withBallistics);
    // 7. Location controls need the firmware.
    if (!LocationFirmware()) EnableLocation(false);
    return TRUE;
}

// The on/off box itself is left out, since disabling it would leave no way to switch the meter
// back on.
void D_OstrellSetMeter::EnableMeterControls(bool enable) {
    for (int id : {kGroup, kChannel, kWidthText, kWidthBar, kLevelSlider, kLevelText})
        EnableDlgItem(id, enable);
}

void D_OstrellSetMeter::EnableLocation(bool enable) {
    for (int id = kEachSide; id <= kRightSide; ++id)
        EnableDlgItem(id, enable);
    EnableDlgItem(kMeterOutside, enable);
}

void D_OstrellSetMeter::ShowLevel() {
    char text[32];
    // Each slider step lowers the figure by 0.119565 from 12: position 100 shows 0.0 and position
    // 184 shows -10.0.
    std::snprintf(text, sizeof text, "0VU:%.1f", 12 - m_Level0VU * 0.119565);
    SetDlgItemText(kLevelText, text);
}

void D_OstrellSetMeter::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    CWnd* control = GetDlgItem(kWidthBar);
    // Other scroll bars can send the same message. Handles are compared because two `CWnd` objects
    // may stand for one window.
    if (!bar || !control || bar->GetSafeHwnd() != control->GetSafeHwnd()) return;
    auto* b = Control<CScrollBar>(kWidthBar);
    int p = b->GetScrollPos();
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        p -= 4;
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        p += 4;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        p = int(pos) / 4 * 4;
        break;
    default:
        break;
    }
    p = std::clamp(p, 4, 16);
    b->SetScrollPos(p);
    // An unchanged position ends here, so repeated scroll messages do not send the same values
    // again.
    if (p == m_Width) return;
    // A stored width that is no multiple of 4 can leave the bar between steps: from 6, one step
    // right puts the bar at 10 and the width at 8.
    m_Width = static_cast<BYTE>(p / 4 * 4);
    SetDlgItemText(kWidthText, std::to_string(m_Width));
    Send();
}

void D_OstrellSetMeter::OnVScroll(UINT, UINT, CScrollBar* bar) {
    CWnd* control = GetDlgItem(kLevelSlider);
    if (!bar || !control || bar->GetSafeHwnd() != control->GetSafeHwnd()) return;
    auto* s = Control<CSliderCtrl>(kLevelSlider);
    // The position is read from the slider rather than from the message. The upper bound lets it
    // fit the byte it is stored in.
    const int pos = s->GetPos(), clamped = std::clamp(pos, 10, 255);
    if (clamped != pos) s->SetPos(clamped);
    if (clamped == m_Level0VU) return;
    m_Level0VU = static_cast<BYTE>(clamped);
    // The red and yellow parts of the preview bars depend on the level, so the preview is redrawn
    // along with the text.
    const RECT r = PreviewRect();
    InvalidateRect(&r, FALSE);
    ShowLevel();
    Send();
}

// Picking an entry changes only the working copy; it goes out with the next `Send()`, from a
// slider or width change, Update or OK. The channel and ballistics handlers work the same way, and
// an empty selection changes nothing.
void D_OstrellSetMeter::OnGroup() {
    const int sel = Control<CComboBox>(kGroup)->GetCurSel();
    if (sel >= 0) m_Group = static_cast<BYTE>(sel);
}

void D_OstrellSetMeter::OnChannel() {
    const int sel = Control<CComboBox>(kChannel)->GetCurSel();
    if (sel >= 0) m_Channel = static_cast<BYTE>(sel);
}

void D_OstrellSetMeter::OnBallistics() {
    const int sel = Control<CComboBox>(kBallisticsCombo)->GetCurSel();
    if (sel >= 0) m_Ballistics = static_cast<BYTE>(sel);
}

void D_OstrellSetMeter::OnMeterSW() {
    const bool on = IsDlgButtonChecked(kMeterSW) != 0;
    // Only bit 0 changes, so the location and outside flags survive switching the meter off and
    // on.
    m_Switch = static_cast<BYTE>(on ? m_Switch | 1 : m_Switch & ~1);
    EnableMeterControls(on);
    if (on) {
        if (LocationFirmware()) {
            EnableDlgItem(kBallisticsCombo, TRUE);
            EnableLocation(true);
        }
    } else {
        EnableDlgItem(kBallisticsCombo, FALSE);
        if (!(m_MainDate < kLocationDate && (G_Module[m_nLink][m_nID].B_SubType & 0x40)))
            EnableLocation(false);
    }
    Invalidate(FALSE);
}

void D_OstrellSetMeter::OnLocation(UINT) {
    // Both location bits are cleared first, so the first button needs no branch: it stands for 0.
    m_Switch = static_cast<BYTE>(m_Switch & ~0x06);
    if (IsDlgButtonChecked(kEachSide + 1))
        m_Switch |= 0x02;
    else if (IsDlgButtonChecked(kRightSide))
        m_Switch |= 0x04;
    const RECT r = PreviewRect();
    InvalidateRect(&r, FALSE);
}

// The preview does not show this flag, so no redraw is needed.
void D_OstrellSetMeter::OnMeterOutside() {
    m_Switch = static_cast<BYTE>(IsDlgButtonChecked(kMeterOutside) ? m_Switch | 0x80 : m_Switch & ~0x80);
}

void D_OstrellSetMeter::OnUpdate() {
    Send();
}

void D_OstrellSetMeter::OnOK() {
    // The lambda writes the whole working copy into one record. Storing `m_Switch` through
    // `IsMeterOn` also saves the location and outside bits.
    const auto store = [&](timage& im) {
        meter::OstrellGroup(im) = m_Group;
        meter::OstrellChannel(im) = m_Channel;
        meter::Level0VU(im) = m_Level0VU;
        meter::Width8000(im) = m_Width;
        meter::IsMeterOn(im) = m_Switch;
        meter::OstrellBallistics(im) = m_Ballistics;
    };
    if (m_nMode == 0) {
        store(Im());
        Send();
        // The array may hold no window for an image, so the pointer is tested before the redraw.
        if (W_ImageWnd* w = G_pImageWnd[m_nLink][m_nID][0][m_nImage]) w->Invalidate(TRUE);
    } else {
        ForEachMember([&](int link, int id) {
            for (int i = 0; i < 4; ++i) {
                store(G_Module[link][id].B_Image[0][i]);
                SendMeter8000(link, id, i, Values());
                if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) w->Invalidate(TRUE);
            }
        });
    }
    EndDialog(IDOK);
}

// Edits were sent as they were made but never stored, so the records still hold the old values and
// sending those restores the devices. Mode 0 reloads its working copy for `Send()`; group mode
// sends each image its own record.
void D_OstrellSetMeter::OnCancel() {
    if (m_nMode == 0) {
        Load(Im());
        Send();
    } else {
        ForEachMember([&](int link, int id) {
            for (int i = 0; i < 4; ++i)
                SendMeter8000(link, id, i, StoredValues(G_Module[link][id].B_Image[0][i]));
        });
    }
    EndDialog(IDCANCEL);
}

RECT D_OstrellSetMeter::PreviewRect() const {
    RECT r{};
    if (CWnd* frame = GetDlgItem(kPreview)) {
        frame->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

RECT D_OstrellSetMeter::BarRect(int b) const {
    // The bars stand at both ends by default, 213 apart. Location 1 puts them side by side at the
    // left (0 and 15), 2 at the right (198 and 213), and 3 draws both at the same place. Older
    // firmware dates keep the default.
    int offsets[2] = {0, 213};
    if (m_MainDate >= kLocationDate) {
        switch ((m_Switch >> 1) & 3) {
        case 1:
            offsets[1] = 15;
            break;
        case 2:
            offsets[0] = 198;
            break;
        case 3:
            offsets[1] = 0;
            break;
        default:
            break;
        }
    }
    const RECT f = PreviewRect();
    const int x = f.left + 9 + offsets[b & 1];
    return {x, f.top + 10, x + 7, f.bottom - 12};
}

void D_OstrellSetMeter::OnPaint() {
    // The paint object must exist before the early return: its lifetime validates the window, and
    // without it the paint message would keep coming.
    CPaintDC dc(this);
    if (!(m_Switch & 1)) return;
    const RECT f = PreviewRect();
    // The 22 is the bar's top margin of 10 plus its bottom margin of 12, as in `BarRect`. With a
    // frame 206 high and level 184, 184 * 184 / 368 = 92 and `d` is 46: 46 lines of red, 46 of
    // yellow, green below.
    const int d = ((f.bottom - f.top - 22) * m_Level0VU / 368 + 1) / 2;
    for (int b = 0; b < 2; ++b) {
        const RECT bar = BarRect(b);
        // Green fills the whole bar first and the other two colours are painted over its upper
        // part, so this order matters.
        dc.FillSolidRect(bar, kGreen);
        dc.FillSolidRect(RECT{bar.left, bar.top, bar.right, bar.top + d}, kRed);
        dc.FillSolidRect(RECT{bar.left, bar.top + d, bar.right, bar.top + 2 * d}, kYellow);
    }
}
