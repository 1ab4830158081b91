// The positioned Set Meter dialog: opening, the edits written to the record and sent through the image
// window, OK with its group spread, Cancel.
#include "audio/set_meter_8000_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "controlwnd/group_walk.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/meter_fields.h"
#include "platform/dc.h"
#include "startup/detection_state.h"

namespace {

// Edits the audio meter of one image in place: handlers write to the image's record, and most then
// send it through the image window. OnInitDialog loads the scroll-bar values m_X, m_Y, m_Steps and
// m_Height, works out the pixel scale m_p and fills m_Saved. WriteGeometry turns the bar values
// back into stored positions and pixels, and OnCancel rebuilds the record from m_Saved. OnOK
// resends this image or, in group mode, copies its meter to the images of the family-13 modules.
// OnPaint previews the zero level.
constexpr int kShow = 1364, kHide = 1365, kMeter1 = 1353, kMeter2 = 1354, kSource = 1357, kADChannel = 1360,
              kSDIChannel = 1359, kGroupText = 1367, kFirstPosition = 1431, kLastPosition = 1437,
              kXBar = 1372, kXEdit = 1006, kYBar = 1373, kYEdit = 1007, kWidthBar = 1370, kWidthEdit = 1004,
              kHeightBar = 1371, kHeightEdit = 1005, kLevelSlider = 1439, kLevelText = 1030, kPreview = 1440;
constexpr int kFirstPositionBitmap = 317, kPositionModes = 7, kLevels = 8, kSixSourceBoard = 6;
// Indexed by the stored zero level, 0 to 7. The falling values make the red and yellow bands of
// the preview grow with the level.
constexpr int kLevelTable[kLevels] = {71, 58, 47, 37, 29, 23, 18, 14};
constexpr COLORREF kGreen = RGB(0, 255, 0), kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0);

struct BarSteps {
    int id, line, page;
};
// The width bar counts in steps of four, so one line or page on it changes the stored width by 4.
constexpr BarSteps kBars[] = {{kXBar, 1, 2}, {kYBar, 1, 2}, {kWidthBar, 1, 1}, {kHeightBar, 1, 4}};

} // namespace

// Only the image number is brought into range. The link and id index the global tables as given,
// so the caller must pass valid ones.
D_SetMeter8000::D_SetMeter8000(CWnd* parent, int link, int id, int image, int mode)
    : CDialog(IDD, parent), m_nLink(link), m_nID(id), m_nImage(std::clamp(image, 0, kImagesPerOutput - 1)),
      m_nMode(mode) {}

const MessageMap* D_SetMeter8000::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnMessage<WM_PAINT, &D_SetMeter8000::OnPaint>(),
            OnMessage<WM_HSCROLL, &D_SetMeter8000::OnHScroll>(),
            OnMessage<WM_VSCROLL, &D_SetMeter8000::OnVScroll>(),
            OnCommand<&D_SetMeter8000::OnSource>(kSource, CBN_SELCHANGE),
            OnCommand<&D_SetMeter8000::OnChannel>(kADChannel, CBN_SELCHANGE),
            OnCommand<&D_SetMeter8000::OnChannel>(kSDIChannel, CBN_SELCHANGE),
            OnCommandRange<&D_SetMeter8000::OnMeter>(kMeter1, kMeter2),
            OnCommand<&D_SetMeter8000::OnShow>(kShow),
            OnCommand<&D_SetMeter8000::OnHide>(kHide),
            OnCommandRange<&D_SetMeter8000::OnPosition>(kFirstPosition, kLastPosition),
        }};
    return &map;
}

timage& D_SetMeter8000::Im() const {
    // This is the live record, not a copy: every write through it stays until OnCancel puts the
    // old value back.
    return G_Module[m_nLink][m_nID].B_Image[0][m_nImage];
}

void D_SetMeter8000::Resend() {
    // Without an image window nothing is sent, but the edit stays in the record.
    if (W_ImageWnd* w = G_pImageWnd[m_nLink][m_nID][0][m_nImage]) w->SendMeter(meter::PosMode(Im()));
}

bool D_SetMeter8000::SDISource() const {
    const int source = meter::Source(Im());
    // Style 0 is the AES or AD kind. A source past the table counts as not SDI, which also keeps
    // the index in bounds.
    return source < meter::kAudioSources && meter::AudioSourceType(G_Module[m_nLink][m_nID])[source] != 0;
}

