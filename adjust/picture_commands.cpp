// The Image Adjustment dialog's sliders and what each module kind receives for them: one changed
// picture value, the re-send of an image, the output's colour keys, gamma and VGA gain.
#include <algorithm>
#include <cstring>

#include "adjust/gamma_scale.h"
#include "adjust/image_adjustment.h"
#include "layout/image_size_limits.h"
#include "moduledb/tables/globals.h"

namespace {

// HD registers of the HD board, by parameter code (brightness, contrast, saturation, -, -, HD values).
constexpr int kHDRegister[14] = {0x303, 0x302, 0x304, 0,     0,     0x305, 0x306,
                                 0x307, 0x308, 0x309, 0x30A, 0x321, 0x322, 0x323};
// The register block: only the first count entries are sent.
unsigned char kBlock[13] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// Limits a position to the bar's own range, so a step past either end stops at that end.
int Clamped(CScrollBar* bar, int pos) {
    int lo = 0, hi = 0;
    bar->GetScrollRange(&lo, &hi);
    return std::clamp(pos, lo, hi);
}

} // namespace

void D_ImageAdjustment::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (!bar) return;
    const int now = bar->GetScrollPos();
    int p = now;
    switch (code) {
    case SB_LINELEFT:
        p = now - 1;
        break;
    case SB_LINERIGHT:
        p = now + 1;
        break;
    case SB_PAGELEFT:
        p = now - 15;
        break;
    case SB_PAGERIGHT:
        p = now + 15;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The thumb position comes as 16 bits without a sign; the cast restores negative
        // positions, so 65531 becomes -5.
        p = short(pos);
        break;
    // Other codes, such as the end of a scroll, keep the current position and still run through
    // the code below.
    default:
        break;
    }
    p = Clamped(bar, p);
    bar->SetScrollPos(p);
    const UINT id = bar->GetDlgCtrlID();
    // The key, gamma and gain bars are not among the picture sliders and must leave before the
    // search, which ends the call for an unknown bar.
    if (id == IDC_KEY_HIGH || id == IDC_KEY_LOW) return ScrollKey(bar, p, id == IDC_KEY_HIGH);
    if (id == IDC_GAMMA) return ScrollGamma(bar, p);
    if (id == IDC_VGA_GAIN) return ScrollVGAGain(bar, p);
    const UINT* slider = std::find(std::begin(kSlider), std::end(kSlider), id);
    if (slider == std::end(kSlider)) return;
    // The slider's index is also the parameter code, shared by kBox, m_Value and SendParameter.
    const int c = int(slider - kSlider);
    if (p == m_Value[c]) return;
    // Must be stored before the send, because the Tessel path takes its values from m_Value and
    // not from the argument.
    m_Value[c] = p;
    SetDlgItemInt(kBox[c], p);
    m_Changed = 1;
    SendParameter(c, p);
}

BYTE* D_ImageAdjustment::ChannelBytes(BYTE* three, int channel, int* count) const {
    *count = channel == 0 ? 3 : 1;
    // Channel 0 means all three bytes from the first; channels 1 to 3 mean one byte each, so
    // channel 2 gives the second byte and a count of 1.
    return channel == 0 ? three : three + channel - 1;
}

// No equality test: every message sends the key, the end of scroll included.
void D_ImageAdjustment::ScrollKey(CScrollBar*, int pos, bool higher) {
    SetDlgItemInt(higher ? IDC_KEY_HIGH_BOX : IDC_KEY_LOW_BOX, pos);
    int count = 0;
    // The key holds its three high bytes first and its three low bytes after them: the low bound
    // of channel 2 is byte 3 + 2 - 1 = 4.
    BYTE* bytes = ChannelBytes(Module().B_ColorKey[m_SID] + (higher ? 0 : 3),
                               higher ? m_KeyHighChannel : m_KeyLowChannel, &count);
    std::fill(bytes, bytes + count, BYTE(pos));
    m_ColorKeyFlag = 1;
    G_ZOLNet[m_Link].ZOL_SetColorKEY(m_ID, reinterpret_cast<const char*>(Module().B_ColorKey[m_SID]), 0);
}

