// Frame rules of the image windows by type, sub-type, firmware, feature bit, product mode and keying.
#include "imagewnd/image_wnd_frame.h"

#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"

namespace {

constexpr DWORD kFrameFeatureDate = 0x20070628;

} // namespace

bool FixedWindowLayout(int link, int id) {
    const tmodule& m = G_Module[link][id];
    // The mask drops bit 7, so style 0x8F matches as well as 15. Dates are hex digits in
    // year-month-day order, so >= compares them chronologically.
    return (m.I_Style & 0x7F) == 15 && ModuleBIOSDate(link, id) >= kFrameFeatureDate &&
           (m.ModuleOptionBits() & 0x40);
}

bool ImageWndSizableAtCreation(int link, int id, int) {
    const tmodule& m = G_Module[link][id];
    const int sub = m.B_SubType;
    if (m.I_Style == 18 && !(sub & 0x80)) return false;
    if (m.I_Style == 20 && (sub == 0 || sub == 1 || sub == 3)) return false;
    if (m.I_Style == 17 && sub == 'x') return false;
    return !FixedWindowLayout(link, id);
}

// Carries the caller's `sizable` through: the rules can clear it, but only the keyed case in
// product mode 3 turns it on.
bool ImageWndSizableAfterCreation(int link, int id, int, int image, bool sizable) {
    const tmodule& m = G_Module[link][id];
    const int sub = m.B_SubType;
    if (m.I_Style == 18 && (sub & 0x80) && image == 4 && (m.B_DVIFullScreen & 1)) sizable = false;
    if (m.I_Style == 20 && sub == 0) sizable = false;
    if (FixedWindowLayout(link, id)) sizable = false;
    // Must precede the next test, which refuses the rest of product mode 3. It also overrides the
    // refusals above: style 18 with sub-type 'y' (0x79, bit 7 clear) is refused at creation yet
    // sizable here.
    if (G_ProductMode == 3 && m.B_Image[0][0].I_ROI.on && (sub == 'y' || sub == 'z')) return true;
    if ((m.I_Style == 18 && !(sub & 0x80)) || (m.I_Style == 20 && sub == 0) || G_ProductMode == 3)
        return false;
    return sizable;
}
