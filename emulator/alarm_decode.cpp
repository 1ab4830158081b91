/*
 * Turns the bytes of an alarm settings message, which must begin with 0x7D, into an Alarm8000. The
 * total length alone selects the layout, and the helpers then take fields in wire order from one
 * shared Reader, so moving a read shifts every field after it. Fields that a form does not carry
 * keep their initial values. Empty data, another first byte or an unlisted length gives no result.
 */
#include "zolemu/alarm_decode.h"

#include <cstddef>

namespace zolemu {
namespace {

// Reads the data bytes in order.
struct Reader {
    // Held by reference, so the data must outlive the reader.
    const std::vector<uint8_t>& d;
    // Starts behind the 0x7D mark, which the caller has already checked.
    std::size_t at = 1;
    // Past the end it yields 0 and stays where it is.
    uint8_t Byte() { return at < d.size() ? d[at++] : 0; }
    // The caller must keep from + count within N; there is no check here.
    template <std::size_t N> void Into(std::array<uint8_t, N>& a, std::size_t from, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            a[from + i] = Byte();
    }
};

void Switches(Reader& r, Alarm8000& a) {
    a.Switch = r.Byte();
    a.NVSwitch = r.Byte();
    a.NASwitch = r.Byte();
    a.VCSwitch = r.Byte();
    a.CCSwitch = r.Byte();
}

void Blocks(Reader& r, Alarm8000& a) {
    r.Into(a.reactiontime, 0, 16);
    r.Into(a.B8, 0, 4);
    r.Into(a.B9, 0, 4);
    r.Into(a.B10, 0, 4);
}

// The switch word and the every-fourth reaction times of the ZOL-8000 forms.
void Zol8000Head(Reader& r, Alarm8000& a) {
    // The switch word comes low byte first: 34 12 becomes 0x1234.
    a.Switch = r.Byte();
    a.Switch = static_cast<uint16_t>(a.Switch | (r.Byte() << 8));
    a.NVSwitch = r.Byte();
    for (std::size_t i = 0; i < 32; i += 4)
        a.reactiontime[i] = r.Byte();
}

void Brennic(Reader& r, Alarm8000& a) {
    a.B14[0] = r.Byte();
    a.reactiontime[1] = r.Byte();
    a.B13[0] = r.Byte();
    a.B13[1] = r.Byte();
    a.NVSwitch = r.Byte();
    a.B14[16] = r.Byte();
    a.reactiontime[0] = r.Byte();
    r.at += 3; // always 0
    a.NASwitch = r.Byte();
    r.Byte(); // the audio response time again
    a.A11 = r.Byte();
    r.Into(a.B12, 8, 6);
    // One byte carries two values: 0x35 gives 3 in B12[0] and 5 in B12[1].
    const uint8_t packed = r.Byte();
    a.B12[0] = static_cast<uint8_t>(packed >> 4);
    a.B12[1] = packed & 0x0F;
}

// The RUV-8004 forms grow with the firmware: each adds its block at the end.
void Ruv8004(Reader& r, Alarm8000& a, std::size_t n) {
    Switches(r, a);
    if (n == 7) {
        a.reactiontime[0] = r.Byte();
        return;
    }
    Blocks(r, a);
    // The limits are whole message lengths including the mark: 1 + 5 + 28 is the 34-byte form, and
    // the additions of 3, 14, 4, 1 and 8 bytes give 37, 51, 55, 56 and 64.
    if (n >= 37) {
        a.A11 = r.Byte();
        r.Into(a.B12, 0, 2);
    }
    if (n >= 51) r.Into(a.B13, 0, 14);
    if (n >= 55) r.Into(a.B14, 0, 4);
    if (n >= 56) a.B14[16] = r.Byte();
    if (n >= 64) r.Into(a.B14, 20, 8);
}

} // namespace

std::optional<Alarm8000> DecodeAlarm8000(const std::vector<uint8_t>& data) {
    if (data.empty() || data[0] != 0x7D) return std::nullopt;
    Alarm8000 a;
    a.form = data.size();
    Reader r{data};
    switch (a.form) {
    case 41: // RUV-8001
        Switches(r, a);
        Blocks(r, a);
        a.A11 = r.Byte();
        r.Into(a.B12, 0, 2);
        r.Into(a.B13, 0, 3);
        a.A15 = r.Byte();
        return a;
    case 21:
        Brennic(r, a);
        return a;
    case 24: // Halvard 2H2U
        Zol8000Head(r, a);
        a.B8[0] = r.Byte();
        a.B9[0] = r.Byte();
        a.B10[0] = r.Byte();
        {
            const uint8_t both = r.Byte(); // the audio switch, B14[16] in the high nibble
            a.NASwitch = both & 0x0F;
            a.B14[16] = static_cast<uint8_t>(both >> 4);
        }
        r.Into(a.B14, 0, 4);
        // Fills slots 1, 5, 9 and 13, next to the slots 0, 4 and so on set by Zol8000Head.
        for (std::size_t i = 1; i < 16; i += 4)
            a.reactiontime[i] = r.Byte();
        return a;
    case 15:
        Zol8000Head(r, a);
        a.B8[0] = r.Byte();
        a.B9[0] = r.Byte();
        a.B10[0] = r.Byte();
        return a;
    case 7:
    case 34:
    case 37:
    case 51:
    case 55:
    case 56:
    case 64:
        Ruv8004(r, a, a.form);
        return a;
    default:
        return std::nullopt;
    }
}

} // namespace zolemu