void D_ImageAdjustment::ScrollGamma(CScrollBar*, int pos) {
    BYTE* gamma = Module().B_Gamma[m_SID];
    // With channel 0 the first byte stands for all three in this comparison.
    if (pos == gamma[m_GammaChannel == 0 ? 0 : m_GammaChannel - 1]) return;
    SetDlgItemText(IDC_GAMMA_BOX, GammaText(pos));
    int count = 0;
    BYTE* bytes = ChannelBytes(gamma, m_GammaChannel, &count);
    std::fill(bytes, bytes + count, BYTE(pos));
    // The tables are derived from the gamma bytes, so they are rebuilt after the fill and before
    // the repaint is asked for.
    RebuildGammaTables();
    Invalidate();
    m_Changed = 1;
    SendGamma();
}

void D_ImageAdjustment::ScrollVGAGain(CScrollBar*, int pos) {
    // Other modules have no gain to set here: box, record and flag stay untouched.
    if (Family() != 15 && Type() != 19) return;
    BYTE* gain = Module().B_VGAGain[m_SID];
    if (pos == gain[m_VGAChannel == 0 ? 0 : m_VGAChannel - 1]) return;
    SetDlgItemInt(IDC_VGA_GAIN_BOX, pos);
    int count = 0;
    BYTE* bytes = ChannelBytes(gain, m_VGAChannel, &count);
    std::fill(bytes, bytes + count, BYTE(pos));
    m_VGAGainFlag = 1;
    SendVGAGain();
}

void D_ImageAdjustment::RebuildGammaTables() {
    for (int k = 0; k < 3; ++k)
        GammaCurve(Module().B_Gamma[m_SID][k], m_GammaTable[k]);
}

void D_ImageAdjustment::SendColorKey() {
    G_ZOLNet[m_Link].ZOL_SetColorKEY(m_ID, reinterpret_cast<const char*>(Module().B_ColorKey[m_SID]),
                                     BYTE(m_SID));
}

void D_ImageAdjustment::SendGamma() {
    G_ZOLNet[m_Link].RUV_Gamma(m_ID, reinterpret_cast<char*>(Module().B_Gamma[m_SID]), char(m_SID));
}

void D_ImageAdjustment::SendVGAGain() {
    G_ZOLNet[m_Link].RUV_VGA_Gain(m_ID, 255, Module().B_VGAGain[m_SID], BYTE(m_SID));
}

void D_ImageAdjustment::SendTessel(int image, int brightness, int contrast, int saturation, int hue) {
    const tmodule& m = Module();
    // Tessel takes the four picture values in one call, so a change of one sends the others again.
    // Only the index into m_WndHeight is clamped.
    G_ZOLNet[m_Link].Tessel_Set_VideoAdj(m_ID, image, Image(image).I_DisplayValue, m.B_VideoStandard[m_SID],
                                         brightness, contrast, saturation, hue, char(m.B_FullScreen[m_SID]),
                                         m_WndHeight[std::clamp(image, 0, kImagesPerOutput - 1)], 0);
}

void D_ImageAdjustment::SendHDValues(int image, const BYTE* hd) {
    // The nine bytes at hd go to consecutive table entries from kFirstHD, which can be 5 at most
    // in a table of fourteen.
    for (int k = 0; k < 9; ++k)
        G_ZOLNet[m_Link].RUV_HD_Adjustment(m_ID, image, kHDRegister[kFirstHD + k], hd[k], 0);
}

void D_ImageAdjustment::SendParameter(int c, int v) {
    CZOL_Net& net = G_ZOLNet[m_Link];
    const int family = Family(), type = Type(), P = m_SelImage;
    const bool hdFamily = family == 13 || family == 15 || family == 16;
    const bool known = family == 8 || family == 9 || family == 11 || hdFamily || family == 17 ||
                       family == 18 || family == 20;
    // The order of the tests matters: each branch returns, and the HD registers at the end are
    // reached only by modules that none of the earlier branches took.
    if (PloxFamily()) {
        // Cb and Cr are renumbered 5 and 6, while the codes up to sharpness go as they are; the
        // remaining codes send nothing.
        if (c <= kSharpness || c == kCb || c == kCr)
            net.PLOX_Adjustment(m_ID, P, c == kCb ? 5 : c == kCr ? 6 : c, v);
        return;
    }
    const auto tessel = [&] {
        SendTessel(P, m_Value[kBrightness], m_Value[kContrast], m_Value[kSaturation], m_Value[kHue]);
    };
    if ((hdFamily && !HDBoard()) || !known) return tessel();
    if (type == 17 || type == 18 || type == 20) {
        if (G_ProductMode == 3) {
            // Whatever slider moved, all five values go together. They pair with the first five
            // entries of kBlock, so sharpness goes under 5, not 4.
            int values[13] = {m_Value[kBrightness], m_Value[kContrast], m_Value[kSaturation], m_Value[kHue],
                              m_Value[kSharpness]};
            net.ZOL_Adjustment(m_ID, P, 5, kBlock, values, BYTE(m_SID));
        } else if (c <= kHue) {
            // These types take the parameter code itself as the register, not an entry of
            // kHDRegister.
            net.RUV_HD_Adjustment(m_ID, P, c, v, BYTE(m_SID));
        } else if (c >= kFirstHD && c < kCb) {
            net.RUV_HD_Adjustment(m_ID, P, c, v, 0);
        }
        return;
    }
    // HD-board families and the sub-ID kinds of families 17, 18 and 20.
    const bool brightness = c <= kSaturation, hdValue = c >= kFirstHD && c < kCb;
    // The codes between saturation and the first HD value have 0 in kHDRegister and are dropped
    // here, before they could be written to register 0.
    if (!brightness && !hdValue) return;
    if (KindsRule()) {
        BYTE kinds[kImagesPerOutput] = {};
        const bool asked = AskKinds(kinds);
        // Without the input kinds it is open which path brightness, contrast and saturation belong
        // to, so they are not sent; an HD value still is.
        if (brightness && !asked) return;
        if (asked && !HighDefinition(kinds[P])) {
            tessel();
            // For an input that is not high definition the Tessel call has already delivered these
            // three; an HD value goes on to its register as well.
            if (brightness) return;
        }
    }
    net.RUV_HD_Adjustment(m_ID, P, kHDRegister[c], v, 0);
}