// The selected meter's channel in the list of the source's kind; a stored channel outside the list or a
// channel set outside the two pairs selects nothing.
void D_SetMeter8000::SelectChannel(bool enable) {
    timage& im = Im();
    const bool sdi = SDISource();
    const int set = meter::ChannelSet(im);
    // The four stored channels are two pairs: the set picks the pair and m_Meter the half. Set 1
    // with the second meter (m_Meter 1) reads entry 3.
    const int channel = set < 2 ? meter::Channels(im)[2 * set + m_Meter] : -1;
    const int list = sdi ? kSDIChannel : kADChannel, other = sdi ? kADChannel : kSDIChannel;
    // These counts must match the strings OnInitDialog adds. A stored channel 3 is the last SDI
    // entry but selects nothing in the AD list.
    const int count = sdi ? 4 : 2;
    Control<CComboBox>(list)->SetCurSel(channel >= 0 && channel < count ? channel : -1);
    if (enable) {
        EnableDlgItem(list, TRUE);
        EnableDlgItem(other, FALSE);
    }
}

void D_SetMeter8000::ShowGroup() {
    const int source = meter::Source(Im());
    if (source >= meter::kAudioSources) return;
    char text[32];
    std::snprintf(text, sizeof text, "Group: %d", meter::AudioGroup(G_Module[m_nLink][m_nID])[source] + 1);
    SetDlgItemText(kGroupText, text);
}

void D_SetMeter8000::ShowLevel() {
    char text[32];
    // Each level is worth two units, downwards: level 0 shows 4, level 2 shows 0 and level 7 shows
    // -10.
    std::snprintf(text, sizeof text, "0VU:%d", (2 - meter::ZeroVU(Im())) * 2);
    SetDlgItemText(kLevelText, text);
}

void D_SetMeter8000::SetBar(int id, int lower, int upper, int pos) {
    auto* bar = Control<CScrollBar>(id);
    bar->SetScrollRange(lower, upper);
    bar->SetScrollPos(pos);
}

void D_SetMeter8000::EnableX(bool enable) {
    EnableDlgItem(kXEdit, enable);
    EnableDlgItem(kXBar, enable);
}

// "Meter1", "Meter2", the position radios and the width, height and Y controls.
void D_SetMeter8000::EnableEdits(bool enable) {
    for (int id :
         {kMeter1, kMeter2, kWidthBar, kWidthEdit, kHeightBar, kHeightEdit, kYBar, kYEdit, kLevelSlider})
        EnableDlgItem(id, enable);
    for (int id = kFirstPosition; id <= kLastPosition; ++id)
        EnableDlgItem(id, enable);
}

void D_SetMeter8000::LevelSlider() {
    auto* s = Control<CSliderCtrl>(kLevelSlider);
    // The range is wider than the stored levels. Levels 0 to 7 sit at positions 4 to 11, and
    // OnVScroll pushes the slider back into that band.
    s->SetRange(0, 24);
    s->SetPageSize(1);
    s->SetPos(meter::ZeroVU(Im()) + 4);
}

