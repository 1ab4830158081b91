/*
 * Collects the meter settings stored for a module, image and output into one Meter8000Values, and
 * sends such a set to the module over its link. The two steps are separate, so the values sent
 * need not be the stored ones.
 */
#include "imagewnd/meter_8000_send.h"

#include "moduledb/tables/globals.h"
#include "moduledb/tables/meter_fields.h"

Meter8000Values StoredMeter8000Values(tmodule& m, timage& im, int sid) {
    const bool halvardOrBrennic = G_ProductMode == 2 || G_ProductMode == 3;
    Meter8000Values v;
    v.level0VU = meter::Level0VU(im);
    v.source = G_ProductMode == 2 ? meter::PhaseLow(im) : 0;
    v.width = meter::Width8000(im);
    v.transparency = meter::Transparency(m, sid);
    v.isShow = static_cast<BYTE>(meter::IsMeterOn(im));
    v.isShow1 = static_cast<BYTE>(meter::SwitchWord1(im));
    v.high = meter::SoundHigh(im);
    v.low = meter::SoundLow(im);
    v.testMode = meter::TestMode(m, sid);
    v.m12Group = meter::M12Group(im);
    v.m34Group = meter::M34Group(im);
    // Modes 2 and 3 send the module's ballistics in this field, other modes the image's gain, so
    // its meaning depends on G_ProductMode.
    v.gain = halvardOrBrennic ? meter::Ballistics(m) : meter::Gain(im);
    return v;
}

int SendMeter8000(int link, int id, int image, const Meter8000Values& v) {
    return G_ZOLNet[link].RUV_SetMeter_8000(id, image, v.level0VU, v.source, v.width, v.transparency,
                                            static_cast<char>(v.isShow), static_cast<char>(v.isShow1), v.high,
                                            v.low, static_cast<char>(v.testMode), v.m12Group, v.m34Group,
                                            v.gain, 0);
}
