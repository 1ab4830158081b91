// Preset change detection: the decoded preset in the work areas against the current module record, one
// flag per setting of the Option panel that lets the applying step skip an unchanged command.
#include <algorithm>
#include <cstring>
#include <string>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"

namespace {

constexpr int kKeptModeIndex = 13; // a record in this mode never has the mode resent
constexpr int kOlderImages = 4;    // images of the older work area
constexpr int kNameBytes = 32;

int ImageCount(const tmodule& m, int limit) {
    return std::clamp<int>(m.B_ImageCount[0], 0, limit);
}

bool AudioOptP(const tmodule& m) {
    return m.B_BoardOption[7] == 1;
}

bool NineBytesSame(const timage& image, const BYTE* preset) {
    return std::memcmp(image.I_AdjustBytes + 2, preset, 9) == 0;
}

bool NineEntriesSame(const timage& image, const int* preset) {
    for (int k = 0; k < 9; ++k)
        if (image.I_AdjustBytes[2 + k] != (preset[k] & 0xFF)) return false;
    return true;
}

void ClearMode(D_Option& o, const tmodule& m, int presetIndex) {
    if (presetIndex != m.B_OutputMode[0] && m.B_OutputMode[0] != kKeptModeIndex) o.m_bModeSame = 0;
}

// Family-15 work area: 135-byte header, one 184-byte record per image.
void DetectFamily15(D_Option& o, const tmodule& m) {
    const BYTE* h = G_PresetRUV8004.header;
    ClearMode(o, m, PresetOutputModeIndex(h[4]));
    if (h[9] != m.B_FadeTime) o.m_bFadeSame = 0;
    if (h[5] != m.B_VideoStandard[0]) o.m_bStandardSame = 0;
    o.m_bBottomSame = 0;
    // Read as signed, so 0x80 and up count as negative: 1 is true, 0xFF is not. It decides where
    // two of the adjust bytes are read, 124 and 125 or 19 and 20.
    const bool style = static_cast<signed char>(h[2]) >= 1;
    for (int i = 0; i < ImageCount(m, kImagesPerOutput); ++i) {
        const timage& im = m.B_Image[0][i];
        const BYTE* r = G_PresetRUV8004.window[i];
        const PresetFields f(r, false);
        bool adjust;
        if (AudioOptP(m)) {
            // The preset keeps its second and third adjust bytes in the opposite order to
            // I_Adjust, so entry 2 is compared before entry 1.
            adjust = im.I_Adjust[0] == r[163] && im.I_Adjust[2] == r[164] && im.I_Adjust[1] == r[165] &&
                     NineBytesSame(im, r + 114);
        } else {
            adjust = im.I_Adjust[0] == r[18] && im.I_Adjust[2] == (style ? r[124] : r[19]) &&
                     im.I_Adjust[1] == (style ? r[125] : r[20]) && im.I_Adjust[6] == f.S8(21) &&
                     im.I_Adjust[7] == r[22];
        }
        o.m_bAdjustSame[i] = adjust;
        // Set only when the label is off on both sides; the preset side needs the whole byte 0,
        // not just bit 0.
        o.m_bLabelOff[i] = (im.I_Flags & 1) == 0 && r[34] == 0;
        o.m_bSourceSame[i] = im.I_Source == r[23];
        // The record's label value leaves out the border. A border byte of 3 and a preset value of
        // 10 expect 7; 0x83 has the top bit set, counts as no border and expects 10.
        const int border = (r[24] & 0x80) ? 0 : (r[24] & 0x7F);
        o.m_bLabelTextSame[i] = std::strncmp(reinterpret_cast<const char*>(im.I_LabelText),
                                             reinterpret_cast<const char*>(r + 37), kNameBytes) == 0 &&
                                (im.I_LabelSize & 0x0F) == (r[35] & 0x0F) &&
                                im.I_LabelValues[1] == std::max(0, r[146] - border);
        o.m_bBorderSame[i] = im.I_Border == r[24] && std::memcmp(im.I_BorderColor, r + 25, 9) == 0;
        const tsafearea& sa = im.I_SafeArea;
        o.m_bSafeAreaSame[i] = sa.I_SafeL1On == r[126] && sa.I_SafeL1Ratio == r[127] &&
                               sa.I_SafeL2On == r[128] && sa.I_SafeL2Ratio == r[129] && sa.I_Show43 == r[130];
    }
}

// Types 18 and 20 decode into their own work areas, which the older comparison does not read: their mode
// comes from their own header, every other setting is sent.
void DetectOwnArea(D_Option& o, const tmodule& m, const BYTE* header) {
    ClearMode(o, m, PresetOutputModeIndex(header[3]));
    o.m_bFadeSame = 0;
    o.m_bStandardSame = 0;
    o.m_bBottomSame = 0;
    for (int i = 0; i < kImagesPerOutput; ++i) {
        o.m_bAdjustSame[i] = o.m_bSourceSame[i] = o.m_bLabelOff[i] = o.m_bLabelTextSame[i] = 0;
        o.m_bBorderSame[i] = o.m_bSafeAreaSame[i] = o.m_bTallySame[i] = 0;
        o.m_bKeepFullScreen[i] = o.m_bClosedSame[i] = 0;
    }
    for (int i = 0; i < ImageCount(m, kImagesPerOutput); ++i)
        if (m.B_Image[0][i].I_ToBack == 1) {
            o.m_bHadBottom = 1;
            break;
        }
}

int Entry(int k) {
    // Thirty ints per image: image 2 starts at 120.
    return 60 + 30 * k;
}

int Block(int k) {
    // Fifty-one ints per image: image 3 starts at 403.
    return 250 + 51 * k;
}

// Compares the flags first, then one of three layouts: four strings and one value for even images
// of family 11; colours, positions, one string and a packed int for families 13, 15 and 18; two
// strings and three numbers for the rest. In the second layout a changed colour or position thus
// counts as a changed text.
bool LabelTextSame(const tmodule& m, int family, int i) {
    const timage& im = m.B_Image[0][i];
    const int* d = G_PresetZOL4.IDData;
    const int b = Entry(i);
    const std::string* osd = G_PresetZOL4.OSDString[i];
    if (im.I_Flags != d[b + 8]) return false;
    if (family == 11 && i % 2 == 0)
        return std::equal(osd, osd + 4, im.OSDString) && im.I_LabelValues[0] == d[b + 10];
    if (family == 13 || family == 15 || family == 18) {
        const int* e = d + Block(i);
        // I_LabelColor skips index 3: entries 0 to 2 match ints 34 to 36, entries 4 to 6 match 37
        // to 39.
        for (int k = 0; k < 3; ++k)
            if (im.I_LabelColor[k] != (e[34 + k] & 0xFF) || im.I_LabelColor[4 + k] != (e[37 + k] & 0xFF) ||
                im.I_LabelPos[k] != d[b + 13 + k])
                return false;
        // One int packs both fields: 0x25 means options 5 and size 2.
        return osd[0] == im.OSDString[0] && im.I_LabelOptions == (e[32] & 0x0F) &&
               im.I_LabelSize == ((e[32] >> 4) & 0x0F);
    }
    return osd[0] == im.OSDString[0] && osd[1] == im.OSDString[1] && im.I_LabelValues[0] == d[b + 10] &&
           im.I_LabelValues[1] == d[b + 11] && im.I_LabelSize == d[b + 12];
}

// Families 13, 15 and 18: border, safe area and the module's tally fields from the image block.
void DetectBlocks(D_Option& o, const tmodule& m, int i) {
    const timage& im = m.B_Image[0][i];
    const int* e = G_PresetZOL4.IDData + Block(i);
    bool border = im.I_Border == (e[12] & 0xFF);
    // Nine ints in a row map onto three colours of three bytes, so k = 5 is colour 1, byte 2.
    for (int k = 0; k < 9; ++k)
        border = border && im.I_BorderColor[k / 3][k % 3] == (e[13 + k] & 0xFF);
    o.m_bBorderSame[i] = border;
    const tsafearea& sa = im.I_SafeArea;
    o.m_bSafeAreaSame[i] = sa.I_SafeL1On == e[22] && sa.I_SafeL2On == e[23] && sa.I_Show43 == e[24] &&
                           sa.I_SafeL1Ratio == (e[27] & 0xFF) && sa.I_SafeL2Ratio == (e[28] & 0xFF);
    bool tally = m.I_IsShow[0] == e[25] && m.I_IsBorderTally[0] == e[26];
    for (int k = 0; k < 3; ++k)
        tally = tally && m.B_TallyColor[0][k] == (e[29 + k] & 0xFF);
    o.m_bTallySame[i] = tally;
}

void DetectOlder(D_Option& o, const tmodule& m) {
    // The top bit is masked off, so 0x8F compares as family 15.
    const int family = m.I_Style & 0x7F;
    const int* d = G_PresetZOL4.IDData;
    ClearMode(o, m, d[2]);
    if (d[42] != m.B_FadeTime) o.m_bFadeSame = 0;
    if (d[1] != m.B_VideoStandard[0]) o.m_bStandardSame = 0;

    const int count = ImageCount(m, kOlderImages);
    // -1 stands for no bottom image. Two sides without one therefore match, as do two sides naming
    // the same image.
    int b = -1, presetBottom = -1;
    for (int i = 0; i < count && b < 0; ++i)
        if (m.B_Image[0][i].I_ToBack == 1) b = i;
    // Scans the four preset entries even when the module has fewer images, so a preset bottom
    // beyond the count shows as a difference.
    for (int i = 0; i < kOlderImages && presetBottom < 0; ++i)
        if (d[Entry(i) + 22] == 1) presetBottom = i;
    if (b >= 0) o.m_bHadBottom = 1;
    o.m_bBottomSame = presetBottom == b;

    const bool pairs = family == 8 || family == 9 || family == 11;
    const bool blocks = family == 13 || family == 15 || family == 18;
    for (int i = 0; i < count; ++i) {
        const timage& im = m.B_Image[0][i];
        const int e = Entry(i);
        if (pairs) {
            o.m_bKeepFullScreen[i] = im.I_IsOpen == 1 && im.I_IsFullScreen == 1 && d[e + 2] == 1;
            o.m_bClosedSame[i] = im.I_IsOpen == 0 && d[e] == 0;
        }
        bool adjust = im.I_Adjust[0] == d[e + 3] && im.I_Adjust[2] == d[e + 4] && im.I_Adjust[1] == d[e + 5];
        // On these boards nine values from the image block replace the last two comparisons; they
        // sit at ints 40 to 48 of the 51.
        if (blocks && AudioOptP(m))
            adjust = adjust && NineEntriesSame(im, d + Block(i) + 40);
        else
            adjust = adjust && im.I_Adjust[6] == d[e + 6] && im.I_Adjust[7] == d[e + 7];
        o.m_bAdjustSame[i] = adjust;
        o.m_bLabelOff[i] = (im.I_Flags & 1) == 0 && d[e + 8] == 0;
        // The Marcato's even images carry their VGA input in the source entry.
        const int source = family == 11 && i % 2 == 0 ? im.I_VgaInput : im.I_Source;
        o.m_bSourceSame[i] = source == d[e + 1];
        o.m_bLabelTextSame[i] = LabelTextSame(m, family, i);
        if (blocks) DetectBlocks(o, m, i);
    }
}

} // namespace

// Compares the work area chosen by form and module type with the live record. The mode, fade and
// standard flags are only cleared and m_bHadBottom is only set, so they need their starting values
// before the call. Form 1 wins over the module type. A style of 0x92 is not 18 and takes the older
// path, whose mask then yields family 18.
void D_Option::DetectPresetChanges(int form) {
    const int link = G_V.G_nCom, id = G_V.G_nID;
    // Link numbers start at 1, module ids at 0; both subscript G_Module, so values out of range
    // leave the flags as they are.
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    const tmodule& m = G_Module[link][id];
    if (form == 1)
        DetectFamily15(*this, m);
    else if (m.I_Style == 18)
        DetectOwnArea(*this, m, G_PresetOstrell.header);
    else if (m.I_Style == 20)
        DetectOwnArea(*this, m, G_PresetRUV8001.header);
    else
        DetectOlder(*this, m);
}