BOOL D_SetMeter8000::OnInitDialog() {
    CDialog::OnInitDialog();
    tmodule& m = G_Module[m_nLink][m_nID];
    timage& im = Im();
    // 1. Caption.
    SetWindowText(m_nMode == 1 ? "Meter Properties - Group" : "Meter Properties - Process");
    // 2. Lists, p and the values of the opening.
    for (const char* t : {"Left Channel", "Right Channel"})
        Control<CComboBox>(kADChannel)->AddString(t);
    for (const char* t :
         {"Master Left Channel", "Master Right Channel", "Secondary Left Channel", "Secondary Right Channel"})
        Control<CComboBox>(kSDIChannel)->AddString(t);
    // Only the list of the source's kind shows a channel.
    Control<CComboBox>(kADChannel)->SetCurSel(-1);
    Control<CComboBox>(kSDIChannel)->SetCurSel(-1);
    const int sources = meter::InputBoardKind(m) == kSixSourceBoard ? 6 : 4;
    auto* source = Control<CComboBox>(kSource);
    for (int s = 1; s <= sources; ++s)
        source->AddString(std::to_string(s));
    for (int k = 0; k < kPositionModes; ++k) {
        CBitmap bitmap;
        if (bitmap.LoadBitmap(static_cast<UINT>(kFirstPositionBitmap + k)))
            Control<CButton>(kFirstPosition + k)->SetBitmap(&bitmap);
    }
    RECT r{};
    ModuleRateToRect(m_nLink, m_nID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, m.B_OutputSize[0].width, m.B_OutputSize[0].height, &r);
    // One percent of the image's height on the output. It is worked out once, so Cancel uses the
    // same scale as the edits.
    m_p = (r.bottom - r.top) * 0.01;
    BYTE* channels = meter::Channels(im);
    // The values are matched by position, so their order must follow the members of m_Saved. Only
    // the low 16 bits of the offset are kept.
    m_Saved = {meter::ZeroVU(im),    meter::Source(im),  {channels[0], channels[1], channels[2], channels[3]},
               meter::Width(im),     meter::PosMode(im), meter::HeightPx(im),
               meter::Height(im),    meter::PosY(im),    meter::Offset(im) & 0xFFFF,
               meter::IsMeterOn(im), meter::PosX(im)};
    m_Meter = 0;
    m_X = meter::PosX(im);
    m_Y = meter::PosY(im);
    // A stored width that isn't a multiple of four is rounded down: 10 becomes step 2, and the
    // next geometry edit writes it back as 8.
    m_Steps = meter::Width(im) / 4;
    m_Height = meter::Height(im);
    const int mode = meter::PosMode(im);
    source->SetCurSel(meter::Source(im) < sources ? meter::Source(im) : -1);
    if (meter::IsMeterOn(im) != 0) {
        // 3. Shown.
        CheckDlgButton(kShow, 1);
        CheckDlgButton(kMeter1, 1);
        SelectChannel(true);
        // X can be set freely only in position mode 0, so it starts locked and just that branch
        // unlocks it.
        EnableX(false);
        if (mode == 0) {
            CheckDlgButton(kFirstPosition, 1);
            SetBar(kXBar, 0, 100, m_X);
            SetDlgItemInt(kXEdit, m_X);
            EnableX(true);
        } else if (mode < kPositionModes) {
            CheckDlgButton(kFirstPosition + mode, 1);
        }
        SetBar(kYBar, 0, 100, m_Y);
        SetBar(kWidthBar, 1, 4, m_Steps);
        SetBar(kHeightBar, 1, 100, m_Height);
    } else {
        // 4. Hidden.
        SelectChannel(false);
        SetBar(kXBar, 0, 100, m_X);
        SetBar(kYBar, 0, 100, m_Y);
        SetBar(kWidthBar, 0, 4, m_Steps);
        SetBar(kHeightBar, 0, 100, m_Height);
        CheckDlgButton(kHide, 1);
        EnableEdits(false);
        EnableX(false);
        for (int id : {kADChannel, kSDIChannel, kSource})
            EnableDlgItem(id, FALSE);
    }
    LevelSlider();
    // 5. Texts.
    ShowGroup();
    SetDlgItemInt(kWidthEdit, meter::Width(im));
    SetDlgItemInt(kHeightEdit, meter::Height(im));
    SetDlgItemInt(kYEdit, meter::PosY(im));
    ShowLevel();
    // 6. The group keeps each member's source.
    if (m_nMode == 1) EnableDlgItem(kSource, FALSE);
    return TRUE;
}

void D_SetMeter8000::WriteGeometry() {
    timage& im = Im();
    meter::PosX(im) = m_X;
    // Both meters share one vertical position. At 5.4 pixels per percent, an m_Y of 37 gives
    // 199.8, stored as 199.
    meter::Meter1PosYPx(im) = meter::Meter2PosYPx(im) = static_cast<int>(std::floor(m_Y * m_p));
    meter::Width(im) = static_cast<BYTE>(m_Steps * 4);
    meter::HeightPx(im) = static_cast<int>(std::floor(m_Height * m_p));
    meter::PosY(im) = m_Y;
    meter::Height(im) = m_Height;
}

