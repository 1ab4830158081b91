// The "Module.sys" report: fixtures laid out by Python's struct, the expected lines by Python's %
// formatting, compared byte for byte; the DVI switch byte by firmware date.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "engineering/module_info_list.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

namespace engineering_test::module_sys_report_tests {

namespace {

// argv: type, fixture size (-1: no file), fixture path, expected path, then offset=value pairs.
constexpr const char* kReference = R"PY(import sys, struct
typ, size, fixture, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
data = bytearray(struct.pack('<%dB' % max(size, 0), *[(i * 37 + 11) & 0xFF for i in range(max(size, 0))]))
for pair in sys.argv[5:-1]:
    at, value = pair.split('=')
    data[int(at)] = int(value, 0)
if size >= 0:
    open(fixture, 'wb').write(data)
n = 164 if typ == 17 else 263
r = (bytes(data) + bytes(n))[:n]
date = int(sys.argv[-1].split('=')[1], 0) if sys.argv[-1].startswith('date=') else 0
U = 'Unknown'
modes = ['Normal', 'AVR', 'Load File', 'Display', 'TSL']
timings = ['Color Graphic Card', 'Frame lock_HD@60Hz', 'Normal', 'VESA', 'Frame lock_HD@59.94Hz']
bauds = ['14400', '300', '600', '1200', '2400', '4800', '9600', '19200', '38400', '57600', '115200',
         '9600', '14400', '19200', '38400', '57600', '115200']
def baud(b):
    c = struct.unpack('b', bytes([b]))[0]
    return bauds[c] + ' bps' if 0 <= c < 17 else U
mode = lambda b: modes[b & 7] if b & 7 < 5 else U
timing = lambda v: timings[v] if v < 5 else U
mark = lambda b, bit: 'v' if (b >> bit) & 1 else 'x'
onoff = lambda on: 'On' if on else 'Off'
leds = [(0,0,0),(255,0,0),(0,255,0),(255,255,0),(0,0,255),(255,0,255),(0,255,255),(255,255,255)]
led = lambda c: 'R%d:G%d:B%d' % leds[c] if c < 8 else U
sep = '\r\n**************'
o = ['\r\n' + '*' * 112, '\r\n' + '*' * 46 + 'Module.sys' + '*' * 56, '\r\n' + '*' * 112]
def section(name): o.extend([sep, '\r\n***%s***' % name, sep])
def ident(m, g, p, ip):
    o.append('\r\nMaster module : Yes' if r[m] else '\r\nMaster module : No')
    o.append('\r\nGroup %d' % r[g]); o.append('\r\nTotal Process %d' % r[p])
    o.append('\r\nIP Address %d:%d:%d:%d' % tuple(r[ip:ip + 4]))
    o.append('\r\nSubnet Mask %d:%d:%d:%d' % tuple(r[ip + 4:ip + 8]))
def rgb(label, at): o.append('\r\n%s\tR=%d \tG=%d \tB=%d' % ((label,) + tuple(r[at:at + 3])))
gpi_head = '\r\n\t \tGPI1 \tGPI2 \tGPI3 \tGPI4 \tGPI5 \tGPI6 \tGPI7 \tGPI8'
def gpi(label, b): o.append(('\r\n%s' + ' \t%s' * 8) % ((label,) + tuple(mark(b, i) for i in range(8))))
if typ == 17:
    ident(17, 18, 8, 9); section('RS232')
    o.append('\r\nBaudRate %s' % baud(r[19]))
    o.append('\r\nRS232 mode=%s Keypad Time=%s' % (mode(r[20]), onoff(r[20] & 0x80)))
    o.append('\r\n'); rgb('Higher Color Key ', 5); o.append('\r\n')
    o.append('\r\nOutput Timing = %s' % timing((r[23] >> 2) & 7))
    section('GPIO'); o.append(gpi_head); gpi('GPI LoadPreset', r[21]); o.append('\r\n')
    o.append('\r\nGPI Mode=%x (bit5=GPO Enable)' % r[22]); o.append('\r\n' * 3)
else:
    ident(59, 60, 48, 49); section('RS232')
    o.append('\r\nBaudRate %s' % baud(r[78]))
    o.append('\r\nRS232 mode=%s Keypad Time=%s' % (mode(r[117]), onoff(r[117] & 0x80)))
    for k in range(8): o.append('\r\nKeypad Preset Time1 %.2d:%.2d:%.2d ' % tuple(r[168 + 3 * k:171 + 3 * k]))
    o.append('\r\nMB_FW=%s' % ('MB_Analog' if r[117] & 0x40 else 'MB_Digital')); o.append('\r\n')
    for label, at in (('Higher Color Key ', 45), ('Lower Color Key ', 196), ('VGA Gain \t', 164),
                      ('Alarm Font Color ', 67), ('Alarm BackGround Color ', 70), ('Gamma \t\t', 75)): rgb(label, at)
    o.append('\r\n'); o.append('\r\nFrame Lock Sync Window = %d' % (r[139] & 3))
    o.append('\r\nOutput Timing = %s' % timing((r[139] >> 2) & 7))
    section('Tally')
    o.append('\r\nTally Switch %s' % onoff(r[61] == 1)); o.append('\r\nTally Border Switch %s' % onoff(r[65] == 1))
    o.append('\r\nTally Flash Switch %s' % onoff(r[79] == 1))
    o.append('\r\nTally Color LED1 %s LED2 %s LED3 %s' % (led(r[62]), led(r[63]), led(r[64]))); o.append('\r\n')
    o.append('\r\n \t\tLED Switch  \tLabel Switch  \tBorder Switch ')
    marks = lambda b: (mark(b, 0), mark(b, 1), mark(b, 2))
    o.append('\r\nGPI1 Tally \t%s \t\t%s \t\t%s' % marks(r[80]))
    o.append('\r\nGPI2 Tally \t%s \t\t%s \t\t%s' % marks(r[81]))
    o.append('\r\nSerial Tally1  \t%s \t\t%s \t\t%s' % marks(r[88]))
    o.append('\r\nSerial Tally2  \t%s \t\t%s \t\t%s' % marks(r[89]))
    o.append('\r\nSerial Tally3  \t%s \t\t%s \t\t%s' % marks(r[90]))
    o.append('\r\n')
    for label, at in (('GPI Tally Label Color \t', 103), ('GPI Tally Border Color \t', 100),
                      ('Serial Tally Label Color ', 121), ('Serial Tally Border Color ', 118)): rgb(label, at)
    o.append('\r\nTally to Address' + ''.join(' [%d]=%x' % (i, r[124 + i]) for i in range(12)))
    section('Alarm'); o.append('\r\nAlarm Switch Wnd1 \t\tSW, \tNo Video, \tNo Audio, \tV-Chip, \tCC')
    for w in range(4):
        o.append('\r\nAlarm Switch Wnd%d \t\t%s, \t%s, \t\t%s, \t\tNA, \t\t%s' % (w + 1, mark(r[106], w),
                 mark(r[107], w), mark(r[108], w), mark(r[110], w)))
    for w, (a, b, c) in enumerate(((116, 136, 138), (140, 141, 143), (144, 145, 147), (148, 149, 151))):
        o.append('\r\nAlarm ReactionTime Wnd%d \t\t%d, \t\t%d, \t\tNA, \t\t%d' % (w + 1, r[a], r[b], r[c]))
    o.append('\r\n'); o.append('\r\nAlarm Wnd   \t\tBorder Red, \tFlash, \t\tGPO')
    for w in range(4):
        for k, kind in enumerate(('NV', 'NA', 'VC', 'CC')):
            o.append('\r\nAlarm Wnd%d \t%s, \t%s, \t\t%s, \t\t%s' % (w + 1, kind, mark(r[152 + k], w),
                     mark(r[156 + k], w), mark(r[160 + k], w)))
    section('GPIO'); o.append(gpi_head); gpi('GPI Tally', r[192]); gpi('GPI LoadPreset', r[193]); o.append('\r\n')
    o.append('\r\n\t \tGPI2 Count Up \tGPI4 Count Dowm \tGPI6 Pause \tGPI8 Load Next Preset time')
    o.append('\r\nGPI Clock \t%s \t\t%s \t\t\t%s \t\t%s' % tuple(mark(r[193], b) for b in (1, 3, 5, 7)))
    o.append('\r\nGPI Mode=%x (bit5=GPO Enable)' % r[195])
    if date >= 0x20061114:
        o.append('\r\nDVI In/Out Switch parameter save to preset file (Support BIOS Date >= 20061114)')
    else:
        o.append('\r\nDVI In Switch = %s  DVI Out Switch = %s (Support BIOS Date >20061005 < 20061114)' %
                 (onoff(r[199] & 1), onoff(r[199] & 2)))
    o.extend(['\r\n' + '*' * 41, '\r\n***TSL (Support BIOS Date >= 20061124)***', '\r\n' + '*' * 41])
    o.append('\r\nTSL Address Index' + ''.join(' [%d]=%x' % (i, r[208 + i]) for i in range(16)))
    o.append('\r\nTSL Address Window 1=%x Window 2=%x Window 3=%x Window 4=%x (Support BIOS Date >= 20061124)'
             % (r[200], r[202], r[204], r[206]))
    o.append('\r\nTSL Mode Window 1=%x Window 2=%x Window 3=%x Window 4=%x (Support BIOS Date >= 20061124)'
             % (r[201], r[203], r[205], r[207]))
    o.append('\r\n' * 3)
open(out, 'wb').write(''.join(o).encode('ascii'))
)PY";

// Takes the whole file in binary mode, so the "\r\n" pairs reach the comparison unchanged. A file
// that can't be opened gives an empty string, not a failure; callers therefore have to make sure
// beforehand that the file was written.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces become the end-of-stream iterator, so the string is built from the stream
    // buffer up to its end, zero bytes and whitespace included.
    return {std::istreambuf_iterator<char>(in), {}};
}

