// The TEQ header, meter and label records: every field at its offset, 16-bit fields high byte first,
// read back by an independent Python struct reader.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "moduledb/preset/teq_records.h"

namespace audio_test::teq_records_tests {
namespace {

// Two lower-case digits per byte with no separator, so 0x0A becomes "0a" and the result can go
// straight into Python's unhexlify.
std::string Hex(const BYTE* p, int n) {
    std::string s;
    char b[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s;
}

// The shell gets the script inside single quotes, so the script itself must not contain one;
// double quotes, newlines and backslashes pass through unchanged. Returns what the script prints
// to standard output, or an empty string if popen fails. The exit status is dropped, so a script
// that dies shows up only as missing output.
std::string Python(const std::string& script) {
    const std::string cmd = std::string(DEBIAN_PYTHON) + " -c '" + script + "'";
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return "";
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f))
        out += buf;
    pclose(f);
    return out;
}

TEST(TEQRecords, FieldsLieAtTheirOffsetsHighByteFirst) {
    std::array<BYTE, kTEQHeaderSize> hb{};
    std::array<BYTE, kTEQMeterSize> mb{};
    std::array<BYTE, kTEQLabelSize> lb{};
    // The record references are views onto the zeroed arrays: a field set through h, m or l shows
    // up in hb, mb or lb.
    teq::tteqheader& h = TEQHeader(hb.data());
    h.HeaderLength = 156;
    h.LabelLength = 51;
    h.MeterLength = 17;
    h.ResolutionCode = 9;
    // The two bytes differ so that a swap is caught: 0x0102 must read back as 258, while low byte
    // first would give 513.
    h.WindowCount = 0x0102;
    h.Tolmeter = 0x0304;
    h.MetersPerWindow[0] = 0x0506;
    h.MetersPerWindow[63] = 0x0708;
    h.UsedBoard = 0x0A;
    h.Ballistics = 0x08;
    h.BackColour[0] = 32;
    h.TextColour[2] = 0x11;
    teq::tmeter& m = TEQMeter(mb.data());
    m.control = 0x83;
    m.MeterID = 0x41;
    m.X = 0x1234;
    m.Y = 0x2345;
    m.W = 0x0008;
    m.H = 0x0190;
    m.ZVU = 635;
    m.source = 0x21;
    m.MPHigh = 230;
    m.MPLow = 25;
    m.AlarmCount = 2;
    teq::tlabel& l = TEQLabel(lb.data());
    l.control = 0x8C;
    l.LabelID = 7;
    l.X = 0x0102;
    l.Y = 0x0304;
    l.W = 0x0506;
    l.FontSize = 4;
    l.FC[0] = 0xF1;
    l.BC[2] = 0xB3;
    std::strcpy(l.text, "Programme");
    l.BMP_BK_Size = 0x1C;

    EXPECT_EQ(hb[9], 0x01);
    EXPECT_EQ(hb[10], 0x02);
    // The 64 window counts start at byte 13, so the last lies at 13 + 63 x 2 = 139 and UsedBoard
    // follows at 141.
    EXPECT_EQ(hb[139], 0x07);
    EXPECT_EQ(hb[141], 0x0A);
    EXPECT_EQ(mb[2], 0x12);
    EXPECT_EQ(mb[3], 0x34);
    EXPECT_EQ(lb[49], 0x1C);
    // Reading through the fields must undo the byte order that writing applied.
    EXPECT_EQ(int(h.MetersPerWindow[63]), 0x0708);
    EXPECT_EQ(int(m.ZVU), 635);
    EXPECT_EQ(int(l.W), 0x0506);

    // The ">" formats mean high byte first with no padding, so the offsets are exact byte
    // positions in the records.
    const std::string script =
        "import struct,binascii\n"
        "h=binascii.unhexlify(\"" +
        Hex(hb.data(), kTEQHeaderSize) +
        "\")\n"
        "m=binascii.unhexlify(\"" +
        Hex(mb.data(), kTEQMeterSize) +
        "\")\n"
        "l=binascii.unhexlify(\"" +
        Hex(lb.data(), kTEQLabelSize) +
        "\")\n"
        "hl,ll,ml=struct.unpack_from(\">HHH\",h,0)\n"
        "wc,tol=struct.unpack_from(\">HH\",h,9)\n"
        "mpw=struct.unpack_from(\">64H\",h,13)\n"
        "print(len(h),len(m),len(l),hl,ll,ml,h[6],wc,tol,mpw[0],mpw[63],h[141],h[146],h[147],h[155])\n"
        "c,mid,x,y,w,hh,z=struct.unpack_from(\">BBHHHHH\",m,0)\n"
        "print(c,mid,x,y,w,hh,z,m[12],m[14],m[15],m[16])\n"
        "lc,lid,lx,ly,lw=struct.unpack_from(\">BBHHH\",l,0)\n"
        "print(lc,lid,lx,ly,lw,l[9],l[10],l[15],l[16:49].split(b\"\\0\")[0].decode(),l[49])\n";
    const std::string out = Python(script);
    EXPECT_EQ(out, "156 17 51 156 51 17 9 258 772 1286 1800 10 8 32 17\n"
                   "131 65 4660 9029 8 400 635 33 230 25 2\n"
                   "140 7 258 772 1286 4 241 179 Programme 28\n");
}

} // namespace
} // namespace audio_test::teq_records_tests
