// The fine adjustment dialogs' size limits.
#include "adjust/fine_size_limits.h"

#include <algorithm>

#include "layout/image_size_limits.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Works out the smallest and largest image size a fine adjustment dialog may offer. HD boards of
// families 13 and 15 get fixed limits at once. For the rest the signal type sets the maxima first,
// then the common minima and the rules of types 17 and 18 are laid over them, so a later block
// wins. The call is more than a query: the signal rules also update the image's geometry flags in
// G_Module, which the alignment and the Image Adjustment dialog read.
constexpr int kSignalEntries = 4, kSignalEntriesType20 = 5;

// A label height by size index; an index beyond the table gives none.
int LabelHeight(int index) {
    return index >= 0 && index < 5 ? G_LabelFontHeight[index] : 0;
}

// The signal rules: the maxima by the image's signal type t, and its signal kind in `flag`.
void ApplySignalRules(const tmodule& m, int t, FineSizeLimits& l, BYTE& flag) {
    const bool type18 = m.I_Style == 18;
    const bool first = NTSCLike(t) || (t == 0 && G_NoSignalSizeReferto == 0);
    if (first) {
        l.maxHeight = 465;
        flag = 0;
    }
    // Has to follow the general rule, as it lowers 465 to 460 and sets the flag that rule cleared.
    if (type18 && first) {
        l.maxHeight = 460;
        flag = 1;
    }
    if (PALLike(t) || (t == 0 && G_NoSignalSizeReferto == 1)) l.maxHeight = 560;
    if (type18 && (m.B_SubType & 0x7F) == 0x40 && (HighDefinition(t) || t == 0)) {
        l.maxWidth = 960;
        l.maxHeight = 540;
        flag |= 0x80;
    }
    if (type18 && (t == 1 || t == 2)) flag |= 0x40;
}

} // namespace

FineSizeLimits ComputeSizeLimits(int link, int id, int output, int image, FineDialog dialog) {
    FineSizeLimits l;
    // Links count from 1. An index out of range returns the default limits before any table is
    // touched.
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || output < 0 || output >= kOutputs ||
        image < 0 || image >= kImagesPerOutput)
        return l;
    tmodule& m = G_Module[link][id];
    const timage& im = m.B_Image[output][image];
    const int family = m.I_Style & 0x7F, W = m.B_OutputSize[output].width, H = m.B_OutputSize[output].height;
    if ((family == 13 || family == 15) && m.B_HDBoard() == 1) {
        const int hdMax = dialog == FineDialog::Size ? 764 : 768;
        l.maxWidth = std::min(W, 1024);
        l.minWidth = 256;
        l.minHeight = 160;
        l.maxHeight = W >= hdMax ? hdMax : H;
        return l;
    }
    unsigned char types[8] = {};
    // Simulation counts as a successful read with all types 0. After a failed read the signal
    // rules are skipped and the flags keep their value.
    const bool read = G_SimulationMode != 0 || G_ZOLNet[link].RUV_Check_SignalType(id, types, 0) != 0;
    if (read && (family == 13 || family == 15 || family == 18) && m.B_HDBoard() != 1) {
        // An image beyond the entries the module reports has no signal.
        const int entries = m.I_Style == 20 ? kSignalEntriesType20 : kSignalEntries;
        const int t = image < entries ? types[image] : 0;
        ApplySignalRules(m, t, l, m.B_GeometryFlags[output * kImagesPerOutput + image]);
    }
    l.minWidth = 64;
    l.minHeight = 73;
    if (m.I_Style == 17) {
        l.maxHeight = 900;
        l.minHeight = 128;
        l.maxWidth = 1280;
        l.minWidth = 144;
        if (G_ProductMode == 2) {
            l.minWidth = 132;
            l.minHeight = 64;
            if ((im.I_Flags & 1) && m.B_ModelOption == 1) l.minHeight = LabelHeight(im.I_LabelSize & 15) + 64;
            if (!(im.I_Border & 0x80) && m.B_ModelOption == 1) {
                // The border counts on both sides: a width of 5 gives a minimum of 142 and adds 10
                // to the height.
                l.minWidth = (im.I_Border & 15) * 2 + 132;
                l.minHeight += (im.I_Border & 15) * 2;
            }
        }
        if (m.B_ModelOption == 0 || G_ProductMode == 2) {
            l.maxWidth = W;
            l.maxHeight = H;
        }
    }
    if (m.I_Style == 18) {
        l.minWidth = 128;
        l.minHeight = 120;
        // Image 4 may fill the output, which replaces any signal maximum set above.
        if (image == 4) {
            l.maxWidth = W;
            l.maxHeight = H;
            l.minHeight = W <= 1120 ? 160 : W <= 1328 ? 184 : W <= 1600 ? 220 : 264;
        }
    }
    return l;
}