void D_SetMeter8000::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (!bar) return;
    const BarSteps* steps = nullptr;
    // The bar is recognised by its window handle. A bar that isn't in kBars is ignored.
    for (const BarSteps& b : kBars) {
        CWnd* control = GetDlgItem(b.id);
        if (control && control->GetSafeHwnd() == bar->GetSafeHwnd()) steps = &b;
    }
    if (!steps) return;
    auto* b = Control<CScrollBar>(steps->id);
    int lower = 0, upper = 0, p = b->GetScrollPos();
    b->GetScrollRange(&lower, &upper);
    switch (code) {
    case SB_LINEUP:
        p -= steps->line;
        break;
    case SB_LINEDOWN:
        p += steps->line;
        break;
    case SB_PAGEUP:
        p -= steps->page;
        break;
    case SB_PAGEDOWN:
        p += steps->page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        p = static_cast<int>(pos);
        break;
    default:
        break;
    }
    // The bar's own range is the limit, so a page step near the end stops at the end instead of
    // passing it.
    p = std::clamp(p, lower, upper);
    b->SetScrollPos(p);
    int* value = steps->id == kXBar       ? &m_X
                 : steps->id == kYBar     ? &m_Y
                 : steps->id == kWidthBar ? &m_Steps
                                          : &m_Height;
    // When the value hasn't changed, for example on a press at the end of the range, neither the
    // record nor the link is touched.
    if (p == *value) return;
    *value = p;
    switch (steps->id) {
    case kXBar:
        SetDlgItemInt(kXEdit, p);
        break;
    case kYBar:
        SetDlgItemInt(kYEdit, p);
        break;
    case kWidthBar:
        SetDlgItemInt(kWidthEdit, p * 4);
        break;
    default:
        SetDlgItemInt(kHeightEdit, p);
        break;
    }
    // All four values are written whichever bar moved, so each of the members must hold its
    // current value by now.
    WriteGeometry();
    Resend();
}

void D_SetMeter8000::OnVScroll(UINT, UINT, CScrollBar* bar) {
    CWnd* control = GetDlgItem(kLevelSlider);
    if (!bar || !control || bar->GetSafeHwnd() != control->GetSafeHwnd()) return;
    auto* s = Control<CSliderCtrl>(kLevelSlider);
    // Position 20 is pulled back to 11 and stored as level 7; position 4 is level 0.
    const int pos = s->GetPos(), clamped = std::clamp(pos, 4, 11);
    if (clamped != pos) s->SetPos(clamped);
    BYTE& level = meter::ZeroVU(Im());
    if (clamped - 4 == level) return;
    level = static_cast<BYTE>(clamped - 4);
    const RECT r = PreviewRect();
    // No background erase is needed, because OnPaint fills the whole preview rectangle.
    InvalidateRect(&r, FALSE);
    ShowLevel();
    Resend();
}

void D_SetMeter8000::OnSource() {
    const int sel = Control<CComboBox>(kSource)->GetCurSel();
    if (sel < 0) return;
    meter::Source(Im()) = static_cast<BYTE>(sel);
    // The new source may be of the other kind, so the matching channel list is enabled and the
    // other one locked.
    SelectChannel(true);
    if (SDISource()) ShowGroup();
}

void D_SetMeter8000::OnChannel() {
    // The channel is read from the list that SelectChannel enabled for this kind, and is written
    // to the entry that it reads.
    const int sel = Control<CComboBox>(SDISource() ? kSDIChannel : kADChannel)->GetCurSel();
    timage& im = Im();
    const int set = meter::ChannelSet(im);
    if (sel < 0 || set >= 2) return;
    meter::Channels(im)[2 * set + m_Meter] = static_cast<BYTE>(sel);
}

// The selected meter's source, channel, scroll bars and texts from the record.
void D_SetMeter8000::ShowMeter() {
    timage& im = Im();
    CheckDlgButton(kShow, 1);
    CheckRadioButton(kMeter1, kMeter2, kMeter1 + m_Meter);
    const int sources = Control<CComboBox>(kSource)->GetCount();
    Control<CComboBox>(kSource)->SetCurSel(meter::Source(im) < sources ? meter::Source(im) : -1);
    // This also runs on a mere change of meter, so the lists keep their enabled state.
    SelectChannel(false);
    if (meter::PosMode(im) == 0) SetBar(kXBar, 0, 100, meter::PosX(im));
    SetBar(kYBar, 0, 100, meter::PosY(im));
    SetBar(kWidthBar, 0, 4, meter::Width(im) / 4);
    SetBar(kHeightBar, 0, 100, meter::Height(im));
    ShowGroup();
    SetDlgItemInt(kXEdit, meter::PosX(im));
    SetDlgItemInt(kYEdit, m_Meter == 0 ? meter::Meter1PosYPx(im) : meter::Meter2PosYPx(im));
    SetDlgItemInt(kWidthEdit, meter::Width(im));
    SetDlgItemInt(kHeightEdit, meter::Height(im));
}

