// The label of an image kept in step with its window and sent by module line.
#include <algorithm>
#include <cstring>

#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/labels/label_text.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Chooses the wire form of an image's label by module family and keeps the window geometry in step
// with it. RefreshLabelPlacement goes first through SendLabelSettings when the label is off, then
// reapplies the geometry where the window needs it, and ends in SendLabel, which sends text for a
// label that is on. I_LabelDirty is the shared state: SendLabelSettings clears it and
// RefreshLabelPlacement sets it. Text reaches the module as a plain zero-ended string, as a
// LabelSendText buffer, or as four OSD lines.
constexpr DWORD kLabelLayerDate = 0x20070628;

// Families 15 and 16 are tested on the masked value, so their flagged variants count too. Types
// 17, 18 and 20 must match the whole I_Style: 0x91 masks to 17 but is not 17, and falls to
// FamilyRUV instead.
bool Family8000(const tmodule& m) {
    const int family = m.I_Style & 0x7F;
    return family == 15 || family == 16 || m.I_Style == 17 || m.I_Style == 18 || m.I_Style == 20;
}

// Families 13 and 14, and the flagged variants of 17, 18 and 20.
bool FamilyRUV(const tmodule& m) {
    const int family = m.I_Style & 0x7F;
    return family == 13 || family == 14 ||
           ((family == 17 || family == 18 || family == 20) && m.I_Style != family);
}

// Exactly the union of FamilyRUV and Family8000, so the if / else-if pair in SendLabel handles
// whatever passes this test. A family added here needs a place in one of the two.
bool LabelFamily(const tmodule& m) {
    const int family = m.I_Style & 0x7F;
    return (family >= 13 && family <= 18) || family == 20;
}

// Bit 7 turns the border off whatever the low bits say, and bit 6 is ignored: 0x45 gives 5 pixels,
// 0x85 gives 0.
int BorderPixels(const timage& im) {
    return (im.I_Border & 0x80) ? 0 : im.I_Border & 0x3F;
}

struct LabelColours {
    char text[3], back[3];
};

// Bytes 0 to 2 are the text colour and bytes 4 to 6 the background; byte 3 is skipped.
LabelColours Colours(const timage& im) {
    LabelColours c{};
    for (int k = 0; k < 3; ++k) {
        c.text[k] = static_cast<char>(im.I_LabelColor[k]);
        c.back[k] = static_cast<char>(im.I_LabelColor[4 + k]);
    }
    return c;
}

} // namespace

// Ends at the first zero or at the limit, so a text that fills the field needs no terminator. The
// result is never longer than the limit, on which the 33-byte buffer in SendLabel relies.
std::string LabelText8(const timage& im, size_t limit) {
    const size_t n = std::min(limit, sizeof im.I_LabelText);
    const auto* begin = reinterpret_cast<const char*>(im.I_LabelText);
    const auto* end = std::find(begin, begin + n, '\0');
    return std::string(begin, end);
}

// Type 17 looks at bit 1 alone, while the remaining types take a set bit among 1 to 7 as wide.
// Flags of 0x05 therefore mean 8-bit text on type 17 and 16-bit text on type 15.
bool LabelTextIsWide(const tmodule& m, const timage& im) {
    const int flags = im.I_Flags & 0xFF;
    if (m.I_Style == 18 || m.I_Style == 20) return false;
    return m.I_Style == 17 ? (flags & 0x02) != 0 : (flags & 0xFE) != 0;
}

LabelSendText LabelTextToSend(const tmodule& m, const timage& im, size_t limit) {
    LabelSendText text{};
    // 17 characters of 16 bits, the most a label command counts; the rest stays zero.
    std::memcpy(text.data(), im.I_LabelText, std::min(text.size() - 2, sizeof im.I_LabelText));
    // The limit is a byte index for 8-bit text. Wide text is left whole here, since one zero byte
    // would split a 16-bit character rather than end the string.
    if (!LabelTextIsWide(m, im) && limit < text.size()) text[limit] = '\0';
    return text;
}

// Answers for type 17 and says false for other types, which makes RefreshLabelPlacement reapply
// their geometry. Outside product mode 2, with the label off and a 2-pixel border, the window must
// be at least 144 + 4 = 148 wide and 128 + 4 = 132 high; a locked aspect or banding fails at any
// size.
bool W_ImageWnd::LabelFitsWindow(const RECT& r) const {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    if (m.I_Style != 17) return false;
    const timage& im = m.B_Image[m_Output][m_Image];
    const int label = (im.I_Flags & 1) ? LabelHeight(G_LabelFontHeight, im.I_LabelSize & 15) : 0;
    const int border = 2 * BorderPixels(im);
    const int minW = G_ProductMode == 2 ? 132 : 144, minH = G_ProductMode == 2 ? 64 : 128;
    return r.right - r.left - border >= minW && r.bottom - r.top - label - border >= minH &&
           !(im.I_AspectMode & 0x80) && !m_IsBanding;
}

void W_ImageWnd::RefreshLabelPlacement(int placementOnly) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    const int family = m.I_Style & 0x7F;
    // A closed image has nothing to place, except on types 17 and 20 and family 15, whose label
    // state is still sent.
    if (!im.I_IsOpen && m.I_Style != 17 && m.I_Style != 20 && family != 15) return;
    RECT r{};
    ModuleRateToRect(m_Link, m_ModuleID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, m.B_OutputSize[m_Output].width, m.B_OutputSize[m_Output].height,
                     &r);
    // Must come before the flag is set below, because SendLabelSettings clears I_LabelDirty.
    if (LabelFamily(m) && !(im.I_Flags & 1)) SendLabelSettings();
    im.I_LabelDirty = 1;
    if (im.I_IsFullScreen == 1) {
        // In full screen the label is placed from the output's corner, and the geometry is left as
        // it is.
        r.left = r.top = 0;
        if (!placementOnly) SendLabel(r);
        return;
    }
    const bool fourWindow = family == 8 || family == 9 || family == 11;
    if (!fourWindow && m.I_Style < 255 && im.I_IsOpen && !LabelFitsWindow(r))
        ApplyGeometry(m_Link, m_ModuleID, m_Image, 0, m_Output, 0);
    if (!placementOnly) SendLabel(r);
}

