// "Latest" into report lines: the module block and the process blocks copied into the preset work
// areas of the ZOL-8000 (type 17) or the RUV-8004 (family 15), then printed from there.
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "ctrl_zol/crc16.h"
#include "engineering/module_info_list.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "platform/user_dialogs.h"
#include "report_lines.h"

namespace {

// The most that is read from one file, its four leading bytes included.
constexpr size_t kLatestMax = 10240;
constexpr int kRUV8004Processes = 4;

// The list is read from the Qt resource once, on the first call. If the resource cannot be opened
// the empty list is kept, and each zone is then reported as unknown.
const std::vector<std::string>& TimeZoneNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        QFile file(":/resources/strings/latest_time_zones.txt");
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return list;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.isEmpty() || line.startsWith('#')) continue;
            // The first name is stored bare and the later ones with a leading tab, so lines A and
            // B become "A" and "\tB". The tab is part of the name that the report prints.
            list.push_back((list.empty() ? "" : "\t") + line.toStdString());
        }
        return list;
    }();
    return names;
}

// Only the upper end is tested, so the index must not be negative; the caller passes an unsigned
// byte.
std::string TimeZoneName(int index) {
    const auto& names = TimeZoneNames();
    return index < int(names.size()) ? names[size_t(index)] : kReportUnknown;
}

const char* OverlayName(int overlay) {
    static const char* const names[] = {"Video Only", "Video Front, VGA Background",
                                        "VGA Front, Video Background", "VGA Only"};
    // Only the low four bits choose the name, so 0x81 reads as entry 1. On the RUV-8004 the top
    // bit of the same byte is reported on a line of its own.
    return (overlay & 15) < 4 ? names[overlay & 15] : kReportUnknown;
}

const char* TimeSourceName(int source) {
    static const char* const names[] = {"Freerun", "Slave", "VITC (NTSC)", "LTC", "VITC (PAL)"};
    // The caller passes three bits, 0 to 7, so 5, 6 and 7 can occur and are reported as unknown.
    return source < 5 ? names[source] : kReportUnknown;
}

const char* ClockSizeName(int size) {
    static const char* const names[] = {"192x192", "224x224", "256x256", "320x320", "384x384"};
    return size < 5 ? names[size] : kReportUnknown;
}

// The display name of an output-mode code; an absent code names list entry 0.
std::string ModeName(int code) {
    // A negative index from the lookup is raised to 0 before it is used. The name then takes two
    // steps: the list index gives a name index, and that gives the resolution name.
    const int index = std::max(0, OutputModeIndexOfCode(code));
    return index < int(std::size(G_ModeNameIndex)) ? G_ResolutionName[G_ModeNameIndex[index]]
                                                   : kReportUnknown;
}

// The NUL-ended text at `at` of a record of `size` bytes, never past the record.
std::string TextIn(const BYTE* record, size_t size, size_t at) {
    const char* text = reinterpret_cast<const char*>(record + at);
    // The length is limited to what is left of the record, so text without a closing NUL stops at
    // the record's end. `at` must not lie beyond `size`, or the unsigned subtraction would wrap.
    return std::string(text, strnlen(text, size - at));
}

