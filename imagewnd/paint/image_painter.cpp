// The image window painter: the box, texts and status texts drawn in the memory DC, copied to the
// window, then the coloured frame rings drawn on the window DC.
#include <algorithm>
#include <cstdio>

#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/paint/frame_rings.h"
#include "imagewnd/paint/image_colours.h"
#include "imagewnd/paint/image_painter.h"
#include "imagewnd/paint/label_strip.h"
#include "moduledb/desktop_scheme.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "platform/geometry_types.h"
#include "platform/input.h"

namespace {

constexpr int kTextFontHeight = 14;
constexpr int kLineStep = 16;
// A COLORREF holds blue in its high byte and red in its low byte, so 0xDC5050 is a blue and
// 0x00FFFF below is yellow.
constexpr COLORREF kIdText = 0xDC5050, kIdBack = 0x500A0A;
constexpr COLORREF kYellow = 0x00FFFF, kGray = 0x808080, kWhite = 0xFFFFFF, kGreen = 0x00FF00;
// The hex digits put the year first, then month and day, so a plain numeric comparison orders
// firmware by age.
constexpr DWORD kFixedLayoutDate = 0x20070628;
constexpr DWORD kStyledFullScreenDate = 0x20120531;
constexpr DWORD kMeterPlaceDate = 0x20051220;
constexpr DWORD kAspectDetectDate = 0x20140211;

bool FixedFamily15Layout(int link, int id) {
    const tmodule& m = G_Module[link][id];
    return (m.I_Style & 0x7F) == 15 && ModuleBIOSDate(link, id) >= kFixedLayoutDate &&
           (m.ModuleOptionBits() & 0x40);
}

bool AnySpecialLayout(tmodule& m) {
    return m.I_IsSplitScreenLayout() || m.I_IsVgaRouterLayout() || m.I_IsFullScreenLayout() ||
           m.I_IsDualMonitor();
}

} // namespace

// Where the ID text and the label strip go: shifted for the frame metrics of the desktop.
POINT ImagePlacementOffset(int link, int id, int output, int image) {
    const tmodule& m = G_Module[link][id];
    const DWORD fw = ModuleBIOSDate(link, id);
    // The conditional binds looser than ||, so either test alone gives 2.
    const int narrow = m.I_Style == 18 || FixedFamily15Layout(link, id) ? 2 : 6;
    POINT p{0, 0};
    // The two version tests exclude each other; a desktop that meets neither keeps the offset at
    // 0, 0.
    if (G_OSMajorVersion == 6 && G_LeftOffset == 8) {
        p.x = 4;
        p.y = narrow;
    } else if (G_OSMajorVersion == 5 && G_TopOffset > 42) {
        p.y = narrow;
    }
    // This has to follow the tests above, as it replaces their y: a full-screen image on a styled
    // version 5 desktop gets 2 even where 6 was set.
    if (G_IsStyledScheme == 1 && G_OSMajorVersion == 5) {
        const bool fullScreen = m.B_Image[output][image].I_IsFullScreen == 1 ||
                                (m.B_FullScreen[0] == 1 && G_ProductMode == 2 && fw >= kStyledFullScreenDate);
        if (fullScreen) p.y = 2;
    }
    return p;
}

// Paints at once, without a paint message; for a hidden window it only renews the fonts.
int W_ImageWnd::Redraw() {
    return Paint(false);
}

