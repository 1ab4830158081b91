// The clock window: construction, the entry's terms, placement, show and send.
#include "controlwnd/clock_wnd.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/image_geometry.h"
#include "moduledb/label_font.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"

// The constructor does not enter the window here, but the destructor clears the slot if it still
// holds that window.
W_ClockWnd* G_pClockWnd[kLinkSlots][kModuleIDs][kOutputs] = {};

const int G_ClockLabelFontHeightNew[5] = {20, 30, 46, 57, 69};

namespace {

constexpr DWORD kClockStyle = 0x44040000; // child, clip siblings, sizing frame
constexpr int kClockMinWidth = 112, kLogoMinWidth = 32;

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// The same four rates serve the on-screen canvas and the output; only the width and height passed
// in differ.
RECT RatesTo(const tclock& c, int width, int height) {
    RECT r;
    RateToRect(c.ClockRate[0], c.ClockRate[1], c.ClockRate[2], c.ClockRate[3], width, height, &r);
    return r;
}

LOGFONT ArialFont() {
    LOGFONT lf{};
    lf.lfWeight = 0;
    std::strcpy(lf.lfFaceName, "Arial");
    return lf;
}

} // namespace

W_ClockWnd::W_ClockWnd(CWnd* parent, int link, int id, int index)
    : m_nLink(link), m_nID(id), m_nIndex(index) {
    tclock& c = Clock();
    // 1. Rates outside 0..1 give the default box.
    if (std::any_of(std::begin(c.ClockRate), std::end(c.ClockRate),
                    [](double r) { return !(r >= 0 && r <= 1); })) {
        // The negated range test also catches NaN, which would slip through a plain "below 0 or
        // above 1" check. The default box spans a quarter of each dimension from the top left, 480
        // by 270 on a 1920 by 1080 area.
        c.ClockRate[0] = c.ClockRate[1] = 0;
        c.ClockRate[2] = c.ClockRate[3] = 0.25;
    }
    // 2, 3. The window at the rates on the parent's client area, hidden.
    RECT client{0, 0, 0, 0};
    if (parent) parent->GetClientRect(&client);
    const RECT r = RatesTo(c, Width(client), Height(client));
    CreateEx(0, nullptr, "", kClockStyle, r, parent, 0);
    ShowWindow(SW_HIDE);
    // 4. The label font.
    m_LabelFont = ArialFont();
    // Only family 15 with a bitmap label and a late enough BIOS reads a font; the others keep
    // Arial. The height is set from the label size afterwards in either case.
    if ((Module().I_Style & 0x7F) == 15 && Bios() > 0x20060101u && IsBmpLabel()) ReadLabelFont(&m_LabelFont);
    m_LabelFont.lfHeight = WindowTextHeight(LabelSize());
    // 5. An analog clock has a fixed size.
    if (Capable() && !IsLogo()) ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    m_bCreated = 1;
}

// The indices are checked before the table is read. A slot that already holds a different window
// is left alone, so destroying an old clock doesn't unregister its replacement.
W_ClockWnd::~W_ClockWnd() {
    if (m_nLink >= 0 && m_nLink < kLinkSlots && m_nID >= 0 && m_nID < kModuleIDs && m_nIndex >= 0 &&
        m_nIndex < kOutputs && G_pClockWnd[m_nLink][m_nID][m_nIndex] == this)
        G_pClockWnd[m_nLink][m_nID][m_nIndex] = nullptr;
}

// Bit 0 of the border value is dropped and the result capped at 4: 6 and 7 both give 3, and
// anything from 8 up gives 4. The result indexes G_AnalogClockSize.
int W_ClockWnd::AnalogSize() const {
    return std::min(Clock().ClockBorder >> 1, 4);
}

// v starts at 0, so if the call writes nothing the module fails the "newer than" tests.
DWORD W_ClockWnd::Bios() const {
    unsigned long v = 0;
    G_ZOLNet[m_nLink].GetBIOSver(m_nID, &v);
    return static_cast<DWORD>(v);
}

// Besides the OSD date, one exact BIOS version qualifies; a later BIOS alone does not.
bool W_ClockWnd::NewerOSD() const {
    return ModuleOSDDate(m_nLink, m_nID) >= 0x20070723u || Bios() == 0x20070808u;
}

bool W_ClockWnd::NewType15() const {
    return (Module().I_Style & 0x7F) == 15 && Bios() > 0x20060313u && Capable();
}

// Clock boxes are measured against a height 4 less than the output, 1076 for 1080, except for a
// logo on NewType15 modules. Rates are fractions of this size, so converting with the raw output
// height would shift the box.
SIZE W_ClockWnd::OutputSize() const {
    const tsize out = Module().B_OutputSize[m_nIndex];
    return SIZE{out.width, NewType15() && IsLogo() ? out.height : out.height - 4};
}

// Returns 0 for a logo or a hidden label, so callers can add or subtract it without testing first.
int W_ClockWnd::LabelHeight() const {
    if (!LabelOn() || IsLogo()) return 0;
    return (NewerOSD() ? G_LabelFontHeight : G_ClockLabelHeightOld)[LabelSize()];
}