// Appends one code point as one to four bytes. U+20AC takes the three-byte branch and becomes E2
// 82 AC. Surrogate halves are not tested here; LabelNameIn replaces them before it calls.
void PutUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A label name of `bytes` bytes at `at`: a bitmap label's 16-bit text (little-endian, up to its 16-bit
// zero) written in UTF-8, an 8-bit one as it is.
std::string LabelNameIn(const BYTE* record, size_t size, size_t at, size_t bytes, bool wide) {
    if (!wide) return TextIn(record, size, at);
    std::string out;
    // The text ends at the field's end or the record's end, whichever comes first, and the loop
    // below leaves out an odd last byte.
    const size_t end = std::min(size, at + bytes);
    for (size_t i = at; i + 1 < end; i += 2) {
        char32_t c = char32_t(record[i] | record[i + 1] << 8);
        if (c == 0) break;
        // A high half joins the low half behind it when both lie within the field: D83D and DE00
        // give 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of `i` skips the half already
        // used.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < end) {
            const char32_t low = char32_t(record[i + 2] | record[i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // A half left without its partner has no valid UTF-8 form, so the replacement character
        // takes its place. A joined pair is above this range and passes unchanged.
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
        PutUtf8(out, c);
    }
    return out;
}

// Copies block after block of `data` into the areas: the module block, then up to `processes` process
// blocks; a block past the bytes read has length 0.
void Split(const std::vector<uint8_t>& data, BYTE* header, size_t headerSize, BYTE* records,
           size_t recordSize, int processes) {
    size_t at = 0;
    auto next = [&](BYTE* into, size_t size) {
        // With fewer than two bytes left there is no length to read. The target stays as the
        // caller prepared it, which is why the caller clears the areas first.
        if (at + 2 > data.size()) return;
        // The length is big-endian and counts its own two bytes, which are copied as well. Offsets
        // in the records therefore start at the length, and the first byte after it is byte 2.
        const size_t length = (size_t(data[at]) << 8) | data[at + 1];
        const size_t present = std::min(length, data.size() - at);
        // Two limits apply: the bytes really read and the room in the target. A shorter block
        // leaves the rest of its record untouched, and the surplus of a longer one is dropped.
        std::memcpy(into, &data[at], std::min(present, size));
        // Moves on by the stated length even if less was copied, so the next block is found at its
        // own start. A length of 0 or 1 still moves past the two length bytes.
        at += std::max<size_t>(length, 2);
    };
    next(header, headerSize);
    for (int p = 0; p < processes; ++p)
        next(records + size_t(p) * recordSize, recordSize);
}

void Head(ReportLines& line) {
    const std::string stars(112, '*');
    line("\r\n");
    line("\r\n");
    line("\r\n%s", stars.c_str());
    // 48 stars, the six letters and 58 stars make 112, the width of the full lines above and
    // below.
    line("\r\n%sLatest%s", std::string(48, '*').c_str(), std::string(58, '*').c_str());
    line("\r\n%s", stars.c_str());
    line("\r\n**********************");
    line("\r\n**Module Ctrl Status**");
    line("\r\n**********************");
}

void ProcessHead(ReportLines& line, int p) {
    line("%s", kReportSep);
    line("\r\n***Process %d***", p);
    line("%s", kReportSep);
    line("\r\n");
}

void Rgb(ReportLines& line, const char* label, const BYTE* r, size_t at) {
    line("\r\n%s\tR=%d \tG=%d \tB=%d", label, r[at], r[at + 1], r[at + 2]);
}

// Prints from the work area, not from the file data, so Split must have filled it first. Only the
// processes asked for are printed.
void Zol8000(ReportLines& line, int processes) {
    const PresetFields h(G_PresetZOL8000.header, false);
    // The ZOL-8000 header keeps its output mode at byte 3 and its overlay at byte 10.
    line("\r\nOutput Resolution = %s", ModeName(h.S8(3)).c_str());
    line("\r\nTop Process = %d", h.S8(8));
    line("\r\nGroup Fullscreen  = %s", ReportYesNo(h.U8(9) == 1));
    line("\r\nModule Fullscreen  = %s", ReportYesNo(h.U8(4) == 1));
    line("\r\nFullscreen Process = %d", h.S8(5));
    line("\r\nOverlay = %x %s", unsigned(h.U8(10)), OverlayName(h.U8(10)));
    line("\r\nWindow Series = %d %d %d %d %d %d %d %d", h.S8(11), h.S8(12), h.S8(13), h.S8(14), h.S8(15),
         h.S8(16), h.S8(17), h.S8(18));
    for (int p = 0; p < processes; ++p) {
        const BYTE* rec = G_PresetZOL8000.window[p];
        const PresetFields w(rec, false);
        ProcessHead(line, p + 1);
        line("\r\nImage Size Left = %d, Top = %d, Width = %d, Height = %d", w.U16(2), w.U16(4), w.U16(6),
             w.U16(8));
        line("\r\nBrightness = %d, Contrast = %d, Saturation = %d, Hue = %d", w.U8(18), w.U8(19), w.U8(20),
             w.S8(21));
        line("\r\n");
        // Sources are stored from 0 and printed from 1: a stored 2 appears as 3.
        line("\r\nInput Source = %d", w.S8(23) + 1);
        line("\r\n");
        line("\r\n********");
        line("\r\nBorder Switch = %s, Size = %d", ReportOnOff(w.U8(24) == 1), w.U8(25) & 15);
        // Six colours of three bytes fill bytes 26 to 43, right up to the label switch at 44.
        for (size_t k = 0; k < 6; ++k)
            line("\r\nBorder Color \tLine%zu R=%d \tLine%zu G=%d \tLine%zu B=%d", k + 1, rec[26 + 3 * k],
                 k + 1, rec[27 + 3 * k], k + 1, rec[28 + 3 * k]);
        line("\r\n");
        line("\r\n********");
        line("\r\nLabel Switch = %s, Switch_Parameter = %x", ReportYesNo(w.U8(44) & 1), unsigned(w.S8(44)));
        line("\r\nLabel Size = %d ", w.U8(45) & 127);
        // Bit 1 of the switch byte marks 16-bit text. The field is bytes 46 to 77, with the font
        // colour directly behind it.
        line("\r\nLabel Name = %s ", LabelNameIn(rec, kWindowRecordSize, 46, 32, w.U8(44) & 0x02).c_str());
        Rgb(line, "Label Font Color ", rec, 78);
        Rgb(line, "Label Background Color ", rec, 81);
        line("\r\n");
        line("\r\n");
    }
}

void OnPerProcess(ReportLines& line, const char* label, int byte) {
    // Bit 0 is process 1 and bit 3 is process 4, so the value 5 prints On for processes 1 and 3.
    line("\r\n%sProcess1 = %s,  Process2 = %s,  Process3 = %s,  Process4 = %s", label, ReportOnOff(byte & 1),
         ReportOnOff(byte & 2), ReportOnOff(byte & 4), ReportOnOff(byte & 8));
}

// The fields have other positions than in the ZOL-8000 header, the output mode for one being at
// byte 4 here, so offsets cannot be carried over from Zol8000.
void Ruv8004Header(ReportLines& line) {
    const BYTE* head = G_PresetRUV8004.header;
    const PresetFields h(head, false);
    line("\r\nOutput Resolution = %s", ModeName(h.S8(4)).c_str());
    line("\r\nTop Process = %d", h.S8(10));
    line("\r\nGroup Fullscreen  = %s", ReportYesNo(h.U8(21) == 1));
    line("\r\nModule Fullscreen  = %s", ReportYesNo(h.U8(6) == 1));
    line("\r\nFullscreen Process = %d", h.S8(7));
    line("\r\nOverlay = %x %s", unsigned(h.S8(22)), OverlayName(h.U8(22)));
    line("\r\nCascade In Image = %s", h.U8(22) & 0x80 ? "Background" : "Front");
    line("\r\nBorder Transparency = %d", h.U8(23));
    line("\r\nLabel Transparency = %d", h.U8(24));
    line("\r\nMeter Transparency = %d", h.U8(25));
    line("\r\nHD Meter Use Test mode = %s", ReportYesNo(h.U8(26) & 1));
    line("%s", kReportSep);
    line("\r\n***Clock***");
    line("%s", kReportSep);
    line("\r\nClock Window Size Left = %d, Top = %d, Right = %d, Bottom = %d", h.U16(30), h.U16(32),
         h.U16(34), h.U16(36));
    // One byte holds several settings: bit 0 the switch, bit 1 the fullscreen switch, bits 2 to 4
    // the time source and bit 6 the logo. 0x0D means switched on, off in fullscreen, source 3,
    // "LTC".
    const int flags = h.U8(38);
    line("\r\nClock Window  = %s", flags & 0x40 ? "On Screen Logo" : "Clock");
    line("\r\nClock Window Switch = %s", ReportYesNo(flags & 1));
    line("\r\nClock Window Switch in fullscreen = %s", ReportYesNo(flags & 2));
    line("\r\nClock Time refer to = %s", TimeSourceName((flags >> 2) & 7));
    line("\r\nClock Count  = %s", h.U8(39) & 1 ? "Up" : "Down");
    // The seven upper bits count quarter hours, and bit 0 is the counting direction above. A byte
    // of 9 gives "Up" and 4 * 15 = 60 minutes.
    line("\r\nClock Time Offset = %d Minute", (h.U8(39) >> 1) * 15);
    Rgb(line, "Clock Font Color ", head, 40);
    line("\r\nClock Window Label Switch = %s, Switch_Parameter = %x", ReportYesNo(h.U8(46) & 1),
         unsigned(h.U8(46)));
    // Any bit above bit 0 means a bitmap label. The same test makes LabelNameIn read the name
    // below as 16-bit text, so the two must stay alike.
    line("\r\nClock Window Label Use = %s", h.U8(46) & 0xFE ? "BMP Label" : "Default English Text");
    line("\r\nClock Label Size = %d ", h.U8(47));
    line("\r\nClock Label Name = %s ",
         LabelNameIn(head, kRUV8004HeaderSize, 49, 40, h.U8(46) & 0xFE).c_str());
    Rgb(line, "Clock Label Font Color ", head, 99);
    Rgb(line, "Clock Label Background Color ", head, 102);
    // Bit 0 is the border and the rest the size index: 5 gives Yes and index 2, "256x256".
    line("\r\nClock Window Border Switch = %s, Analog Clock Size = %s", ReportYesNo(h.U8(105) & 1),
         ClockSizeName(h.U8(105) >> 1));
    line("\r\nClock Time Zone = %s", TimeZoneName(h.U8(110)).c_str());
    line("%s", kReportSep);
    line("\r\n***Monitor Audio***");
    line("%s", kReportSep);
    line("\r\nMonitor Audio Source  = %s", h.U8(107) & 1 ? "Slave" : "Local");
    line("\r\nMonitor Process  = %d", h.U8(108) + 1);
    // Each half of the byte is tested by itself: 0x01 prints "Meter R / Master".
    line("\r\nMonitor Audio = %s / %s", h.U8(109) & 0x0F ? "Meter R" : "Meter L",
         h.U8(109) & 0xF0 ? "Sencondary" : "Master");
    line("\r\nMonitor HD Audio  = %s", h.U8(107) & 6 ? "59.94Hz/23.97Hz/23.97sF" : "60Hz/30Hz/24sF");
    line("\r\n");
    OnPerProcess(line, "Auto Aspect Ratio \t", h.U8(111));
    OnPerProcess(line, "CC Switch \t\t", h.U8(112));
    OnPerProcess(line, "Signal Format Switch \t", h.U8(113));
    line("\r\n");
    line("\r\nSignal Format Font Color Index = %d", h.U8(114));
    line("\r\nSignal Format Background Color Index = %d", h.U8(115));
    line("\r\n");
    line("\r\nDVI Switch Cascade In = %s,  DVI-I Out = %s (Support BIOS Date >= 20061114)",
         ReportOnOff(h.U8(117) & 1), ReportOnOff(h.U8(117) & 2));
    line("\r\nHD FEP YCLAMP = %x", unsigned(h.U8(116)));
}

void Ruv8004Process(ReportLines& line, int p) {
    const BYTE* rec = G_PresetRUV8004.window[p];
    const PresetFields w(rec, false);
    ProcessHead(line, p + 1);
    line("\r\nImage Size Left = %d, Top = %d, Right = %d, Bottom = %d", w.U16(2), w.U16(4), w.U16(6),
         w.U16(8));
    const int form = G_PresetRUV8004.header[2];
    // Byte 2 of the header, the first behind its length, decides where contrast and saturation are
    // read: 1 to 127 selects bytes 124 and 125, while 0 and 128 upwards select 19 and 20.
    const bool late = form >= 1 && form <= 127;
    line("\r\nBrightness = %d, Contrast = %d, Saturation = %d, Hue = %d", w.U8(18), w.U8(late ? 124 : 19),
         w.U8(late ? 125 : 20), w.S8(21));
    line("\r\n");
    line("\r\n Check FW Version, if Support 2310");
    line("\r\nHD_HEnhGain = %d, HD_HEnhThresh = %d, HD_HLEGain = %d, HD_HLEThresh = %d \r\nHD_HDEGain = %d, "
         "HD_HDEThresh = %d, HD_VEnhThresh = %d, HD_VEnhLVL1 = %d, HD_VEnhLVL2 = %d ",
         w.U8(114), w.U8(115), w.U8(116), w.U8(117), w.U8(118), w.U8(119), w.U8(120), w.U8(121), w.U8(122));
    line("\r\n");
    line("\r\nInput Source = %d", w.S8(23) + 1);
    line("\r\n");
    line("\r\n********");
    // Switch and size share byte 24 here, unlike on the ZOL-8000: 0x83 is On with size 3.
    line("\r\nBorder Switch = %s, Size = %d", ReportOnOff(w.U8(24) & 0x80), w.U8(24) & 15);
    for (size_t k = 0; k < 6; ++k) {
        const size_t at = k < 3 ? 25 + 3 * k : 137 + 3 * (k - 3);
        line("\r\nBorder Color \tLine%zu R=%d \tLine%zu G=%d \tLine%zu B=%d", k + 1, rec[at], k + 1,
             rec[at + 1], k + 1, rec[at + 2]);
    }
    line("\r\n");
    line("\r\n********");
    line("\r\nLabel Switch = %s, Switch_Parameter = %x", ReportYesNo(w.U8(34) & 1), unsigned(w.S8(34)));
    line("\r\nLabel Use = %s", w.U8(34) & 0xFE ? "BMP Label" : "Default English Text");
    line("\r\nLabel Offset = %d ", w.U8(146));
    line("\r\nLabel Size = %d ", w.U8(35) & 127);
    // The top bit of the size byte is the outside switch, which the line above masks off: 0x94 is
    // size 20 with Yes.
    line("\r\nLabel Outside Switch = %s ", ReportYesNo(w.U8(35) & 0x80));
    line("\r\nLabel Name = %s ", LabelNameIn(rec, kRUV8004RecordSize, 37, 32, w.U8(34) & 0xFE).c_str());
    Rgb(line, "Label Font Color ", rec, 87);
    Rgb(line, "Label Background Color ", rec, 90);
    line("\r\n");
    line("\r\n********");
    line("\r\nnMeter/nPhase Switch");
    // Twelve marks come from two bytes: 1 to 8 from byte 93, and 9 to 12 from byte 147, counted
    // from 0 again.
    for (int n = 0; n < 12; ++n)
        line(" %d=%s", n + 1, n < 8 ? ReportMark(w.U8(93), n) : ReportMark(w.U8(147), n - 8));
    line("\r\nMeter12 Group = %d Meter34 Group = %d ", w.U8(150), w.U8(151));
    line("\r\n0VU = %d ", w.U8(97));
    line("\r\nAudio High = %d Audio Low = %d ", w.U8(148), w.U8(149));
    line("\r\nPhase High = %d Phase Low = %d ", w.U8(153), w.U8(154));
    line("\r\nA.A Gain = %d ", w.U8(156));
    line("\r\nSD-SDI Rate = %d : %d ", w.U8(157), w.U8(158));
    line("\r\nHD-SDI Rate = %d : %d ", w.U8(159), w.U8(160));
    line("\r\n");
    line("\r\nSafeArea 4:3 = %s ", ReportOnOff(w.U8(130) != 0));
    line("\r\nUnderscan Switch = %s ", ReportOnOff(w.U8(136) == 1));
    line("\r\nUnderscan Left = %d, Top = %d, Right = %d, Bottom = %d ", w.S8(132), w.S8(133), w.S8(134),
         w.S8(135));
    line("\r\n");
    line("\r\n");
}

} // namespace

BOOL D_ModuleInfoList::WriteLatestReport(int, const std::string& path, int type, std::FILE* report,
                                         const BYTE* processCount) {
    // The ZOL-8000 must match exactly, while the RUV-8004 test ignores the top bit, so both 15 and
    // 143 count as that family.
    const bool zol8000 = type == 17, ruv8004 = (type & 0x7F) == 15;
    if (!zol8000 && !ruv8004) return FALSE;
    std::ifstream in(path, std::ios::binary);
    if (!in) return FALSE;
    std::vector<uint8_t> file(kLatestMax);
    in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(kLatestMax));
    // A file shorter than the buffer is the normal case: the read then stops early, and gcount
    // gives the true length to keep.
    file.resize(static_cast<size_t>(in.gcount()));
    // The checksum is stored big-endian in bytes 2 and 3 and covers everything read from byte 4
    // on. A file too short to hold it gets -1, which cannot equal the 0 computed for it, so past
    // this check at least four bytes are present.
    const int stored = file.size() >= 4 ? (file[2] << 8) | file[3] : -1;
    const int crc = file.size() > 4 ? ctrl_zol::CRC16(&file[4], static_cast<int>(file.size() - 4)) : 0;
    if (stored != crc) {
        MessageBox(nullptr, path + " preset file data -- CRC 16 failure\n", "Error", MB_ICONHAND);
        return FALSE;
    }
    const std::vector<uint8_t> data(file.begin() + 4, file.end());
    // Without a process count only the module block is copied from the file.
    const int count = processCount ? *processCount : 0;
    ReportLines line(report);
    if (zol8000) {
        const int processes = std::min(count, kImagesPerOutput);
        // Split writes no more than the file holds, so data of an earlier report would show
        // through without this.
        std::memset(&G_PresetZOL8000, 0, sizeof G_PresetZOL8000);
        Split(data, G_PresetZOL8000.header, kZOL8000HeaderSize, &G_PresetZOL8000.window[0][0],
              kWindowRecordSize, processes);
        Head(line);
        Zol8000(line, processes);
    } else {
        std::memset(G_PresetRUV8004.header, 0, sizeof G_PresetRUV8004.header);
        std::memset(G_PresetRUV8004.window, 0, 6 * sizeof G_PresetRUV8004.window[0]);
        BYTE* head = G_PresetRUV8004.header;
        // Defaults for a header block that ends before these bytes. They must be set after the
        // clearing and before Split, which overwrites them when the block is long enough.
        head[114] = 15, head[115] = 2, head[116] = 0x40, head[117] = 3;
        Split(data, head, kRUV8004HeaderSize, &G_PresetRUV8004.window[0][0], kRUV8004RecordSize,
              std::min(count, kRUV8004Processes));
        Head(line);
        Ruv8004Header(line);
        // Prints four processes whatever the count; those not copied appear with zero fields.
        for (int p = 0; p < kRUV8004Processes; ++p)
            Ruv8004Process(line, p);
    }
    line("\r\n\r\n\r\n");
    return TRUE;
}