// Cancel: the image as its record holds it now.
void D_ImageAdjustment::ResendImage(int j) {
    CZOL_Net& net = G_ZOLNet[m_Link];
    const timage& im = Image(j);
    const int family = Family(), type = Type();
    // The record keeps saturation before contrast, the reverse of the slider codes, so the arrays
    // below put them back as brightness, contrast, saturation.
    const int b = im.I_Adjust[0], s = im.I_Adjust[1], c = im.I_Adjust[2], h = im.I_Adjust[6],
              sharp = im.I_Adjust[7];
    if (PloxFamily()) {
        const int values[5] = {b, c, s, h, sharp};
        // Sharpness goes only to odd images: image 2 gets registers 0 to 3, image 3 gets 0 to 4.
        for (int reg = 0; reg <= (j % 2 == 0 ? 3 : 4); ++reg)
            net.PLOX_Adjustment(m_ID, j, reg, values[reg]);
        return;
    }
    if (type == 17 || type == 18 || type == 20) {
        const BYTE sub = Module().B_SubType;
        int values[13] = {b, c, s, h, sharp};
        // Sharpness is the fifth value and goes only to these sub-types; for the others the count
        // of 4 stops before it.
        const bool five = type == 17 && sub >= 120 && sub <= 122;
        net.ZOL_Adjustment(m_ID, j, five ? 5 : 4, kBlock, values, BYTE(m_SID));
        return;
    }
    if ((family == 13 || family == 15 || family == 16) && HDBoard()) {
        // Stays true only when the kinds rule does not apply. Under that rule the three values are
        // sent inside the branch, or withheld if the kinds cannot be read.
        bool hdBrightness = true;
        if (KindsRule()) {
            BYTE kinds[kImagesPerOutput] = {};
            if (!AskKinds(kinds)) {
                hdBrightness = false;
            } else if (HighDefinition(kinds[j])) {
                // High-definition inputs have their own three values in entries 3 to 5, again with
                // saturation before contrast.
                net.RUV_HD_Adjustment(m_ID, j, 0x303, im.I_Adjust[3], 0);
                net.RUV_HD_Adjustment(m_ID, j, 0x302, im.I_Adjust[5], 0);
                net.RUV_HD_Adjustment(m_ID, j, 0x304, im.I_Adjust[4], 0);
                hdBrightness = false;
            } else {
                SendTessel(j, b, c, s, h);
                hdBrightness = false;
            }
        }
        if (hdBrightness) {
            net.RUV_HD_Adjustment(m_ID, j, 0x303, b, 0);
            net.RUV_HD_Adjustment(m_ID, j, 0x302, c, 0);
            net.RUV_HD_Adjustment(m_ID, j, 0x304, s, 0);
        }
        // The HD values go in every case, even when the kinds could not be read; they are the nine
        // bytes from offset 2, that is 2 to 10.
        SendHDValues(j, im.I_AdjustBytes + 2);
        return;
    }
    // Reached by the remaining modules, including families 13, 15 and 16 without an HD board.
    SendTessel(j, b, c, s, h);
}