int W_ClockWnd::LabelFontHeight() const {
    return NewerOSD() ? G_ClockLabelFontHeightNew[std::clamp(LabelSize(), 0, 4)]
                      : WindowTextHeight(LabelSize());
}

std::string W_ClockWnd::AnsiText() const {
    const BYTE* t = Clock().ClockText;
    const size_t n = std::find(t, t + sizeof Clock().ClockText, 0) - t;
    return std::string(reinterpret_cast<const char*>(t), n);
}

// Units are stored low byte first, so 0x41 0x00 is "A". The i + 1 bound keeps an odd last byte
// from being paired with memory past the field.
std::u16string W_ClockWnd::WideText() const {
    const BYTE* t = Clock().ClockText;
    std::u16string s;
    for (size_t i = 0; i + 1 < sizeof Clock().ClockText; i += 2) {
        const char16_t u = static_cast<char16_t>(t[i] | (t[i + 1] << 8));
        if (u == 0) break;
        s.push_back(u);
    }
    return s;
}

// Skipped when this module is already selected. The ID is zero-based here, and the option panel is
// passed ID + 1.
void W_ClockWnd::SelectOwnModule() {
    if (m_nID != G_V.G_nID && G_LinkInUse[m_nLink] && G_pControlWnd && G_pControlWnd->m_pOption)
        G_pControlWnd->m_pOption->SelectModuleID(m_nID + 1);
}

// Sends the clock at its stored rates, scaled to the given size. Mode 1 passes on the caller's
// three time bytes, mode 2 takes hour, minute and second from the PC's local time, and other modes
// send zeros.
void W_ClockWnd::Send(BYTE timeMode, const BYTE* time, BYTE labelFlags, SIZE size) {
    tclock& c = Clock();
    RECT box = RatesTo(c, size.cx, size.cy);
    // The stored box includes the label strip, so its height comes off the bottom and the box sent
    // covers the clock face alone.
    if (LabelOn()) box.bottom -= LabelHeight();
    BYTE t[3] = {0, 0, 0};
    // Mode 1 with a null time falls back to the zeros set above.
    if (timeMode == 1 && time) std::memcpy(t, time, 3);
    if (timeMode == 2) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        t[0] = static_cast<BYTE>(local.tm_hour);
        t[1] = static_cast<BYTE>(local.tm_min);
        t[2] = static_cast<BYTE>(local.tm_sec);
    }
    // The text field is read bounded; two zero bytes end an ANSI or a UTF-16 text.
    char text[sizeof c.ClockText + 2] = {};
    std::memcpy(text, c.ClockText, sizeof c.ClockText);
    G_ZOLNet[m_nLink].RUV_Clock(m_nID, static_cast<unsigned char>(m_nIndex), box, c.ClockFontColor,
                                c.ClockBackColor, timeMode, c.ClockCount, t, text, c.ClockLabelFore,
                                c.ClockLabelBack, c.ClockLabelSize, static_cast<BYTE>(c.ClockFlags),
                                labelFlags, c.ClockBorder, 0, c.ClockExtend);
}