void D_SetMeter8000::OnMeter(UINT id) {
    m_Meter = static_cast<int>(id) - kMeter1;
    ShowMeter();
}

void D_SetMeter8000::OnShow() {
    timage& im = Im();
    meter::IsMeterOn(im) = 1;
    EnableEdits(true);
    EnableDlgItem(kXEdit, TRUE);
    const int mode = meter::PosMode(im);
    // A stored mode past the seven radios leaves their selection alone.
    if (mode < kPositionModes) CheckRadioButton(kFirstPosition, kLastPosition, kFirstPosition + mode);
    if (mode == 0) {
        EnableDlgItem(kXBar, TRUE);
        SetBar(kXBar, 0, 100, meter::PosX(im));
        SetDlgItemInt(kXEdit, meter::PosX(im));
    } else {
        EnableX(false);
    }
    SelectChannel(true);
    // In group mode the source stays locked here too, as at opening.
    EnableDlgItem(kSource, m_nMode != 1);
    LevelSlider();
    Resend();
    ShowMeter();
}

void D_SetMeter8000::OnHide() {
    meter::IsMeterOn(Im()) = 0;
    EnableEdits(false);
    EnableX(false);
    for (int id : {kADChannel, kSDIChannel, kSource})
        EnableDlgItem(id, FALSE);
    // Sent after the switch is cleared, so the window gets the hidden state. The geometry stays in
    // the record for the next Show.
    Resend();
}

void D_SetMeter8000::OnPosition(UINT id) {
    timage& im = Im();
    // The radio ids run in mode order: 1431 is mode 0 and 1434 is mode 3.
    meter::PosMode(im) = static_cast<BYTE>(id - kFirstPosition);
    if (meter::PosMode(im) == 0) {
        EnableX(true);
        SetBar(kXBar, 0, 100, meter::PosX(im));
        SetDlgItemInt(kXEdit, meter::PosX(im));
    } else {
        EnableX(false);
    }
    Resend();
}

// Visits (link, id) of every family-13 module the group OK reaches: the members of the module's group
// under the group-mode rule, each on its own link, else every module found on the dialog's link.
template <class F> void D_SetMeter8000::ForEachFamily13Module(F visit) const {
    // The mask drops the bits above the low seven, so styles 0x0D and 0x8D both count as 13.
    const auto family13 = [](int link, int id) { return (G_Module[link][id].I_Style & 0x7F) == 13; };
    if (G_IsSystem_agi == 1 && G_LinkInUse[m_nLink] == 1) {
        ForEachGroupMember(G_Module[m_nLink][m_nID].B_GroupIndex[0], [&](int link, int id, int) {
            if (family13(link, id)) visit(link, id);
        });
        return;
    }
    // The count and each id are checked because both are used as table indexes.
    for (int k = 0; k < std::clamp(G_FoundCount[m_nLink], 0, kModuleIDs); ++k) {
        const int id = G_FoundID[m_nLink][k];
        if (id >= 0 && id < kModuleIDs && family13(m_nLink, id)) visit(m_nLink, id);
    }
}

