// The 8000-line meter command of one image: the twelve meter bytes by name, the last byte always 0.
#pragma once

#include "ctrl_zol/win_types.h"

struct tmodule;
struct timage;

struct Meter8000Values {
    BYTE level0VU = 0, source = 0, width = 0, transparency = 0;
    BYTE isShow = 0, isShow1 = 0, high = 0, low = 0;
    BYTE testMode = 0, m12Group = 0, m34Group = 0, gain = 0;
};

// The values a stored image sends: source the phase low in product mode 2 (else 0), the last byte the
// module's ballistics byte in product modes 2 and 3 (else the A.A gain); transparency and test mode
// those of output sid.
Meter8000Values StoredMeter8000Values(tmodule& m, timage& im, int sid);

// RUV_SetMeter_8000 of image on module id of the link; the library's result.
int SendMeter8000(int link, int id, int image, const Meter8000Values& v);