// One row of the table: it drives both sides of the comparison, the Python reference through its
// command line and the C++ writer through its arguments and the global module tables.
struct Case {
    const char* name;
    // Type 17 selects the 164-byte layout, the other types used here the 263-byte one. Size is the
    // length of the fixture on disk, which may be shorter or longer than the layout; -1 leaves the
    // file absent.
    int type, size;
    // The date is written as hex digits in year, month, day order, so a plain numeric comparison
    // follows the calendar: 0x20061113 < 0x20061114.
    DWORD date;
    // The pairs are separated by spaces, offsets in decimal, values in decimal or with 0x. Offsets
    // not named keep the filler (i * 37 + 11) & 0xFF, which differs between neighbours (11, 48,
    // 85, ...), so a field read from the wrong place shows up. An offset must lie below the
    // fixture size, or the script stops with an error; with size -1 the string has to stay empty.
    std::string bytes; // offset=value pairs for the fixture
    BYTE dviAfter;     // the module record's DVI switch byte after the report (it starts at 0x55)
    // Literal text, checked apart from the Python output, so an error shared by both formatters
    // would still be noticed. Each entry has to be a complete line without its line breaks. For
    // example 139=0x0B gives sync window 0x0B & 3 = 3 and timing (0x0B >> 2) & 7 = 2, "Normal".
    std::vector<std::string> shows; // lines the report holds
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages;
// without it a failing row would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ModuleSysReport : public ::testing::TestWithParam<Case> {};

// Python writes the fixture and the expected text first, then the C++ writer reports on that same
// fixture, and the two texts have to agree byte for byte.
TEST_P(ModuleSysReport, LinesMatchPythonsFormatting) {
    const Case& c = GetParam();
    TempDir dir;
    const std::string py = dir.file("reference.py"), sys = dir.file("Module.sys"),
                      want = dir.file("want.txt");
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the interpreter starts.
    std::ofstream(py) << kReference;
    // The paths are quoted for the shell, while the pairs are left bare so that it splits them
    // into separate arguments. The date has to come last, because the script takes its final
    // argument as the date and those from the fifth up to it as pairs. It is passed in decimal:
    // 0x20061114 goes as 537268500.
    const std::string args = std::to_string(c.type) + " " + std::to_string(c.size) + " '" + sys + "' '" +
                             want + "' " + c.bytes + " date=" + std::to_string(c.date);
    // A script error or an absent interpreter gives a non-zero status and ends the test here,
    // before a comparison with a missing expected file.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + py + "' " + args).c_str()), 0);
    const int id = 3;
    // The writer gets no date argument, so the firmware date is placed in the table for link 1,
    // the link whose module record is checked below. It has to be set before the report runs.
    G_ZOLNet[1].m_BIOSver[id] = c.date;
    // A marker unlike the values the rows give byte 199 (0x02 and 0x03), so a stored switch byte
    // can be told from an untouched one.
    G_Module[1][id].B_DVISwitch = 0x55;
    const std::string got = dir.file("got.txt");
    // Opened in binary so that no line ending is translated on the way out. The test owns the
    // handle and closes it itself.
    std::FILE* report = std::fopen(got.c_str(), "wb");
    ASSERT_TRUE(report);
    D_ModuleInfoList list;
    // TRUE is expected for every row, the one without a file included: there the writer reports on
    // an all-zero record.
    EXPECT_EQ(list.WriteModuleSysReport(id, sys, c.type, report), TRUE);
    // Closing flushes the buffered output; reading the file back earlier could give a truncated
    // text.
    std::fclose(report);
    const std::string text = ReadAll(got);
    EXPECT_EQ(text, ReadAll(want));
    // The line breaks added on both sides make this a whole-line match, so "GPI Mode=20" alone
    // would not pass for the longer line that holds it.
    for (const std::string& line : c.shows)
        EXPECT_NE(text.find("\r\n" + line + "\r\n"), std::string::npos) << line;
    // With date 0x20061113 byte 199 = 0x02 replaces the 0x55; with 0x20061114 the file holds 0x03
    // and the record still has to read 0x55.
    EXPECT_EQ(G_Module[1][id].B_DVISwitch, c.dviAfter);
}

// The sizes lie on both sides of the layout lengths: 100 and 300 around 164, then 263 exactly, 400
// beyond it, and no file. The two dates 0x20061113 and 0x20061114 are the last day before the DVI
// change and its first day. Codes are chosen at table edges too: baud byte 0xF5 is -11 as a signed
// char and so "Unknown", 16 is the last valid rate, and LED colour 8 is one past the eight known
// ones.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ModuleSysReport,
    ::testing::Values(
        // A short ZOL-8000 file: bytes 100 to 163 read as 0; codes past the tables print "Unknown".
        Case{"Zol8000Short",
             17,
             100,
             0x20090101,
             "19=0xF5 20=0x83 22=0x20",
             0x55,
             {"BaudRate Unknown", "RS232 mode=Display Keypad Time=On", "GPI Mode=20 (bit5=GPO Enable)"}},
        Case{"Zol8000Long",
             17,
             300,
             0x20090101,
             "17=0 19=16 20=0x04 23=0x13",
             0x55,
             {"Master module : No", "BaudRate 115200 bps", "RS232 mode=TSL Keypad Time=Off",
              "Output Timing = Frame lock_HD@59.94Hz"}},
        // Load File, Keypad Time on, analog clock; sync window 3 and Normal; older firmware: DVI values.
        Case{"Ruv8004OldFirmware",
             0x8F,
             263,
             0x20061113,
             "117=0xC2 139=0x0B 199=0x02 62=1 63=7 64=8 80=0x05 90=0x02",
             0x02,
             {"RS232 mode=Load File Keypad Time=On", "MB_FW=MB_Analog", "Frame Lock Sync Window = 3",
              "Output Timing = Normal", "Tally Color LED1 R255:G0:B0 LED2 R255:G255:B255 LED3 Unknown",
              "DVI In Switch = Off  DVI Out Switch = On (Support BIOS Date >20061005 < 20061114)",
              "GPI1 Tally \tv \t\tx \t\tv", "Serial Tally3  \tx \t\tv \t\tx"}},
        // Sync window 0 and Frame lock_HD@60Hz; newer firmware: the fixed text, the record untouched.
        Case{"Ruv8004NewFirmware",
             15,
             400,
             0x20061114,
             "139=0x04 199=0x03 78=0x0B",
             0x55,
             {"Frame Lock Sync Window = 0", "Output Timing = Frame lock_HD@60Hz", "BaudRate 9600 bps",
              "DVI In/Out Switch parameter save to preset file (Support BIOS Date >= 20061114)"}},
        // No file: the zero record (Master No, 0:0:0:0, every mark "x").
        Case{"Ruv8004NoFile",
             15,
             -1,
             0x20061114,
             "",
             0x55,
             {"Master module : No", "IP Address 0:0:0:0", "BaudRate 14400 bps",
              "GPI Clock \tx \t\tx \t\t\tx \t\tx", "Keypad Preset Time1 00:00:00 ",
              "GPI2 Tally \tx \t\tx \t\tx", "Serial Tally1  \tx \t\tx \t\tx"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Type 18 has no layout here, so the writer has to refuse it and leave the report empty.
TEST(ModuleSysReportOtherTypes, WriteNothing) {
    TempDir dir;
    const std::string got = dir.file("got.txt");
    std::FILE* report = std::fopen(got.c_str(), "wb");
    ASSERT_TRUE(report);
    D_ModuleInfoList list;
    // The fixture file is absent as well, but that alone does not give FALSE, since a known type
    // without a file is still reported with TRUE; the refusal comes from the type.
    EXPECT_EQ(list.WriteModuleSysReport(0, dir.file("Module.sys"), 18, report), FALSE);
    std::fclose(report);
    // The file is known to exist from the successful open above, so an empty string here means
    // that nothing was written, not that the file could not be read.
    EXPECT_EQ(ReadAll(got), "");
}

} // namespace
} // namespace engineering_test::module_sys_report_tests