// Serves both SendLabel and SendLabelSettings. The flags byte goes along with bit 0 in it, so the
// same command also carries the state of a label that is off. The border is added to the position
// to keep the label clear of it.
void W_ImageWnd::SendLabel8000(size_t limit) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    LabelSendText buffer = LabelTextToSend(m, im, limit);
    LabelColours c = Colours(im);
    G_ZOLNet[m_Link].RUV_SetLabel_8000(
        m_ModuleID, m_Image, buffer.data(), static_cast<char>(m.B_LabelValues[m_Output][0]), c.text, c.back,
        static_cast<char>(im.I_LabelSize), static_cast<char>(im.I_LabelPos[0] + BorderPixels(im)),
        m.B_LabelValues[m_Output][1], static_cast<unsigned char>(m_Output),
        static_cast<unsigned char>(im.I_Flags & 0xFF));
}

void W_ImageWnd::SendLabelSettings() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    const int family = m.I_Style & 0x7F;
    if (family == 15 && ModuleBIOSDate(m_Link, m_ModuleID) >= kLabelLayerDate &&
        (m.ModuleOptionBits() & 0x40))
        BringToTop(0);
    // Cleared even when device traffic is off, so the flag follows the stored settings and not a
    // successful send.
    im.I_LabelDirty = 0;
    if (!NoDeviceIO()) {
        CZOL_Net& net = G_ZOLNet[m_Link];
        if (FamilyRUV(m)) {
            char empty[33]{}, none1[3]{}, none2[3]{};
            net.RUV_SetLabel(m_ModuleID, m_Image, empty, 0, none1, none2, static_cast<char>(im.I_LabelSize),
                             static_cast<char>(im.I_LabelPos[0]), 0);
        } else if (Family8000(m)) {
            SendLabel8000(m.I_Style == 17 ? 30 : 32);
        } else if (family == 8 || family == 9 || family == 11) {
            net.PLOX_Set_OSD1(m_ModuleID, m_Image, 0, 0, im.I_LabelSize, im.I_LabelPos[0], im.I_LabelPos[1],
                              "", "", "", "", 1);
        }
    }
    const bool reapply = family == 13 || family == 17 || family == 18 || (family == 15 && m.B_HDBoard() == 0);
    // From here on the question is whether the geometry has to be applied again. Closed images, a
    // preset in progress and full screen all leave it alone.
    if (!reapply || !im.I_IsOpen || G_ProductMode == 3) return;
    if (m_pParent && m_pParent->m_IsApplyingPreset) return;
    if (G_ProductMode == 2 ? im.I_IsFullScreen == 1 : m.B_FullScreen[m_Output] == 1) return;
    if (m.I_Style == 17 && G_ProductMode == 2) {
        RECT r{};
        ModuleRateToRect(m_Link, m_ModuleID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate,
                         im.I_CropGoalRightRate, im.I_CropGoalBottomRate, m.B_OutputSize[m_Output].width,
                         m.B_OutputSize[m_Output].height, &r);
        const int label = (im.I_Flags & 1) ? LabelHeight(G_LabelFontHeight, im.I_LabelSize & 15) : 0;
        // Type 17 in product mode 2 skips the geometry while the picture keeps 127 lines: a height
        // of 150 with a 20-line label leaves 130 and returns, a 24-line label leaves 126 and goes
        // on to ApplyGeometry.
        const bool fails = r.bottom - r.top - label < 127 || (im.I_AspectMode & 0x80) || m_IsBanding;
        if (!fails) return;
    }
    ApplyGeometry(m_Link, m_ModuleID, m_Image, 0, m_Output, 0);
}

void W_ImageWnd::SendLabel(RECT r) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    const int family = m.I_Style & 0x7F;
    if (!(im.I_Flags & 1)) return;
    if (LabelFamily(m)) {
        if (NoDeviceIO()) return;
        const size_t limit = m.I_Style == 17 || m.I_Style == 20 ? 31 : 32;
        if (FamilyRUV(m)) {
            const std::string text = LabelText8(im, limit);
            // One byte more than the largest limit of 32, zero-filled, so the copied text stays
            // terminated.
            char buffer[33]{};
            std::memcpy(buffer, text.data(), text.size());
            LabelColours c = Colours(im);
            G_ZOLNet[m_Link].RUV_SetLabel(m_ModuleID, m_Image, buffer, static_cast<char>(im.I_LabelOptions),
                                          c.text, c.back, static_cast<char>(im.I_LabelSize),
                                          static_cast<char>(im.I_LabelPos[0]), 0);
        } else if (Family8000(m)) {
            SendLabel8000(limit);
        }
        if (family == 13 && im.I_MeterWordA == 1) SendMeter(im.I_Meter.Bytes[0]);
        return;
    }
    if (family == 8 || family == 9 || family == 11) {
        // These families have no label of their own kind: the text lines are laid out on the PC
        // and sent as OSD.
        OSDSource s = OSDSourceOf(m, m_Output, m_Image);
        const POINT d = OSDOffset(s, r);
        LayoutOSDLines(m_Link, m_ModuleID, m_Image, s.sizeCode, s.colour1, s.colour2, d.x, d.y, s.lines, r);
    }
}
