// The label fields of an image record under the names the OSD label dialog uses for them.
#pragma once

#include "moduledb/tables/module_table.h"

namespace label_fields {

// Families 13 to 20: the label's offset (the position sent with the label).
inline int& Offset(timage& im) {
    return im.I_LabelPos[0];
}
// Older families: the label cell of the 10 x 10 grid.
inline int& Column(timage& im) {
    return im.I_LabelValues[0];
}
inline int& Row(timage& im) {
    return im.I_LabelValues[1];
}
// 0 left aligned, otherwise centred.
inline BYTE& Align(timage& im) {
    return im.I_LabelBytes[0];
}
inline BYTE& CharCount(timage& im) {
    return im.I_LabelBytes[1];
}
inline BYTE* FontRGB(timage& im) {
    return im.I_LabelColor;
}
inline BYTE* BackRGB(timage& im) {
    return im.I_LabelColor + 4;
}
// Per output: the label transparency and the text-transparency switch.
inline BYTE& Transparency(tmodule& m, int output) {
    return m.B_LabelValues[output][0];
}
inline BYTE& TextTransparency(tmodule& m, int output) {
    return m.B_LabelValues[output][1];
}
// Product mode 3 colour presets (high nibble font, low nibble background), in output 0's first image.
inline BYTE& ColorPreset(tmodule& m) {
    return m.B_Image[0][0].I_LabelColor[3];
}
// The extra label height: the low 6 bits, none while bit 7 is set.
inline int Margin(const timage& im) {
    return (im.I_Border & 0x80) ? 0 : im.I_Border & 0x3F;
}

} // namespace label_fields