void D_SetMeter8000::OnOK() {
    W_ImageWnd* own = G_pImageWnd[m_nLink][m_nID][0][m_nImage];
    // Mode 0 concerns this image alone: its record is already up to date, so sending and
    // repainting are enough.
    if (m_nMode == 0) {
        Resend();
        if (own) own->Invalidate(TRUE);
        EndDialog(IDOK);
        return;
    }
    // A copy: the dialog's own image may be among those written.
    timage from = Im();
    const int fromSet = meter::ChannelSet(from);
    ForEachFamily13Module([&](int link, int id) {
        for (int i = 0; i < 4; ++i) {
            timage& to = G_Module[link][id].B_Image[0][i];
            meter::PosX(to) = meter::PosX(from);
            meter::Meter1PosYPx(to) = meter::Meter1PosYPx(from);
            meter::Meter2PosYPx(to) = meter::Meter2PosYPx(from);
            meter::Width(to) = meter::Width(from);
            meter::HeightPx(to) = meter::HeightPx(from);
            meter::PosY(to) = meter::PosY(from);
            meter::Height(to) = meter::Height(from);
            meter::IsMeterOn(to) = meter::IsMeterOn(from);
            meter::PosMode(to) = meter::PosMode(from);
            meter::ZeroVU(to) = meter::ZeroVU(from);
            const int toSet = meter::ChannelSet(to);
            // The pair in use goes into the target's own pair: from set 1 to set 0, entries 2 and
            // 3 land in 0 and 1. If either set is outside the two pairs, the target keeps its
            // channels.
            if (fromSet < 2 && toSet < 2)
                std::copy_n(meter::Channels(from) + 2 * fromSet, 2, meter::Channels(to) + 2 * toSet);
            // An image without a window gets the new record but no send.
            if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) w->SendMeter(meter::PosMode(to));
        }
    });
    EndDialog(IDOK);
}

void D_SetMeter8000::OnCancel() {
    timage& im = Im();
    meter::ZeroVU(im) = m_Saved.zeroVU;
    meter::Source(im) = m_Saved.source;
    std::copy_n(m_Saved.channels, 4, meter::Channels(im));
    meter::Width(im) = m_Saved.width;
    meter::HeightPx(im) = m_Saved.heightPx;
    meter::Height(im) = m_Saved.height;
    // Only the low half goes back; the upper 16 bits keep their present value. An offset of
    // 0x00050010 with a saved 0x0020 becomes 0x00050020.
    meter::Offset(im) = static_cast<int>((static_cast<unsigned>(meter::Offset(im)) & 0xFFFF0000u) |
                                         static_cast<unsigned>(m_Saved.offsetLow));
    meter::IsMeterOn(im) = m_Saved.meterSwitch;
    meter::PosX(im) = m_Saved.posX;
    meter::PosMode(im) = m_Saved.posMode;
    // The vertical position too, with both pixel positions derived from it again.
    meter::PosY(im) = m_Saved.posY;
    meter::Meter1PosYPx(im) = meter::Meter2PosYPx(im) = static_cast<int>(std::floor(m_Saved.posY * m_p));
    // This comes after every field is restored, so the old meter is sent as a whole.
    Resend();
    if (W_ImageWnd* w = G_pImageWnd[m_nLink][m_nID][0][m_nImage]) w->Invalidate(TRUE);
    EndDialog(IDCANCEL);
}

int D_SetMeter8000::PreviewSegment(int h, int level) {
    if (level < 0 || level >= kLevels) return 0;
    // The result is the height of one coloured band, on a logarithmic scale. For a height of 100,
    // level 0 gives lit = 82 and a band of 9, and level 7 gives 51 and 25. A level outside the
    // table gives 0.
    const int lit = static_cast<int>(std::floor(h * std::log10(kLevelTable[level]) / std::log10(176.0)));
    return (h - lit + 1) / 2;
}

RECT D_SetMeter8000::PreviewRect() const {
    RECT r{};
    // Without the frame control the rectangle stays empty. Otherwise its screen coordinates are
    // turned into the dialog's own, which painting and invalidating need.
    if (CWnd* frame = GetDlgItem(kPreview)) {
        frame->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

void D_SetMeter8000::OnPaint() {
    CPaintDC dc(this);
    const RECT f = PreviewRect();
    const int e = PreviewSegment(f.bottom - f.top, meter::ZeroVU(Im()));
    // Green fills everything first, and the two bands are painted over it from the top. With a
    // height of 100 and e = 9, red takes 0 to 9, yellow 9 to 18, and green remains below.
    dc.FillSolidRect(f, kGreen);
    dc.FillSolidRect(RECT{f.left, f.top, f.right, f.top + e}, kRed);
    dc.FillSolidRect(RECT{f.left, f.top + e, f.right, f.top + 2 * e}, kYellow);
}
