// "Module.sys" into report lines: the ZOL-8000 layout (type 17, 164 bytes) and the RUV-8004 layout
// (family 15, 263 bytes), each copied into a zero-filled record first.
#include <array>
#include <fstream>
#include <vector>

#include "engineering/module_info_list.h"
#include "moduledb/tables/baud_rates.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "report_lines.h"

namespace {

// Decodes a downloaded Module.sys into readable report lines. WriteModuleSysReport picks the
// layout by type, Record loads the file into a buffer of that layout's size, and Zol8000 or
// Ruv8004 walks it at fixed offsets through shared helpers for sections, colours and bit marks.
// The two layouts hold much the same settings at different offsets, so the helpers take offsets or
// bytes as arguments. The family 15 path also asks a module for its BIOS date and may update the
// module table.
constexpr const char* kUnknown = kReportUnknown;
constexpr const char* kSep = kReportSep;
constexpr DWORD kDVIInPreset = 0x20061114;

const char* RS232ModeName(int mode) {
    static const char* const names[] = {"Normal", "AVR", "Load File", "Display", "TSL"};
    // Callers pass three masked bits, so 5 to 7 can occur and must not index the table.
    return mode < 5 ? names[mode] : kUnknown;
}

const char* OutputTimingName(int timing) {
    static const char* const names[] = {"Color Graphic Card", "Frame lock_HD@60Hz", "Normal", "VESA",
                                        "Frame lock_HD@59.94Hz"};
    // As with the modes, the three-bit value can exceed the table. A Module.sys byte of 0x0D gives
    // (13 >> 2) & 7 = 3, "VESA".
    return timing < 5 ? names[timing] : kUnknown;
}

std::string BaudName(int code) {
    const std::string& name = BaudRateNameOfSettingCode(code);
    // A code without a name yields an empty string, which would leave a blank in the report.
    return name.empty() ? kUnknown : name;
}

using Lines = ReportLines;

const char* Mark(int byte, int bit) {
    return ReportMark(byte, bit);
}

const char* OnOff(bool on) {
    return ReportOnOff(on);
}

std::vector<uint8_t> Record(const std::string& path, size_t size) {
    // The zero fill makes each fixed offset below readable: a missing file reads as all zeros, and
    // a short one keeps zeros after its end. The report is therefore written in full either way.
    std::vector<uint8_t> r(size, 0);
    std::ifstream in(path, std::ios::binary);
    if (in) in.read(reinterpret_cast<char*>(r.data()), static_cast<std::streamsize>(size));
    return r;
}

void Header(Lines& line) {
    const std::string stars(112, '*');
    line("\r\n%s", stars.c_str());
    // 46 stars, the ten letters of the name and 56 stars make 112, the width of the lines above
    // and below.
    line("\r\n%sModule.sys%s", std::string(46, '*').c_str(), std::string(56, '*').c_str());
    line("\r\n%s", stars.c_str());
}

void Section(Lines& line, const char* name) {
    line("%s", kSep);
    line("\r\n***%s***", name);
    line("%s", kSep);
}

// The four numbers are offsets into the record, not values. The subnet mask follows the address
// directly: with ip 49, the address is bytes 49 to 52 and the mask 53 to 56.
void Identity(Lines& line, const std::vector<uint8_t>& r, int master, int group, int processes, int ip) {
    line(r[size_t(master)] ? "\r\nMaster module : Yes" : "\r\nMaster module : No");
    line("\r\nGroup %d", r[size_t(group)]);
    line("\r\nTotal Process %d", r[size_t(processes)]);
    line("\r\nIP Address %d:%d:%d:%d", r[size_t(ip)], r[size_t(ip) + 1], r[size_t(ip) + 2],
         r[size_t(ip) + 3]);
    line("\r\nSubnet Mask %d:%d:%d:%d", r[size_t(ip) + 4], r[size_t(ip) + 5], r[size_t(ip) + 6],
         r[size_t(ip) + 7]);
}

void Rgb(Lines& line, const char* label, const std::vector<uint8_t>& r, size_t at) {
    line("\r\n%s\tR=%d \tG=%d \tB=%d", label, r[at], r[at + 1], r[at + 2]);
}

void GpiMarks(Lines& line, const char* label, int byte) {
    // Bit 0 belongs to GPI1 and bit 7 to GPI8, in the order of the column heading the callers
    // print first.
    line("\r\n%s \t%s \t%s \t%s \t%s \t%s \t%s \t%s \t%s", label, Mark(byte, 0), Mark(byte, 1), Mark(byte, 2),
         Mark(byte, 3), Mark(byte, 4), Mark(byte, 5), Mark(byte, 6), Mark(byte, 7));
}

void Zol8000(Lines& line, const std::vector<uint8_t>& r) {
    Identity(line, r, 17, 18, 8, 9);
    Section(line, "RS232");
    line("\r\nBaudRate %s", BaudName(static_cast<signed char>(r[19])).c_str());
    // One byte holds both settings: the mode in the low three bits and the keypad time switch in
    // the top bit.
    line("\r\nRS232 mode=%s Keypad Time=%s", RS232ModeName(r[20] & 7), OnOff(r[20] & 0x80));
    line("\r\n");
    Rgb(line, "Higher Color Key ", r, 5);
    line("\r\n");
    line("\r\nOutput Timing = %s", OutputTimingName((r[23] >> 2) & 7));
    Section(line, "GPIO");
    line("\r\n\t \tGPI1 \tGPI2 \tGPI3 \tGPI4 \tGPI5 \tGPI6 \tGPI7 \tGPI8");
    GpiMarks(line, "GPI LoadPreset", r[21]);
    line("\r\n");
    line("\r\nGPI Mode=%x (bit5=GPO Enable)", r[22]);
    line("\r\n\r\n\r\n");
}

std::string LedColour(int code) {
    // The index is a bit set: 1 adds red, 2 green and 4 blue. Code 5 gives R255:G0:B255.
    static constexpr std::array<std::array<int, 3>, 8> rgb{{{0, 0, 0},
                                                            {255, 0, 0},
                                                            {0, 255, 0},
                                                            {255, 255, 0},
                                                            {0, 0, 255},
                                                            {255, 0, 255},
                                                            {0, 255, 255},
                                                            {255, 255, 255}}};
    if (code > 7) return kUnknown;
    char text[32];
    std::snprintf(text, sizeof text, "R%d:G%d:B%d", rgb[size_t(code)][0], rgb[size_t(code)][1],
                  rgb[size_t(code)][2]);
    return text;
}

void TallyMarks(Lines& line, const char* label, int byte) {
    // Bits 0, 1 and 2 are the LED, label and border switches, matching the heading printed in
    // Ruv8004.
    line("\r\n%s\t%s \t\t%s \t\t%s", label, Mark(byte, 0), Mark(byte, 1), Mark(byte, 2));
}

void Ruv8004Alarms(Lines& line, const std::vector<uint8_t>& r) {
    Section(line, "Alarm");
    line("\r\nAlarm Switch Wnd1 \t\tSW, \tNo Video, \tNo Audio, \tV-Chip, \tCC");
    // Each byte covers one alarm kind, with bit w for window w + 1. V-Chip has a column but prints
    // NA.
    for (int w = 0; w < 4; ++w)
        line("\r\nAlarm Switch Wnd%d \t\t%s, \t%s, \t\t%s, \t\tNA, \t\t%s", w + 1, Mark(r[106], w),
             Mark(r[107], w), Mark(r[108], w), Mark(r[110], w));
    // Rows are windows; columns are no video, no audio and CC. The offsets follow no even step,
    // hence the table.
    static constexpr size_t reaction[4][3] = {
        {116, 136, 138}, {140, 141, 143}, {144, 145, 147}, {148, 149, 151}};
    for (int w = 0; w < 4; ++w)
        line("\r\nAlarm ReactionTime Wnd%d \t\t%d, \t\t%d, \t\tNA, \t\t%d", w + 1, r[reaction[w][0]],
             r[reaction[w][1]], r[reaction[w][2]]);
    line("\r\n");
    line("\r\nAlarm Wnd   \t\tBorder Red, \tFlash, \t\tGPO");
    static const char* const kinds[] = {"NV", "NA", "VC", "CC"};
    // Each kind has its own byte in three groups of four, and each window its own bit. No audio
    // for window 3 is bit 2 of bytes 153, 157 and 161.
    for (int w = 0; w < 4; ++w)
        for (size_t k = 0; k < 4; ++k)
            line("\r\nAlarm Wnd%d \t%s, \t%s, \t\t%s, \t\t%s", w + 1, kinds[k], Mark(r[152 + k], w),
                 Mark(r[156 + k], w), Mark(r[160 + k], w));
}

void Ruv8004(Lines& line, const std::vector<uint8_t>& r, int id) {
    Identity(line, r, 59, 60, 48, 49);
    Section(line, "RS232");
    line("\r\nBaudRate %s", BaudName(static_cast<signed char>(r[78])).c_str());
    line("\r\nRS232 mode=%s Keypad Time=%s", RS232ModeName(r[117] & 7), OnOff(r[117] & 0x80));
    // Eight times of three bytes each, filling bytes 168 to 191.
    for (size_t k = 0; k < 8; ++k)
        line("\r\nKeypad Preset Time1 %.2d:%.2d:%.2d ", r[168 + 3 * k], r[169 + 3 * k], r[170 + 3 * k]);
    line("\r\nMB_FW=%s", r[117] & 0x40 ? "MB_Analog" : "MB_Digital");
    line("\r\n");
    Rgb(line, "Higher Color Key ", r, 45);
    Rgb(line, "Lower Color Key ", r, 196);
    Rgb(line, "VGA Gain \t", r, 164);
    Rgb(line, "Alarm Font Color ", r, 67);
    Rgb(line, "Alarm BackGround Color ", r, 70);
    Rgb(line, "Gamma \t\t", r, 75);
    line("\r\n");
    // Byte 139 is shared: the low two bits are the sync window and the next three the output
    // timing. 0x0E gives window 2 and timing 3.
    line("\r\nFrame Lock Sync Window = %d", r[139] & 3);
    line("\r\nOutput Timing = %s", OutputTimingName((r[139] >> 2) & 7));
    Section(line, "Tally");
    // Only the exact value 1 counts as on; any other nonzero byte prints as off.
    line("\r\nTally Switch %s", OnOff(r[61] == 1));
    line("\r\nTally Border Switch %s", OnOff(r[65] == 1));
    line("\r\nTally Flash Switch %s", OnOff(r[79] == 1));
    line("\r\nTally Color LED1 %s LED2 %s LED3 %s", LedColour(r[62]).c_str(), LedColour(r[63]).c_str(),
         LedColour(r[64]).c_str());
    line("\r\n");
    line("\r\n \t\tLED Switch  \tLabel Switch  \tBorder Switch ");
    TallyMarks(line, "GPI1 Tally ", r[80]);
    TallyMarks(line, "GPI2 Tally ", r[81]);
    TallyMarks(line, "Serial Tally1  ", r[88]);
    TallyMarks(line, "Serial Tally2  ", r[89]);
    TallyMarks(line, "Serial Tally3  ", r[90]);
    line("\r\n");
    Rgb(line, "GPI Tally Label Color \t", r, 103);
    Rgb(line, "GPI Tally Border Color \t", r, 100);
    Rgb(line, "Serial Tally Label Color ", r, 121);
    Rgb(line, "Serial Tally Border Color ", r, 118);
    line("\r\nTally to Address");
    for (size_t i = 0; i < 12; ++i)
        line(" [%zu]=%x", i, r[124 + i]);
    Ruv8004Alarms(line, r);
    Section(line, "GPIO");
    line("\r\n\t \tGPI1 \tGPI2 \tGPI3 \tGPI4 \tGPI5 \tGPI6 \tGPI7 \tGPI8");
    GpiMarks(line, "GPI Tally", r[192]);
    GpiMarks(line, "GPI LoadPreset", r[193]);
    line("\r\n");
    line("\r\n\t \tGPI2 Count Up \tGPI4 Count Dowm \tGPI6 Pause \tGPI8 Load Next Preset time");
    // Reads the same byte as the GPI LoadPreset line, but only its odd bits, which belong to GPI2,
    // 4, 6 and 8.
    line("\r\nGPI Clock \t%s \t\t%s \t\t\t%s \t\t%s", Mark(r[193], 1), Mark(r[193], 3), Mark(r[193], 5),
         Mark(r[193], 7));
    line("\r\nGPI Mode=%x (bit5=GPO Enable)", r[195]);
    // Stays 0 when the id is out of range, which leads to the older-firmware branch. That branch
    // takes the DVI switches from byte 199, bit 0 for in and bit 1 for out.
    unsigned long date = 0;
    if (id >= 0 && id < kModuleIDs) G_ZOLNet[1].GetBIOSver(id, &date);
    if (date >= kDVIInPreset) {
        line("\r\nDVI In/Out Switch parameter save to preset file (Support BIOS Date >= 20061114)");
    } else {
        line("\r\nDVI In Switch = %s  DVI Out Switch = %s (Support BIOS Date >20061005 < 20061114)",
             OnOff(r[199] & 1), OnOff(r[199] & 2));
        // A lasting effect beyond the report: the byte is also stored in the module table, so the
        // id is checked again before it is used as an index.
        if (id >= 0 && id < kModuleIDs) G_Module[1][id].B_DVISwitch = r[199];
    }
    line("\r\n*****************************************");
    line("\r\n***TSL (Support BIOS Date >= 20061124)***");
    line("\r\n*****************************************");
    line("\r\nTSL Address Index");
    for (size_t i = 0; i < 16; ++i)
        line(" [%zu]=%x", i, r[208 + i]);
    // Address and mode alternate byte by byte from 200 on, one pair per window: window 2 has its
    // address at 202 and its mode at 203.
    line("\r\nTSL Address Window 1=%x Window 2=%x Window 3=%x Window 4=%x (Support BIOS Date >= 20061124)",
         r[200], r[202], r[204], r[206]);
    line("\r\nTSL Mode Window 1=%x Window 2=%x Window 3=%x Window 4=%x (Support BIOS Date >= 20061124)",
         r[201], r[203], r[205], r[207]);
    line("\r\n\r\n\r\n");
}

} // namespace

BOOL D_ModuleInfoList::WriteModuleSysReport(int id, const std::string& path, int type, std::FILE* report) {
    const bool zol8000 = type == 17, ruv8004 = (type & 0x7F) == 15;
    // Any other type is turned away before a single line is written.
    if (!zol8000 && !ruv8004) return FALSE;
    Lines line(report);
    Header(line);
    if (zol8000)
        Zol8000(line, Record(path, 164));
    else
        Ruv8004(line, Record(path, 263), id);
    return TRUE;
}
