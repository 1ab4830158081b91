// The "Latest" report: files laid out by Python's struct with crcmod's CRC, the lines the decoder
// prints from them, a wrong CRC, a missing file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "engineering/module_info_list.h"
#include "guikit/gui_kit.h"

namespace engineering_test::latest_report_tests {

namespace {

// argv: layout, output path. Blocks begin with their big-endian length; the CRC covers bytes 4 on.
constexpr const char* kFixture = R"PY(# -*- coding: utf-8 -*-
import sys, struct, crcmod.predefined
crc = crcmod.predefined.mkCrcFun('crc-16')
layout, out = sys.argv[1], sys.argv[2]
def block(n, fields):
    b = bytearray(n)
    struct.pack_into('>H', b, 0, n)
    for at, value in fields.items():
        if isinstance(value, bytes): b[at:at + len(value)] = value
        else: b[at] = value
    return bytes(b)
if layout == 'ruv8004':
    data = block(114, {22: 0x81, 39: 0x0B, 38: 0x0C, 110: 74, 49: b'CLOCK', 105: 0x07})
    # a bitmap label holds 16-bit text; cut to 184, the next after 200
    data += block(200, {23: 2, 34: 0x81, 37: 'Камера 1'.encode('utf-16-le'), 183: 9, 199: 7})
    data += block(184, {23: 4, 24: 0x85, 34: 0x01})
    data += block(184, {23: 6})  # beyond the count of 2
elif layout == 'zol8000bmp':
    data = block(100, {9: 2})
    data += block(112, {44: 0x03, 46: 'Window2'.encode('utf-16-le')})
    data += block(112, {44: 0x03, 46: '\u6444\u50cf 3'.encode('utf-16-le')})
else:
    data = block(100, {3: 0, 10: 0x02, 8: 0xFF, 9: 1})
    data += block(112, {23: 1, 44: 0x81, 45: 0x85, 46: b'CAM 1'})
    data += block(112, {23: 3})
f = bytearray(4) + data
struct.pack_into('>H', f, 2, crc(bytes(f[4:])))
open(out, 'wb').write(f)
)PY";

// Binary mode keeps the report's CR LF pairs as they are, and the checks below search for exactly
// those bytes. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A test lays out a file with Fixture, runs the decoder over it with Report, then looks for lines
// with Has, either in the whole text or in the part that Process cuts out.
class LatestReport : public ::testing::Test {
  protected:
    // The layout name picks the branch of the script; a name it does not know falls into its last
    // branch, which is how "zol8000" is built. The output path is the same for every layout, so a
    // second call in one test replaces the first file.
    std::string Fixture(const std::string& layout) {
        const std::string py = dir.file("fixture.py"), out = dir.file("Latest");
        std::ofstream(py) << kFixture;
        EXPECT_EQ(std::system(("/usr/bin/python3 '" + py + "' " + layout + " '" + out + "'").c_str()), 0);
        return out;
    }
    // The report of one file, and whether the decoder wrote it.
    std::string Report(const std::string& path, int type, BYTE processes, BOOL* written) {
        // The report has to be closed before it is read back, because stdio may still hold the
        // last lines in its buffer. Opening with "wb" empties the file, so a second call in one
        // test cannot see the text of the first.
        const std::string got = dir.file("got.txt");
        std::FILE* report = std::fopen(got.c_str(), "wb");
        EXPECT_TRUE(report);
        D_ModuleInfoList list;
        *written = list.WriteLatestReport(2, path, type, report, &processes);
        std::fclose(report);
        return ReadAll(got);
    }
    // The lines of one process section.
    static std::string Process(const std::string& text, int p) {
        // The closing asterisks belong to the search text, so "Process 1" cannot match a "Process
        // 10". The cut runs up to the next header; for the last section find gives npos, and
        // substr then stops at the end of the text. A process without a header gives an empty
        // string.
        const std::string head = "\r\n***Process " + std::to_string(p) + "***";
        const size_t from = text.find(head);
        if (from == std::string::npos) return {};
        return text.substr(from, text.find("\r\n***Process", from + head.size()) - from);
    }
    // The line must stand between two CR LF pairs, so a mere beginning of a longer line does not
    // count. Process cuts before the CR LF of the next header, so a line directly above that
    // header would not be found in a section.
    static bool Has(const std::string& text, const std::string& line) {
        return text.find("\r\n" + line + "\r\n") != std::string::npos;
    }
    TempDir dir;
};

// The byte 0x81 is expected as ffffff81 because the report shows it as a signed char widened to
// int. Input sources are expected one above the stored byte: 2 in the first block is "Input Source
// = 3", and 4 in the second is 5.
TEST_F(LatestReport, Ruv8004FourProcessesTheShortHeaderItsDefaults) {
    BOOL written = FALSE;
    const std::string text = Report(Fixture("ruv8004"), 0x8F, 2, &written);
    EXPECT_EQ(written, TRUE);
    // rfind with position 0 can match at the very start only, so this is a test that the text
    // begins with three line ends and a row of asterisks.
    EXPECT_EQ(text.rfind("\r\n\r\n\r\n" + std::string(112, '*'), 0), 0u);
    for (const char* line :
         {"Overlay = ffffff81 Video Front, VGA Background", "Cascade In Image = Background",
          "Clock Count  = Up", "Clock Time Offset = 75 Minute", "Clock Time refer to = LTC",
          "Clock Label Name = CLOCK ", "Clock Window Border Switch = Yes, Analog Clock Size = 320x320",
          "Clock Time Zone = \t(GMT+13:00) Nuku'alofa", "Signal Format Font Color Index = 15",
          "Signal Format Background Color Index = 2", "HD FEP YCLAMP = 40",
          "DVI Switch Cascade In = On,  DVI-I Out = On (Support BIOS Date >= 20061114)"})
        EXPECT_TRUE(Has(text, line)) << line;
    const std::string p1 = Process(text, 1), p2 = Process(text, 2);
    EXPECT_TRUE(Has(p1, "Input Source = 3"));
    EXPECT_TRUE(Has(p1, "Label Switch = Yes, Switch_Parameter = ffffff81"));
    EXPECT_TRUE(Has(p1, "Label Use = BMP Label"));
    EXPECT_TRUE(Has(p1, "Label Name = \u041A\u0430\u043C\u0435\u0440\u0430 1 "))
        << "the 16-bit text in UTF-8";
    // The long block is cut to its record; the next one starts after its full length.
    EXPECT_TRUE(Has(p2, "Input Source = 5")) << p2;
    // The stored byte is 0x85: its top bit is the switch, and the remaining bits are the size, 5.
    EXPECT_TRUE(Has(p2, "Border Switch = On, Size = 5"));
    EXPECT_TRUE(Has(p2, "Label Use = Default English Text"));
    // The count passed in is 2, yet four sections are expected. The file does hold a third process
    // block with source byte 6, which would read as 7; the expected 1 shows that this block is
    // left alone and the section has default values.
    for (int p : {3, 4}) {
        EXPECT_TRUE(Has(Process(text, p), "Input Source = 1")) << p;
        EXPECT_TRUE(Has(Process(text, p), "Label Switch = No, Switch_Parameter = 0")) << p;
    }
    EXPECT_TRUE(text.ends_with("\r\n\r\n\r\n"));
}

// The header holds 0xFF at byte 8, expected as the signed value -1. In the process block the byte
// 0x85 at 45 gives a label size of 5 without its top bit. The file has a second process block, but
// the count of 1 keeps its section out of the report.
TEST_F(LatestReport, Zol8000TakesItsOwnOutputOverlayAndLabelBytes) {
    BOOL written = FALSE;
    const std::string text = Report(Fixture("zol8000"), 17, 1, &written);
    EXPECT_EQ(written, TRUE);
    for (const char* line : {"Top Process = -1", "Group Fullscreen  = Yes", "Module Fullscreen  = No",
                             "Overlay = 2 VGA Front, Video Background", "Window Series = 0 0 0 0 0 0 0 0"})
        EXPECT_TRUE(Has(text, line)) << line;
    const std::string p1 = Process(text, 1);
    EXPECT_TRUE(Has(p1, "Input Source = 2"));
    EXPECT_TRUE(Has(p1, "Label Switch = Yes, Switch_Parameter = ffffff81"));
    EXPECT_TRUE(Has(p1, "Label Size = 5 "));
    EXPECT_TRUE(Has(p1, "Label Name = CAM 1 "));
    EXPECT_EQ(Process(text, 2), "") << "one process counted";
}

// A ZOL-8000 bitmap label (bit 1 of the label switch) holds 16-bit text: its name is written whole,
// in UTF-8, not as the bytes up to the first zero.
TEST_F(LatestReport, Zol8000BitmapLabelNamesAreWrittenWhole) {
    BOOL written = FALSE;
    const std::string text = Report(Fixture("zol8000bmp"), 17, 2, &written);
    EXPECT_EQ(written, TRUE);
    // In UTF-16 little-endian each of these letters is followed by a zero byte, so reading up to
    // the first zero would give just "W".
    EXPECT_TRUE(Has(Process(text, 1), "Label Name = Window2 "));
    EXPECT_TRUE(Has(Process(text, 2), "Label Name = \u6444\u50CF 3 "));
}

TEST_F(LatestReport, AWrongCrcOrNoFileWritesNothing) {
    const std::string path = Fixture("ruv8004");
    std::string bytes = ReadAll(path);
    // Byte 40 lies in the range the CRC covers, from byte 4 on, while the stored CRC in bytes 2
    // and 3 stays as it was. One flipped bit is enough to make the two disagree.
    bytes[40] ^= 1;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    guikit::DialogAnswers answers;
    BOOL written = TRUE;
    EXPECT_EQ(Report(path, 15, 4, &written), "");
    EXPECT_EQ(written, FALSE);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, path + " preset file data -- CRC 16 failure\n");
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    written = TRUE;
    // The count of asked boxes stays at the one from the wrong CRC, which tells this silent case
    // from the one above.
    EXPECT_EQ(Report(dir.file("none"), 15, 4, &written), "");
    EXPECT_EQ(written, FALSE);
    EXPECT_EQ(answers.Asked().size(), 1u) << "a missing file says nothing";
}

} // namespace
} // namespace engineering_test::latest_report_tests