// Fonts are renewed first, then the band or the box is drawn, and outside banding the frame rings
// come last, on the window itself. Returns 1 after drawing and 0 when there is no window, the
// client area is empty, or the window is hidden and whenHidden is false.
int W_ImageWnd::Paint(bool whenHidden) {
    if (!GetSafeHwnd()) return 0;
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    const int family = m.I_Style & 0x7F;
    RECT client{};
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    if (w <= 0 || h <= 0) return 0;

    // Both fonts start from the label's font description; only the height differs between them.
    LOGFONT lf = m_LabelLogFont;
    lf.lfHeight = kTextFontHeight;
    // The old font is deleted before the member takes the new one, so repeated paints do not pile
    // up font objects.
    m_TextFont.DeleteObject();
    m_TextFont.CreateFontIndirect(&lf);
    const bool pcTable = m.I_Style == 17 || m.I_Style == 18 || (family != 15 && m.I_Style != 19);
    lf.lfHeight = pcTable ? LabelHeight(G_ImageLabelFontHeight, im.I_LabelSize & 15)
                          : WindowTextHeight(im.I_LabelSize & 15);
    m_LabelFont.DeleteObject();
    m_LabelFont.CreateFontIndirect(&lf);
    // A hidden window takes its fonts but draws nothing, as its DCs would show nothing on Windows: it
    // paints in full when it is shown (OnPaint). Placing the hidden windows of other modules or
    // outputs draws none of them.
    if (!whenHidden && !(GetStyle() & WS_VISIBLE)) return 0;

    CDC* dc = DrawingDC();
    const SIZE have = m_BoxBitmap->GetSize();
    // The bitmap only grows, to the larger extent in each direction: 300 x 200 and a 250 x 240
    // window give 300 x 240. A smaller window reuses it.
    if (have.cx < w || have.cy < h) {
        m_BoxBitmap = std::make_unique<CBitmap>();
        m_BoxBitmap->CreateBitmap(std::max<int>(w, have.cx), std::max<int>(h, have.cy));
        dc->SelectObject(m_BoxBitmap.get());
    }
    CFont* previous = dc->SelectObject(&m_TextFont);
    const POINT offset = ImagePlacementOffset(m_Link, m_ModuleID, m_Output, m_Image);
    if (m_IsBanding)
        PaintBand(dc, w, h);
    else
        PaintBox(dc, w, h, offset);
    // Taking m_TextFont out of the DC matters for the next call, which deletes and recreates that
    // font.
    dc->SelectObject(previous);
    if (!m_IsBanding) PaintFrame();
    return 1;
}

// Draws the OSD strings below each other and returns the y of the next free line, where the
// callers put the cropping text. An empty string takes no line: starting at 20 with two filled
// strings, they land at 20 and 36 and the result is 52.
int W_ImageWnd::TextLines(CDC* dc, int x, int y) {
    const timage& im = G_Module[m_Link][m_ModuleID].B_Image[m_Output][m_Image];
    for (const std::string& line : im.OSDString) {
        if (line.empty()) continue;
        dc->TextOut(x, y, line);
        y += kLineStep;
    }
    return y;
}

// Box colours from the palette: the pair's for the four-window family, else the image's own two
// indices (the label's font and background colour).
static void SetBoxColours(CDC* dc, const tmodule& m, int output, int image) {
    const timage& im = m.B_Image[output][image];
    int text = im.I_LabelFontColor(), back = im.I_LabelBackColor();
    if (IsFourWindowFamily(m.I_Style)) FourWindowBoxColours(m.I_Style & 0x7F, image, &text, &back);
    dc->SetTextColor(BoxPaletteColour(text));
    dc->SetBkColor(BoxPaletteColour(back));
}

