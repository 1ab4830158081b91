// The TEQ Setting dialog's canvas: the current group's meters drawn by firmware class into a memory
// context, the legend and scale strips, painting, the mouse selection and the release at WM_DESTROY.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "audio/teq_setting_dialog.h"
#include "moduledb/tables/name_tables.h"
#include "platform/c_number_text.h"
#include "teq_setting_ids.h"

using namespace teq_setting;

namespace {

// Draws the current group's meters into an off-screen memory context and copies the visible part
// to the dialog when painting. Each drawing path splits on NewFirmware(): old firmware uses a
// per-group pitch inside a grid, new firmware a fixed pitch over copies of a legend strip.
// CreateCanvas has to run first, because m_CanvasReady gates most of the drawing, and on new
// firmware LoadStrips must have filled the strip contexts too. A mouse click moves the selection
// by repairing the old slot, drawing a white marker in the new one and invalidating the window.
constexpr COLORREF kGreen = RGB(0, 255, 0), kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0),
                   kWhite = RGB(255, 255, 255), kGrey = RGB(128, 128, 128), kNumberBack = RGB(60, 60, 255);
// Old firmware: the bars run from y 1 to 181 of a 182-line zone scale.
constexpr int kOldBarTop = 1, kOldBarBottom = 181, kOldScale = 182;

COLORREF HeaderColour(const BYTE rgb[3]) {
    return RGB(rgb[0], rgb[1], rgb[2]);
}

} // namespace

