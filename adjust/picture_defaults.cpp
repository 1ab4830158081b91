// The Image Adjustment dialog's "Default": the picture values of the selected image and the output's
// colour keys, gamma and VGA gain put back to the values of the module kind, sent and shown.
#include <algorithm>
#include <cstring>

#include "adjust/gamma_scale.h"
#include "adjust/image_adjustment.h"
#include "controlwnd/control_wnd.h"
#include "layout/image_size_limits.h"
#include "moduledb/tables/globals.h"

namespace {

// Copied whole into the nine slots of v from kFirstHD on. All of them fit a byte, which matters
// because SendHDValues takes them cut down to BYTE.
constexpr int kDefaultHD[9] = {128, 8, 160, 2, 64, 6, 16, 4, 4};
// Goes to ZOL_Adjustment beside an array of five values in the order brightness, contrast,
// saturation, hue, sharpness. A count of four leaves the last entry, 5, and the sharpness out.
unsigned char kBlock[5] = {0, 1, 2, 3, 5};

} // namespace

// Runs in stages with conditions of their own: picture values, command log, colour keys, gamma,
// VGA gain. With m_NoImage set the picture stage is skipped, but the later ones still change the
// record and send. Type 19 passes over both the picture and the key stage and gets the VGA gain.
void D_ImageAdjustment::OnDefault() {
    tmodule& m = Module();
    CZOL_Net& net = G_ZOLNet[m_Link];
    const int type = Type(), family = Family(), P = m_SelImage;
    const bool hdFamily = family == 13 || family == 15 || family == 16;
    const bool known = PloxFamily() || hdFamily || family == 17 || family == 18 || family == 20;
    const bool colour17 = type == 17 && (m.B_SubType == 64 || m.B_SubType == 65);

    if (!m_NoImage && type != 19) {
        m_Changed = 1;
        if (type == 18 && G_pControlWnd) G_pControlWnd->RefreshInputStatusForImageAdjust(m_ID);
        int* v = m_Value;
        // A negative sharpness leaves the stored one alone; the type 17 colour row passes -1 for
        // that.
        const auto row = [v](int b, int c, int s, int h, int sharp) {
            v[kBrightness] = b, v[kContrast] = c, v[kSaturation] = s, v[kHue] = h;
            if (sharp >= 0) v[kSharpness] = sharp;
        };
        const bool even = P % 2 == 0;
        if (PloxFamily()) {
            row(64, 64, 64, 64, 8);
            // The register number is also the index into v, so the order of the codes must match
            // the registers. An even image sends 0 to 3 and then 5 and 6; an odd one sends 0 to 4.
            for (int reg = 0; reg <= (even ? 3 : 4); ++reg)
                net.PLOX_Adjustment(m_ID, P, reg, v[reg]);
            if (even) {
                v[kCb] = v[kCr] = 100;
                net.PLOX_Adjustment(m_ID, P, 5, 100);
                net.PLOX_Adjustment(m_ID, P, 6, 100);
            }
        } else {
            // asked stays true on the branches that put no question to the module, so the sending
            // code below treats them as answered.
            bool hdValues = false, asked = true;
            BYTE kinds[kImagesPerOutput] = {};
            // The first match wins, so the order of these tests is part of the rule. Type 20 gets
            // this row even in product mode 3, and a type 17 module with subtype 64 gets the mode
            // 3 row there, not the one with 256.
            if (type == 20 || (type == 18 && P < 4)) {
                row(128, 64, 64, 0, 8);
            } else if ((hdFamily && !HDBoard()) || !known) {
                row(128, 68, 68, 0, 8);
            } else if (G_ProductMode == 3) {
                row(128, 64, 32, 0, 12);
            } else if (colour17) {
                row(0, 256, 256, 0, -1);
            } else if (type == 17 || (type == 18 && P == 4)) {
                row(128, 128, 128, 128, 128);
            } else if (family == 13 && HDBoard()) {
                row(154, 232, 230, 0, 0);
                hdValues = true;
            } else {
                hdValues = true;
                if (HDBoard() && m_BIOS > 0x20061213) {
                    // When AskKinds fails, the five picture values stay as they were, while the
                    // nine HD values are still reset and sent.
                    asked = AskKinds(kinds);
                    if (asked) row(HighDefinition(kinds[P]) ? 162 : 130, 255, 192, 0, 0);
                } else {
                    row(154, 239, 192, 0, 0);
                }
            }
            if (hdValues)
                for (int k = 0; k < 9; ++k)
                    v[kFirstHD + k] = kDefaultHD[k];
            // Chooses the route to the module. Family 16 stands outside the group although it
            // counts as an HD family, so its values go through SendTessel.
            const bool sendGroup =
                ((family == 13 || family == 15) && HDBoard()) || family == 17 || family == 18 || family == 20;
            if (!sendGroup || family == 16) {
                SendTessel(P, v[kBrightness], v[kContrast], v[kSaturation], v[kHue]);
            } else if (type == 17 || type == 18 || type == 20) {
                int values[5] = {v[kBrightness], v[kContrast], v[kSaturation], v[kHue], v[kSharpness]};
                // Subtype 121, for example, sends five values, sharpness included; subtype 64
                // sends four.
                const bool five = type == 17 && m.B_SubType >= 120 && m.B_SubType <= 122;
                net.ZOL_Adjustment(m_ID, P, five ? 5 : 4, kBlock, values, BYTE(m_SID));
            } else {
                // Without KindsRule the three registers are written whatever AskKinds returned.
                // With it, a high definition image gets the registers, another kind goes through
                // SendTessel, and a failed question sends neither.
                if (!KindsRule() || (asked && HighDefinition(kinds[P]))) {
                    net.RUV_HD_Adjustment(m_ID, P, 0x303, v[kBrightness], 0);
                    net.RUV_HD_Adjustment(m_ID, P, 0x302, v[kContrast], 0);
                    net.RUV_HD_Adjustment(m_ID, P, 0x304, v[kSaturation], 0);
                } else if (asked) {
                    SendTessel(P, v[kBrightness], v[kContrast], v[kSaturation], v[kHue]);
                }
                BYTE hd[9];
                // Taken from v and not from kDefaultHD: in product mode 3 the slots were not
                // reset, and what they held before is sent.
                for (int k = 0; k < 9; ++k)
                    hd[k] = BYTE(v[kFirstHD + k]);
                SendHDValues(P, hd);
            }
        }
        // Must be read before the loop, which leaves saturation and hue unshown while the flag is
        // zero.
        if (colour17) m_ColourFlag = ReadColourFlag(P);
        for (int c = 0; c < kCodes; ++c) {
            if (colour17 && !m_ColourFlag && (c == kSaturation || c == kHue)) continue;
            ShowCode(c);
        }
        // Later tests override earlier ones. A kind of 0x82 first enables all four codes; an older
        // BIOS then disables brightness to saturation, and as 0x82 is above 63, hue is disabled on
        // any BIOS.
        if (type == 18 && (m.B_SubType & 0x40)) {
            const BYTE kind = m.B_GeometryFlags[m_SID * kImagesPerOutput + P];
            if ((kind & 3) == 2)
                for (int c = kBrightness; c <= kHue; ++c)
                    EnableCode(c, true);
            if ((kind & 0x80) && m_BIOS < 0x20090622)
                for (int c = kBrightness; c <= kSaturation; ++c)
                    EnableCode(c, false);
            if (kind > 63) EnableCode(kHue, false);
        }
        ApplyBrennicColour();
        if (type != 17 && !(PloxFamily() && !even)) EnableCode(kSharpness, false);
    }

    SendCommandLogLine();

    if (type != 19) {
        BYTE* key = m.B_ColorKey[m_SID];
        BYTE high = 1;
        // A type of 0x92 is not equal to 18, so with family 18 it falls through to the high value
        // 16 instead of 4.
        const bool hdKeys = hdFamily || (family == 18 && (type & 0x80));
        if (type == 17 || PloxFamily())
            high = 0;
        else if (type == 18 || type == 20)
            high = 4;
        else if (hdKeys)
            high = 16;
        // Written straight into the module's record, also for the modules that show and send
        // nothing below. Bytes 3 to 5, the low keys, are cleared for HD keys and otherwise keep
        // their values.
        std::fill(key, key + 3, high);
        if (hdKeys) std::fill(key + 3, key + 6, BYTE(0));
        m_KeyHighChannel = m_KeyLowChannel = 0;
        // These show and send nothing; type 20 shows its keys without sending them.
        const bool silent =
            colour17 || (type == 17 && G_ProductMode == 3) || (type == 18 && m.B_ModelOption == 1);
        if (!silent) {
            if (type != 20) net.ZOL_SetColorKEY(m_ID, reinterpret_cast<const char*>(key), 0);
            if (type != 17 && type != 18 && (m.B_ColorKeyFlags[m_SID] & 0x80)) {
                DisableKeyHigh();
            } else {
                // key[0] can stand for all three channels because they were just filled alike.
                Control<CScrollBar>(IDC_KEY_HIGH)->SetScrollPos(key[0]);
                SetDlgItemInt(IDC_KEY_HIGH_BOX, key[0]);
                CheckRadioButton(IDC_KEY_HIGH_RADIO, IDC_KEY_HIGH_RADIO + 3, IDC_KEY_HIGH_RADIO);
            }
            if (family == 15 && m_BIOS > 0x20061004) {
                Control<CScrollBar>(IDC_KEY_LOW)->SetScrollPos(key[3]);
                SetDlgItemInt(IDC_KEY_LOW_BOX, key[3]);
                CheckRadioButton(IDC_KEY_LOW_RADIO, IDC_KEY_LOW_RADIO + 3, IDC_KEY_LOW_RADIO);
            }
        }
    }

    if (family == 15 || family == 16) {
        // The record comes first: neither RebuildGammaTables nor SendGamma is handed the value 23.
        std::fill(m.B_Gamma[m_SID], m.B_Gamma[m_SID] + 3, BYTE(23));
        RebuildGammaTables();
        SendGamma();
        Control<CScrollBar>(IDC_GAMMA)->SetScrollPos(23);
        SetDlgItemText(IDC_GAMMA_BOX, GammaText(23));
        m_GammaChannel = 0;
        CheckRadioButton(IDC_GAMMA_RADIO, IDC_GAMMA_RADIO + 3, IDC_GAMMA_RADIO);
        Invalidate();
    }

    // Cleared for all modules, also those whose gain is left alone.
    m_VGAGainFlag = 0;
    if ((family == 15 && m_BIOS > 0x20060101) || type == 19) {
        // SendVGAGain takes no arguments, so the record, the flag and the channel are all set
        // before it is called.
        std::fill(m.B_VGAGain[m_SID], m.B_VGAGain[m_SID] + 3, BYTE(68));
        Control<CScrollBar>(IDC_VGA_GAIN)->SetScrollPos(68);
        SetDlgItemInt(IDC_VGA_GAIN_BOX, 68);
        CheckRadioButton(IDC_VGA_GAIN_RADIO, IDC_VGA_GAIN_RADIO + 3, IDC_VGA_GAIN_RADIO);
        m_VGAChannel = 0;
        SendVGAGain();
        if (type == 19) EnableDlgItem(IDC_KEY_HIGH, FALSE);
    }
}
