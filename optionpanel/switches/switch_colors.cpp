// Colour bars of the eight raise buttons for the images of the current output.
#include <algorithm>

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_panel_fields.h"
#include "optionpanel/option_panel.h"

namespace {

// Sets the colour bars of the raise buttons for one output, choosing the source by family.
// Families 8 and 9 get four fixed colours, family 11 looks up two of its four by index, and both
// cases return early. For the rest, the bars come from the border colours stored with the images,
// and the image count of output 0 decides about buttons 5 to 8.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0);

// Family 11 by colour index 0-9.
constexpr COLORREF kFamily11Colors[10] = {
    RGB(255, 0, 0),     RGB(255, 0, 255), RGB(0, 0, 255),   RGB(0, 128, 0), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 255, 255), RGB(128, 0, 128), RGB(0, 255, 0), RGB(255, 255, 0)};

void Solid(W_3DButton& b, COLORREF c) {
    // Three equal bars make the button look like one plain colour.
    const COLORREF bars[3] = {c, c, c};
    b.SetColors(3, bars);
}

void FromImage(W_3DButton& b, const timage& image, int count) {
    COLORREF bars[6];
    // Six entries are filled in either case; SetColors is told to use the first three or all six.
    for (int k = 0; k < 6; ++k)
        bars[k] = RGB(image.I_BorderColor[k][0], image.I_BorderColor[k][1], image.I_BorderColor[k][2]);
    b.SetColors(count, bars);
}

} // namespace

void D_Option::SetSwitchColors(int link, int ID, int subID) {
    if (link < 1 || link >= kLinkSlots || ID < 0 || ID >= kModuleIDs || subID < 0 || subID >= kOutputs)
        return;
    const tmodule& m = G_Module[link][ID];
    const int family = m.I_Style & 0x7F;
    const timage* images = m.B_Image[subID];
    if (family == 8 || family == 9) {
        const COLORREF fixed[4] = {kRed, kGreen, kBlue, kYellow};
        for (int n = 0; n < 4; ++n)
            Solid(m_RaiseButton[n], fixed[n]);
        return;
    }
    if (family == 11) {
        // An index outside the table leaves its button as it was.
        for (int n : {0, 2})
            if (const int c = G_ModulePanelFields[link][ID].I_ColorIndex[subID][n]; c >= 0 && c < 10)
                Solid(m_RaiseButton[n], kFamily11Colors[c]);
        Solid(m_RaiseButton[1], kGreen);
        Solid(m_RaiseButton[3], kYellow);
        return;
    }
    // The family test for 15 and 16 ignores the top bit of I_Style, while 17 and 18 must match
    // exactly.
    const bool six = family == 15 || family == 16 || m.I_Style == 17 || m.I_Style == 18;
    for (int n = 0; n < 4; ++n)
        FromImage(m_RaiseButton[n], images[n], six ? 6 : 3);
    // Counts other than 5, 6 and 8 leave buttons 5 to 8 unchanged; a count of 6 colours buttons 5
    // and 6.
    switch (m.B_ImageCount[0]) {
    case 5:
        if (m.I_Style == 18)
            Solid(m_RaiseButton[4], kYellow);
        else
            FromImage(m_RaiseButton[4], images[4], family == 15 || family == 16 || m.I_Style == 17 ? 6 : 3);
        break;
    case 6:
    case 8:
        for (int n = 4; n < m.B_ImageCount[0]; ++n)
            FromImage(m_RaiseButton[n], images[n], six ? 6 : 3);
        break;
    default:
        break;
    }
}