// Works out the box in output pixels, stores it as rates, and only then places the window by
// applying those rates to the canvas size. The canvas size therefore affects the window on screen,
// not the box sent to the module.
void W_ClockWnd::Reposition(int canvasWidth, int canvasHeight, BYTE send, BYTE timeMode, const BYTE* time) {
    tmodule& m = Module();
    tclock& c = Clock();
    const SIZE out = OutputSize();
    // 1, 2.
    RECT box = RatesTo(c, out.cx, out.cy);
    int label = G_ClockLabelHeightOld[LabelSize()];
    if (LabelOn() && !IsLogo()) label = LabelHeight();
    // 3.
    const int minimum = IsLogo() ? kLogoMinWidth : kClockMinWidth;
    KeepClockBoxMinimum(&box, minimum, LabelOn(), label);
    // 4.
    if (NewType15()) {
        // The analog face is a square of fixed side s. Left and top are kept, so a change of size
        // moves the right and bottom edges.
        const int s = G_AnalogClockSize[AnalogSize()];
        box.right = box.left + s;
        box.bottom = box.top + s + (IsLogo() ? 0 : label);
        if (Bios() > 0x20060321u && IsLogo()) {
            // The module's own logo size replaces the square only when the call returns 1, and is
            // capped to the output. Otherwise the square from the table stays.
            int w = 0, h = 0;
            if (G_ZOLNet[m_nLink].RUV_GetAnalogClockSize(m_nID, &w, &h,
                                                         static_cast<unsigned char>(m_nIndex)) == 1) {
                box.right = box.left + std::min<int>(w, out.cx);
                box.bottom = box.top + std::min<int>(h, out.cy);
            }
        }
    }
    // 5.
    KeepRectInside(&box, out.cx, out.cy);
    // Rates are stored before the window move and Send, because both start from them. The box is
    // aligned to the hardware after this first store, and the second call then passes the aligned
    // box.
    SetModuleRates(m_nLink, m_nID, m_nIndex, box.left, box.top, box.right, box.bottom, out.cx, out.cy);
    AlignRectToHardware(&box, Width(box), Height(box), 0, 0);
    SetModuleRatesX(m_nLink, m_nID, m_nIndex, box, out.cx);
    // 6.
    MoveWindow(RatesTo(c, canvasWidth, canvasHeight), TRUE);
    BringWindowToTop();
    Invalidate(FALSE);
    // 7.
    const int group = m.B_GroupIndex[m_nIndex];
    const bool windowMode = group < kMaxGroups && G_GroupLayoutFullScreen[group];
    // A style 17 module whose group layout is full screen is sent its clock only if flag bit 1 is
    // set.
    if (send == 1 && !(m.I_Style == 17 && windowMode && !(c.ClockFlags & 2))) {
        // Sent twice: first with label flag bit 0 cleared, then with the flags as stored.
        Send(timeMode, time, static_cast<BYTE>(c.ClockLabelFlags & ~1), out);
        Send(timeMode, time, c.ClockLabelFlags, out);
    }
    // 8.
    if (G_pControlWnd && G_pControlWnd->m_bStartingUp == 1) {
        // During startup the clock is just raised; the walk over the group and the visibility
        // change are skipped.
        BringWindowToTop();
    } else {
        ForEachGroupMember(G_CurGroup.current, [&](int l, int i, int s) {
            if (l != m_nLink) return;
            const tmodule& g = G_Module[l][i];
            if ((g.B_Clock[s].ClockFlags & 1) && (g.I_Style & 0x7F) == 15) {
                // The stored top index is clamped because it goes straight into the window table,
                // where the slot may also be null.
                const int top = std::clamp(g.B_WndTop_ZOL4x[s], 0, kImagesPerOutput - 1);
                if (W_ImageWnd* w = G_pImageWnd[l][i][s][top]) w->BringToTop(0);
            }
            unsigned long bios = 0, mbd = 0;
            G_ZOLNet[l].GetBIOSver(i, &bios);
            G_ZOLNet[l].GetMBDBIOSver(i, &mbd);
            // Both the BIOS and the MBD BIOS must be newer than the bound. The style is compared
            // unmasked, so 17 with bit 7 set does not match.
            if (g.MBStyle == 122 && bios > 0x20070514u && mbd > 0x20070514u && g.I_Style == 17) {
                const int layer = std::min<int>(g.B_LayerOrder[0], kImagesPerOutput - 1);
                if (W_ImageWnd* w = G_pImageWnd[l][i][s][layer]) w->BringToTop(0);
            }
        });
        // Visibility is touched only while this clock's group is the current one.
        if (G_CurGroup.current == group) {
            const bool fullScreen = group < kMaxGroups && G_GroupFullScreen[group];
            // In full screen both low flag bits are needed, otherwise bit 0 is enough. Flags of 1
            // show the clock in a normal group and hide it in a full-screen one.
            const bool on = fullScreen ? (c.ClockFlags & 3) == 3 : (c.ClockFlags & 1) != 0;
            ShowWindow(!(m.ModuleOptionBits() & 0x20) && on ? SW_SHOW : SW_HIDE);
        }
    }
    // 9.
    Invalidate(TRUE);
}

// Switches flag bit 0 and leaves the others alone. Full screen is judged from the current group
// here, where Reposition looks at the module's own group.
void W_ClockWnd::ShowClock(BYTE on, BYTE send) {
    tmodule& m = Module();
    tclock& c = Clock();
    if (on)
        c.ClockFlags |= 1;
    else
        c.ClockFlags &= ~1u;
    const int cur = G_CurGroup.current;
    const bool fullScreen = cur < kMaxGroups && G_GroupFullScreen[cur];
    ShowWindow((fullScreen ? (c.ClockFlags & 3) == 3 : (c.ClockFlags & 1) != 0) ? SW_SHOW : SW_HIDE);
    SIZE out = OutputSize();
    const int mode = m.B_OutputMode[m_nIndex];
    // For family 15 in these two modes the width is taken as 1360 whatever the stored output size,
    // for the rates and the sent box alike.
    if ((m.I_Style & 0x7F) == 15 && (mode == 9 || mode == 31)) out.cx = 1360;
    RECT box = RatesTo(c, out.cx, out.cy);
    KeepRectInside(&box, out.cx, out.cy);
    SetModuleRates(m_nLink, m_nID, m_nIndex, box.left, box.top, box.right, box.bottom, out.cx, out.cy);
    if (send) Send(0, nullptr, c.ClockLabelFlags, out);
}

// With keepCurrent set, lf is ignored. A label that is not a bitmap gets Arial either way, and the
// height is recomputed last, so the height in lf never takes effect.
void W_ClockWnd::SetLabelFont(LOGFONT lf, BYTE keepCurrent) {
    m_pLabelCFont.reset();
    if (!keepCurrent) m_LabelFont = lf;
    if (!IsBmpLabel()) m_LabelFont = ArialFont();
    m_LabelFont.lfHeight = LabelFontHeight();
}
