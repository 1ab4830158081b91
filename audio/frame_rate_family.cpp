// The frame-rate families of the signal-type codes.
#include "audio/frame_rate_family.h"

namespace frame_rate {

namespace {

struct Captions {
    const char* first;
    const char* second;
};

// The order is tied to the family numbers: entry 0 is family 2 and entry 3 is family 5, so a new
// row also needs the range check in Of widened.
constexpr Captions kCaptions[4] = {
    {"60Hz", "59.94Hz"},
    {"30Hz", "29.97Hz"},
    {"24sF", "23.97sF"},
    {"24Hz", "23.97Hz"},
};

const Captions* Of(int family) {
    return family >= 2 && family <= 5 ? &kCaptions[family - 2] : nullptr;
}

} // namespace

int Family(bool read, BYTE type) {
    if (!read) return 0;
    switch (type) {
    case 0x00:
    case 0x01:
    case 0x02:
    case 0x40:
    case 0x80:
        return 0;
    case 0x04:
    case 0x1C:
        return 2;
    case 0x10:
    case 0x24:
        return 3;
    case 0x0C:
        return 4;
    case 0x18:
    case 0x2C:
        return 5;
    // Unlisted codes land here, so 0x08 gives family 1, for which both caption functions return
    // null.
    default:
        return 1;
    }
}

const char* FirstCaption(int family) {
    const Captions* c = Of(family);
    return c ? c->first : nullptr;
}

const char* SecondCaption(int family) {
    const Captions* c = Of(family);
    return c ? c->second : nullptr;
}

bool IntegerOnly(BYTE type) {
    // Family has no case for these four codes, so after a successful read each one gives 1.
    return type == 0x08 || type == 0x14 || type == 0x20 || type == 0x28;
}

} // namespace frame_rate