void W_ImageWnd::PaintBand(CDC* dc, int w, int h) {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    // Style 17 draws straight on the window with a margin of 3; the others draw in the memory DC
    // with no margin, and the copy at the end moves everything by 3, so both end up in the same
    // place.
    const bool direct = m.I_Style == 17;
    const int margin = direct ? 3 : 0;
    CClientDC window(this);
    CDC* target = direct ? static_cast<CDC*>(&window) : dc;
    if (!direct) {
        dc->SelectObject(&m_BlackBrush);
        dc->PatBlt(0, 0, std::min(G_ScreenWidth, w), std::min(G_ScreenHeight, h), PATCOPY);
    }
    // Paint selected the font into the memory DC only, so the window's own DC needs it too.
    target->SelectObject(&m_TextFont);
    SetBoxColours(target, m, m_Output, m_Image);
    const int y = TextLines(target, margin, margin);
    // The high bit is set while the button is held down, so the text shows only during the drag.
    if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) && (im.I_IsCrop & 1))
        target->TextOut(margin, y, "(Cropping)");
    // The band can be dragged in any direction, so the corners are put in order first: start (80,
    // 60) and end (20, 90) give (20, 60) to (80, 90).
    CRect band(std::min(m_BandStart.x, m_BandEnd.x), std::min(m_BandStart.y, m_BandEnd.y),
               std::max(m_BandStart.x, m_BandEnd.x), std::max(m_BandStart.y, m_BandEnd.y));
    band.OffsetRect(margin, margin);
    target->Draw3dRect(band, kWhite, kWhite);
    // The target starts at 3, 3, so the size is 3 less; the top and left 3 pixels of the window
    // stay as they are.
    if (!direct) window.BitBlt(3, 3, w - 3, h - 3, dc, 0, 0, SRCCOPY);
}

// Builds the whole box in the memory DC and copies it to the window once, so no half-drawn state
// shows. Later steps cover earlier ones: background, OSD lines, ID text, label strip, status
// texts.
void W_ImageWnd::PaintBox(CDC* dc, int w, int h, POINT offset) {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    const int family = m.I_Style & 0x7F;
    const bool cascade = m.I_Style == 18 && m_Image == 4;
    dc->SelectObject(&m_BlackBrush);
    dc->PatBlt(0, 0, w, h, PATCOPY);
    if (cascade) {
        dc->FillSolidRect(0, 0, w - 3, h - 3, 0);
    } else {
        dc->SelectObject(&m_FramePen);
        dc->Rectangle(0, 0, w, h);
    }
    SetBoxColours(dc, m, m_Output, m_Image);
    // The OSD lines start at y 20, which leaves the line at 4 to the ID text.
    int y = TextLines(dc, 4, 4 + kLineStep);
    if (im.I_IsCrop & 1) dc->TextOut(4, y, m_IsCropMode ? "(Cropping)" : "(Cropped)");
    if (G_LinkInUse[m_Link] == 1) {
        char text[48];
        // The stored numbers count from 0 and the shown ones from 1: module 0, output 0, image 2
        // reads "ID:1 Sid:1, #3".
        if (family == 16 || m.I_Style == 20)
            std::snprintf(text, sizeof text, "ID:%d Sid:%d, #%d", m_ModuleID + 1, m_Output + 1, m_Image + 1);
        else if (IsFourWindowFamily(m.I_Style))
            std::snprintf(text, sizeof text, "ID:%d", m_ModuleID + 1);
        else
            std::snprintf(text, sizeof text, "ID:%d, #%d", m_ModuleID + 1, m_Image + 1);
        const bool four = IsFourWindowFamily(m.I_Style);
        dc->SetTextColor(kIdText);
        dc->SetBkColor(kIdBack);
        dc->TextOut(four ? 4 : 4 + offset.x, four ? 4 : 4 + offset.y, text);
    }
    if ((im.I_Flags & 1) && !cascade) PaintLabelStrip(dc, w, offset);
    PaintStatusTexts(dc, w, h);
    CClientDC window(this);
    window.BitBlt(0, 0, w, h, dc, 0, 0, SRCCOPY);
}