// Gives the control's rectangle in the dialog's client coordinates, the space MoveWindow and the
// paint context use. An id with no control yields an all-zero rectangle.
RECT D_TEQSetting::ItemRect(int id) const {
    RECT r{};
    if (CWnd* item = GetDlgItem(id)) {
        item->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

RECT D_TEQSetting::CanvasFrame() const {
    return ItemRect(kCanvas);
}

void D_TEQSetting::CreateCanvas() {
    CClientDC dc(this);
    m_Canvas.CreateCompatibleDC(&dc);
    m_CanvasBitmap.CreateCompatibleBitmap(&dc, kCanvasWidth, kCanvasHeight);
    m_Canvas.SelectObject(&m_CanvasBitmap);
    // A height of 12 matches the 12-pixel line step DrawMeter uses to stack its digits.
    LOGFONT lf{};
    lf.lfHeight = 12;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Arial");
    m_CanvasFont.CreateFontIndirect(&lf);
    m_Canvas.SelectObject(&m_CanvasFont);
    m_BlackBrush.CreateSolidBrush(RGB(0, 0, 0));
    // The black brush stays selected for the life of the context: every PATCOPY PatBlt here clears
    // the canvas with whatever brush is current.
    m_Canvas.SelectObject(&m_BlackBrush);
    m_Canvas.PatBlt(0, 0, kCanvasWidth, kCanvasHeight, PATCOPY);
    m_CanvasReady = true;
}

// The legend (black: BackColor, white: ScaleColor) and the PPM, VU and EBU-D strips (0x040404:
// BackColor, 0x00F2FF: TextColor), each 16 x 210.
void D_TEQSetting::LoadStrips() {
    CClientDC dc(this);
    const COLORREF back = HeaderColour(Header().BackColor), scale = HeaderColour(Header().ScaleColor),
                   text = HeaderColour(Header().TextColor);
    // Loaded again by the colour Update: the old contexts and bitmaps go first.
    m_LegendDC.DeleteDC();
    m_LegendBitmap.DeleteObject();
    for (int k = 0; k < 3; ++k) {
        m_StripDC[k].DeleteDC();
        m_StripBitmap[k].DeleteObject();
    }
    // The bitmap is taken afresh from the resource each time because recolouring overwrites the
    // key colours; a second pass over an already recoloured strip would no longer find them.
    m_LegendBitmap.LoadBitmap(kLegendBitmap);
    m_LegendDC.CreateCompatibleDC(&dc);
    m_LegendDC.SelectObject(&m_LegendBitmap);
    for (int y = 0; y < kCanvasHeight; ++y)
        for (int x = 0; x < kStripWidth; ++x) {
            const COLORREF c = m_LegendDC.GetPixel(x, y);
            if (c == RGB(0, 0, 0))
                m_LegendDC.SetPixel(x, y, back);
            else if (c == RGB(255, 255, 255))
                m_LegendDC.SetPixel(x, y, scale);
        }
    for (int k = 0; k < 3; ++k) {
        m_StripBitmap[k].LoadBitmap(kStripBitmaps[k]);
        m_StripDC[k].CreateCompatibleDC(&dc);
        m_StripDC[k].SelectObject(&m_StripBitmap[k]);
        for (int y = 0; y < kCanvasHeight; ++y)
            for (int x = 0; x < kStripWidth; ++x) {
                const COLORREF c = m_StripDC[k].GetPixel(x, y);
                if (c == kStripBack)
                    m_StripDC[k].SetPixel(x, y, back);
                else if (c == kStripText)
                    m_StripDC[k].SetPixel(x, y, text);
            }
    }
}

// New firmware: the canvas 210 pixels high and the controls below it closed up under it.
void D_TEQSetting::ReflowLowerHalf() {
    const auto rect = [&](int id) { return ItemRect(id); };
    // Moves the controls to a common y and keeps their left edge and width; a negative height
    // keeps the present height as well.
    const auto top = [&](std::initializer_list<int> ids, int y, int height = -1) {
        for (const int id : ids) {
            const RECT r = rect(id);
            GetDlgItem(id)->MoveWindow(r.left, y, r.Width(), height < 0 ? r.Height() : height);
        }
    };
    const RECT canvas = rect(kCanvas);
    // From here the order matters: each row is placed from the rectangle of a control that an
    // earlier step has already moved, so the rows must go from top to bottom.
    top({kCanvas}, canvas.top + m_OffsetY - 14, kCanvasHeight);
    top({kCanvasScroll}, rect(kCanvas).bottom + 2);
    const int R = rect(kCanvasScroll).bottom + 2;
    top({kGroupBox}, R);
    top({kGroupCaption, kSourceCaption, kChannelCaption}, R + 20);
    top({kMeterUpdate, kGroupCombo, kSourceCombo, kChannelCombo}, R + 18);
    top({kWidthBox, kBallisticsBox}, rect(kGroupBox).bottom + 4);
    top({kWidthText, kWidthScroll, kBallisticsCaption, kBallisticsCombo}, rect(kBallisticsBox).top + 14);
    top({kReactionBox, kModuleBox}, rect(kBallisticsBox).bottom + 4);
    top({kReactionText, kReactionScroll, kTestMode}, rect(kModuleBox).top + 14);
    top({kAllBox, kCurrentBox}, rect(kModuleBox).bottom + 4);
    top({kAllScale, kAllWidth, kAllAlarm, kCurrentAlarm}, rect(kCurrentBox).top + 18);
    top({IDOK, IDCANCEL, kLayoutUpdate}, rect(kCurrentBox).bottom + 18);
    // The dialog ends below the buttons: its frame and caption, and a margin of the button's height.
    RECT outer{}, client{};
    GetWindowRect(&outer);
    GetClientRect(&client);
    const RECT update = rect(kLayoutUpdate);
    // update.bottom is a client coordinate, so the difference between outer and client height is
    // added for the frame and caption. The margin itself is half the button's height.
    MoveWindow(outer.left, outer.top, outer.Width(),
               update.bottom + update.Height() / 2 + (outer.Height() - client.Height()));
}

// Neighbouring cells share a border line: with a pitch of 20, slot 0 spans x 0 to 20 and slot 1
// spans 20 to 40. DrawMarker uses the same rectangle on old firmware, so drawing the grid again
// turns a white marker back to grey.
void D_TEQSetting::DrawSlotGrid(int) {
    if (NewFirmware() || !m_CanvasReady) return;
    const int p = m_Pitch[m_CurGroup];
    CPen grey(PS_SOLID, 1, kGrey);
    CBrush hollow;
    hollow.m_null = true;
    CPen* oldPen = m_Canvas.SelectObject(&grey);
    CBrush* oldBrush = m_Canvas.SelectObject(&hollow);
    for (int s = 0; s < kSlots; ++s)
        m_Canvas.Rectangle(s == 0 ? 0 : p * s, 0, p * (s + 1) + 1, kOldScale);
    // The former pen and brush go back before the local ones are destroyed; without the black
    // brush, later PatBlt clears would fail to blacken the canvas.
    m_Canvas.SelectObject(oldPen);
    m_Canvas.SelectObject(oldBrush);
}

// Draws through OnAddMeter, which works on m_CurSlot, with m_Interactive at 0 for the duration.
// m_CurSlot is overwritten on the way, so a caller that needs the selection saves and restores it,
// as RedrawGroup does. On new firmware nothing is drawn unless slot 0 holds a level or phase
// meter.
void D_TEQSetting::DrawGroup() {
    m_Interactive = 0;
    const int g = m_CurGroup;
    if (!NewFirmware()) {
        for (int s = 0; s < kSlots; ++s)
            if (SlotKind(g, s) == kSlotLevel) {
                m_CurSlot = static_cast<WORD>(s);
                OnAddMeter();
            }
    } else if (SlotKind(g, 0) == kSlotLevel || SlotKind(g, 0) == kSlotPhase) {
        for (int s = 0; s < kSlots; ++s)
            if (SlotKind(g, s) == kSlotLevel) {
                m_CurSlot = static_cast<WORD>(s);
                m_Canvas.BitBlt(G_TEQMeterPitch * s, 0, kStripWidth, kCanvasHeight, &m_LegendDC, 0, 0,
                                SRCCOPY);
                OnAddMeter();
            }
    }
    m_Interactive = 1;
}

void D_TEQSetting::DrawMeter(int slot) {
    if (!m_CanvasReady || slot < 0 || slot >= kSlots) return;
    const int g = m_CurGroup;
    const int zvu = Item(g, slot).ZVU;
    RECT bar;
    int h, digitTop;
    if (NewFirmware()) {
        bar = {G_TEQMeterPitch * slot + 2, 0, G_TEQMeterPitch * slot + 14, kCanvasHeight};
        // ZVU counts in thousandths of the scale, and h is half of what lies above it, shared
        // equally by red and yellow. ZVU 635 gives 635 * 210 / 1000 = 133, then (210 - 133) / 2 =
        // 38: red from 0 to 38, yellow to 76, green below.
        h = (kCanvasHeight - zvu * kCanvasHeight / 1000) / 2;
        digitTop = 20;
    } else {
        const int p = m_Pitch[g];
        bar = {p * slot + 1, kOldBarTop, p * (slot + 1), kOldBarBottom};
        h = (kOldScale - zvu * kOldScale / 1000) / 2;
        digitTop = 10;
    }
    // A ZVU above 1000 makes h negative; the clamp turns that into 0 and the bar is all green.
    h = std::clamp(h, 0, static_cast<int>(bar.bottom - bar.top));
    m_Canvas.FillSolidRect(bar, kGreen);
    m_Canvas.FillSolidRect(RECT{bar.left, bar.top, bar.right, bar.top + h}, kRed);
    // The bottom limit matters on old firmware: ZVU 0 gives h = 91, and 1 + 2 * 91 = 183 would run
    // past the bar's end at 181.
    m_Canvas.FillSolidRect(RECT{bar.left, bar.top + h, bar.right, std::min(bar.top + 2 * h, bar.bottom)},
                           kYellow);
    // The number over the level slots of the group up to this one, one digit per line.
    int number = 0;
    // Second slots count too, so the kinds level, second, level give the third slot the number 3.
    for (int s = 0; s <= slot; ++s)
        if (SlotKind(g, s) == kSlotLevel || SlotKind(g, s) == kSlotSecond) ++number;
    const std::string digits = CFormat("%d", number);
    m_Canvas.SetTextColor(kWhite);
    m_Canvas.SetBkColor(kNumberBack);
    m_Canvas.SetBkMode(OPAQUE);
    const int x = bar.left + (m_Pitch[g] - 6) / 2;
    for (size_t k = 0; k < digits.size() && k < 3; ++k)
        m_Canvas.TextOut(x, digitTop + 12 * static_cast<int>(k), digits.substr(k, 1));
}

// Redraws the level meters straight through DrawMeter, so unlike DrawGroup it leaves m_CurSlot
// alone. Old firmware gets no clearing first; the bars are painted over what is there.
void D_TEQSetting::DrawMeterStrip() {
    if (!m_CanvasReady) return;
    const int g = m_CurGroup;
    if (NewFirmware()) m_Canvas.PatBlt(0, 0, kCanvasWidth, kCanvasHeight, PATCOPY);
    for (int s = 0; s < kSlots; ++s) {
        if (SlotKind(g, s) != kSlotLevel) continue;
        if (NewFirmware())
            m_Canvas.BitBlt(G_TEQMeterPitch * s, 0, kStripWidth, kCanvasHeight, &m_LegendDC, 0, 0, SRCCOPY);
        DrawMeter(s);
    }
}

void D_TEQSetting::DrawMarker(int slot) {
    if (!m_CanvasReady) return;
    CPen white(PS_SOLID, 1, kWhite);
    CBrush hollow;
    hollow.m_null = true;
    CPen* oldPen = m_Canvas.SelectObject(&white);
    CBrush* oldBrush = m_Canvas.SelectObject(&hollow);
    if (NewFirmware()) {
        const int x = G_TEQMeterPitch * slot;
        // Two nested outlines make a border two pixels thick, on the same x + 2 to x + 14 span as
        // the bar.
        m_Canvas.Rectangle(x + 2, 0, x + 14, kCanvasHeight);
        m_Canvas.Rectangle(x + 3, 1, x + 13, kCanvasHeight - 1);
    } else {
        const int p = m_Pitch[m_CurGroup];
        m_Canvas.Rectangle(p * slot, 0, p * (slot + 1) + 1, kOldScale);
    }
    m_Canvas.SelectObject(oldPen);
    m_Canvas.SelectObject(oldBrush);
}

// Rebuilds the whole canvas while keeping the selected slot. Only the memory context changes; the
// window shows it after the next paint.
void D_TEQSetting::RedrawGroup() {
    const WORD slot = m_CurSlot;
    m_Canvas.PatBlt(0, 0, kCanvasWidth, kCanvasHeight, PATCOPY);
    m_SlotSelected = 0;
    DrawSlotGrid(0);
    DrawGroup();
    m_SlotSelected = 1;
    m_CurSlot = slot;
}

void D_TEQSetting::OnPaint() {
    CPaintDC dc(this);
    // The colour legend: green, red over its top quarter, yellow over the next.
    {
        const RECT r = ItemRect(kLegend);
        const int left = r.left + (r.right - r.left) / 2 - 10, top = r.top + 10, bottom = r.bottom - 10;
        const int q = (bottom - top) / 4;
        dc.FillSolidRect(RECT{left, top, left + 20, bottom}, kGreen);
        dc.FillSolidRect(RECT{left, top, left + 20, top + q}, kRed);
        dc.FillSolidRect(RECT{left, top + q, left + 20, top + 2 * q}, kYellow);
    }
    if (!m_CanvasReady) return;
    const RECT f = CanvasFrame();
    // Old firmware scrolls by slots, new firmware in jumps of 96 pixels for every 16 positions:
    // position 40 gives 2 * 96 = 192. OnLButtonDown counts the same jump as six slots, so the two
    // formulas must change together.
    const int from = NewFirmware() ? (m_ScrollPos / 16) * 96 : m_Pitch[m_CurGroup] * m_ScrollPos;
    dc.BitBlt(f.left, f.top, f.Width(), f.Height(), &m_Canvas, from, 0, SRCCOPY);
    if (!NewFirmware()) return;
    // The index follows the list order PPM, VU, EBU-D, capped at the last strip.
    CDC& strip = m_StripDC[std::min<int>(m_Ballistics, 2)];
    for (const auto& [id, x] : {std::pair{kLeftScale, 31}, std::pair{kRightScale, 490}}) {
        if (IsDlgButtonChecked(id))
            dc.BitBlt(x, f.top, kStripWidth, kCanvasHeight, &strip, 0, 0, SRCCOPY);
        else
            dc.FillSolidRect(x, f.top, kStripWidth, kCanvasHeight, RGB(0, 0, 0));
    }
    for (const auto& [id, rgb] :
         {std::pair{kBackSwatch, Header().BackColor}, std::pair{kScaleSwatch, Header().ScaleColor},
          std::pair{kTextSwatch, Header().TextColor}}) {
        dc.FillSolidRect(ItemRect(id), HeaderColour(rgb));
    }
}

void D_TEQSetting::OnLButtonDown(UINT, CPoint point) {
    const RECT f = CanvasFrame();
    if (point.x < f.left || point.x > f.right || point.y < f.top || point.y > f.bottom) return;
    const int g = m_CurGroup;
    if (!NewFirmware()) {
        DrawSlotGrid(0);
        // At least 1, so a zero pitch cannot cause a division by zero below.
        const int p = std::max<int>(m_Pitch[g], 1);
        // With a pitch of 20 and scroll position 3, a click 45 pixels into the canvas gives 45 /
        // 20 + 3 = slot 5.
        const int s = (point.x - f.left) / p + m_ScrollPos;
        if (s < 0 || s >= kSlots) {
            m_SourceCombo.SetCurSel(-1);
            m_ChannelCombo.SetCurSel(-1);
            return;
        }
        m_SlotSelected = 1;
        m_CurSlot = static_cast<WORD>(s);
        DrawMarker(s);
    } else {
        const int count = MeterCount(g);
        if (count == 0) return;
        const int s = (m_OffsetX - f.left + point.x) / G_TEQMeterPitch + (m_ScrollPos / 16) * 6;
        // A click to the right of the last meter leaves the selection as it was.
        if (s >= count) return;
        if (m_CurSlot < count) {
            // Wipes the old marker: the legend goes down first, then the meter, whose bar is
            // narrower than the strip and leaves the legend visible at its sides.
            m_Canvas.BitBlt(G_TEQMeterPitch * m_CurSlot, 0, kStripWidth, kCanvasHeight, &m_LegendDC, 0, 0,
                            SRCCOPY);
            if (SlotKind(g, m_CurSlot) == kSlotLevel) DrawMeter(m_CurSlot);
        }
        m_SlotSelected = 1;
        m_CurSlot = static_cast<WORD>(s);
        DrawMarker(s);
    }
    Invalidate(FALSE);
    ApplySlotDisplay(SlotKind(g, m_CurSlot));
}

void D_TEQSetting::OnDestroy() {
    Default();
    if (m_CanvasReady) {
        // The context goes first so that the bitmap, font and brush are no longer selected when
        // they are deleted. Clearing m_CanvasReady then makes the guarded drawing methods return
        // early.
        m_Canvas.DeleteDC();
        m_CanvasBitmap.DeleteObject();
        m_CanvasFont.DeleteObject();
        m_BlackBrush.DeleteObject();
        m_CanvasReady = false;
    }
    // Swapping with an empty vector releases the memory at once, where clear() would keep the
    // capacity.
    for (std::vector<BYTE>* buffer : {&m_Meters, &m_Labels, &m_Header, &m_FreeMeters, &m_UndoMeters,
                                      &m_UndoLabels, &m_UndoHeader, &m_UndoFreeMeters})
        std::vector<BYTE>().swap(*buffer);
}