void W_ImageWnd::PaintStatusTexts(CDC* dc, int w, int h) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    dc->SelectObject(&m_TextFont);
    // Bit 0 of word A is enough on its own; bit 7 of word B counts only with firmware newer than
    // the given date.
    const bool meterOn = (im.I_MeterWordA & 1) ||
                         ((im.I_MeterWordB & 0x80) && ModuleBIOSDate(m_Link, m_ModuleID) > kMeterPlaceDate);
    if (I_MetersEnabled(m, m_Output) == 1 && meterOn) {
        // The two squares at the lower left are as high as the label strip. With side 20 and h 200
        // they stand at x 4 and 26, y 177.
        const int side = LabelStripHeight(m_Link, m_ModuleID, m_Output, m_Image);
        const int top = h - side - 3;
        for (int k = 0; k < 2; ++k) {
            const int left = 4 + k * (side + 2);
            dc->FillSolidRect(left, top, side, side, kGreen);
            dc->SetTextColor(kWhite);
            dc->SetBkColor(kGreen);
            const char* mark = k == 0 ? "1" : "2";
            const SIZE ext = dc->GetTextExtent(mark);
            dc->TextOut(left + (side - ext.cx) / 2, top + (side - ext.cy) / 2, mark);
        }
    }
    if (im.I_IsFullScreen == 1) {
        dc->SetTextColor(kYellow);
        dc->SetBkColor(0);
        dc->TextOut(w / 2 - 55, h / 2 - 15, " Full Screen Status ");
    }
    if (m.I_Style == 18 && m_Image == 4) {
        dc->SetTextColor(kYellow);
        dc->SetBkColor(kGray);
        dc->TextOut(w / 2 - 34, h - 16, " DVI-I Input ");
    }
    // Bit 7 is the one that OnLockAspectRatio toggles, so the aspect text shows only while it is
    // set.
    if ((im.I_AspectMode & 0x80) && !AnySpecialLayout(m) && im.I_IsFullScreen != 1) {
        char text[16];
        std::snprintf(text, sizeof text, "%2d:%2d", im.I_AspectX, im.I_AspectY);
        // The detected pair, which SizeCommand stores, replaces the record's pair only when both
        // of its numbers are nonzero. The shift binds tighter than &, so image 2 tests bit 0x04 of
        // the parameter block.
        const bool detected = G_ProductMode == 2 && ModuleBIOSDate(m_Link, m_ModuleID) > kAspectDetectDate &&
                              (m.B_ParamBlock[m_Output] >> m_Image & 1) && (im.I_AspectMode & 0x20) &&
                              m_DetectedAspectX != 0 && m_DetectedAspectY != 0;
        if (detected) std::snprintf(text, sizeof text, "%2d:%2d", m_DetectedAspectX, m_DetectedAspectY);
        m_AspectText = text;
        dc->SetTextColor(kIdBack);
        dc->SetBkColor(kIdText);
        dc->TextOut(w - 28, h - 10, m_AspectText);
    }
}

void W_ImageWnd::PaintFrame() {
    const FrameRings rings = ImageFrameRings(m_Link, m_ModuleID, m_Output, m_Image, m_BlinkPhase != 0);
    RECT r{};
    GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, while a window DC counts from the window's own
    // corner, so only the size is used.
    CRect box(0, 0, r.Width(), r.Height());
    CWindowDC window(this);
    // Each ring is one pixel wide and the box shrinks by one pixel on every side; a tiny window
    // runs out of room and ends the loop early.
    for (int k = 0; k < rings.count && box.Width() > 0 && box.Height() > 0; ++k) {
        window.Draw3dRect(box, rings.colour[k], rings.colour[k]);
        box.DeflateRect(1, 1);
    }
}

// Link and module come from the arguments but the output is this window's own. UpdateWindow
// carries out repaints that are already pending, so windows with nothing invalid stay untouched.
void W_ImageWnd::UpdateOutputWindows(int link, int module) {
    const tmodule& m = G_Module[link][module];
    // The stored count is capped at kImagesPerOutput so that it cannot lead past the image table.
    for (int i = 0; i < std::min<int>(m.B_ImageCount[m_Output], kImagesPerOutput); ++i)
        if (m.B_Image[m_Output][i].I_IsOpen == 1)
            if (W_ImageWnd* w = G_pImageWnd[link][module][m_Output][i]) w->UpdateWindow();
}
