// Screen-logo download: the run-length record in flash becomes an 8-bit BMP that outside tools read.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "ctrl_zol/private_messages.h"
#include "flash_fixture.h"

namespace devlink_test::logo_download_tests {
namespace {

// Builds flash records of test pictures, stores them in the emulated module, downloads them with
// PLOX_Download_ScreenLogo and checks the resulting BMP file. LogoRecord and the two external
// readers share one formula, Pixel, and one palette rule, so a change to either must also be made
// in the Python script and in IdentifyAgrees. Good records must give a file that both Pillow and
// ImageMagick read back exactly. Damaged ones must return 0 and leave no file behind.
constexpr uint8_t kLogoBank = 56;

// Low byte first, whatever the byte order of the host: 785 = 0x311 is stored as 11 03 00 00.
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Gives 1 to 200, so a pixel is never 0 and its run cannot be mistaken for the (0, 0) that ends a
// row.
uint8_t Pixel(uint32_t x, uint32_t y) {
    return static_cast<uint8_t>(1 + (x * 3 + y * 5) % 200);
}

// The flash record of a w x h picture: head, palette, one run per pixel, (0, 0) after each row.
Bytes LogoRecord(uint32_t w, uint32_t h) {
    // 785 = 17 bytes of head + 256 palette entries of 3 bytes; the runs start right behind. The
    // head is filled in last, because the total size is known only once the runs are there.
    Bytes r(785, 0);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            r.push_back(Pixel(x, y));
            r.push_back(1);
        }
        r.push_back(0);
        r.push_back(0);
    }
    Put32(r, 0, static_cast<uint32_t>(r.size()));
    Put32(r, 9, w);
    Put32(r, 13, h);
    // Red, green and blue get different ramps, so swapped colour channels show up in both readers.
    for (int i = 0; i < 256; ++i) {
        r[17 + 3 * i] = static_cast<uint8_t>(i);
        r[18 + 3 * i] = static_cast<uint8_t>(255 - i);
        r[19 + 3 * i] = static_cast<uint8_t>(i / 2);
    }
    return r;
}

class LogoDownload : public FlashLink {
  protected:
    // Cuts the record at 64 KiB boundaries and puts each piece at offset 0 of the next bank. The
    // 301 x 250 record has 785 + 250 * (301 * 2 + 2) = 151785 bytes and fills banks 56, 57 and
    // part of 58.
    void Store(const Bytes& record) {
        for (size_t at = 0, bank = kLogoBank; at < record.size(); at += 0x10000, ++bank)
            model.SetMemory(
                2, 6, static_cast<uint8_t>(bank), 0,
                Bytes(record.begin() + static_cast<std::ptrdiff_t>(at),
                      record.begin() + static_cast<std::ptrdiff_t>(std::min(record.size(), at + 0x10000))));
    }
    // The process id keeps test processes that run at the same time from sharing a file.
    std::string Path(const std::string& name) {
        return ::testing::TempDir() + "logo_" + std::to_string(getpid()) + "_" + name + ".bmp";
    }
};

// Pillow reads the file and compares size, mode, palette and every pixel.
bool PillowAgrees(const std::string& bmp, uint32_t w, uint32_t h) {
    const std::string script =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1]); w, h = int(sys.argv[2]), int(sys.argv[3])\n"
        "assert im.format == 'BMP' and im.mode == 'P' and im.size == (w, h), (im.format, im.mode, im.size)\n"
        "pal = im.getpalette()\n"
        "assert all(pal[3*i:3*i+3] == [i, 255 - i, i // 2] for i in range(256))\n"
        "px = im.load()\n"
        "bad = [(x, y) for y in range(h) for x in range(w) if px[x, y] != 1 + (x * 3 + y * 5) % 200]\n"
        "assert not bad, bad[:5]\n";
    const std::string scriptPath = bmp + ".py";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(scriptPath) << script;
    const std::string cmd = "/usr/bin/python3 " + scriptPath + " " + bmp + " " + std::to_string(w) + " " +
                            std::to_string(h) + " > " + bmp + ".log 2>&1";
    const int rc = std::system(cmd.c_str());
    std::remove(scriptPath.c_str());
    // The log stays after a failure, as it holds the assertion that Python printed.
    if (rc == 0) std::remove((bmp + ".log").c_str());
    return rc == 0;
}

bool IdentifyAgrees(const std::string& bmp, uint32_t w, uint32_t h) {
    const std::string out = bmp + ".id";
    // Size, format and the colour of the last pixel of the top row, through the palette.
    const std::string cmd = "identify -format '%w %h %m %[pixel:p{" + std::to_string(w - 1) + ",0}]' " + bmp +
                            " > " + out + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return false;
    std::string text;
    std::getline(std::ifstream(out), text);
    std::remove(out.c_str());
    // For width 8 this is 1 + 7 * 3 = 22, so the expected colour is srgb(22,233,11). BMP rows are
    // normally stored bottom up, so a flipped picture or a wrong row padding would give another
    // colour here.
    const int v = Pixel(w - 1, 0);
    return text == std::to_string(w) + " " + std::to_string(h) + " BMP3 srgb(" + std::to_string(v) + "," +
                       std::to_string(255 - v) + "," + std::to_string(v / 2) + ")";
}

TEST_P(LogoDownload, BmpIsReadByPillowAndIdentify) {
    struct Case {
        uint32_t w, h, packet;
    };
    // Width 8 needs no row padding and width 5 needs three bytes; both records fit in one packet.
    // The 301 x 250 picture needs many packets and three banks.
    for (const Case c : {Case{8, 3, 2048}, Case{5, 3, 2048}, Case{301, 250, 4096}}) {
        SCOPED_TRACE(c.w);
        Store(LogoRecord(c.w, c.h));
        const std::string path = Path(std::to_string(c.w));
        ASSERT_EQ(net.PLOX_Download_ScreenLogo(2, const_cast<char*>(path.c_str()), c.packet, nullptr), 1);
        std::ifstream f(path, std::ios::binary);
        const Bytes bmp((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // BMP rows are padded to a multiple of 4: 301 becomes 304. The 1078 bytes before the
        // pixels are 14 + 40 bytes of headers and 256 palette entries of 4 bytes.
        const uint32_t stride = (c.w + 3) & ~3u;
        EXPECT_EQ(bmp.size(), 1078 + stride * c.h);
        EXPECT_TRUE(PillowAgrees(path, c.w, c.h));
        EXPECT_TRUE(IdentifyAgrees(path, c.w, c.h));
        std::remove(path.c_str());
    }
}

TEST_P(LogoDownload, ReadsFollowTheBanksAndReportProgress) {
    const Bytes record = LogoRecord(301, 250); // more than two banks
    Store(record);
    const std::string path = Path("banks");
    const HWND wnd = FakeWindow(0x7201);
    ASSERT_EQ(net.PLOX_Download_ScreenLogo(2, const_cast<char*>(path.c_str()), 4096, wnd), 1);
    std::vector<int> banks;
    // Only a change of bank is noted, so a read that went back to an earlier bank would add an
    // entry and fail the comparison.
    for (const auto& f : FramesOf(0x83))
        if (f.data[2] == 6 && (banks.empty() || banks.back() != f.data[3])) banks.push_back(f.data[3]);
    EXPECT_EQ(banks, (std::vector<int>{56, 57, 58}));
    std::vector<WPARAM> progress;
    for (const auto& p : HookLog::Get().Posts())
        if (p.wnd == wnd && p.msg == ctrl_zol::kMsgMainProgress) progress.push_back(p.wParam);
    ASSERT_FALSE(progress.empty());
    // 151785 / 4096 is 37 in whole numbers: the first post carries the number of packets, 38, and
    // the last one 37.
    EXPECT_EQ(progress.front(), record.size() / 4096 + 1);
    EXPECT_EQ(progress.back(), record.size() / 4096);
    std::remove(path.c_str());
}

TEST_P(LogoDownload, RunPastTheWidthShowsTheMessageAndFails) {
    Bytes record = LogoRecord(5, 2);
    record[785 + 1] = 9; // the first run now covers 9 pixels of a 5-pixel row
    Store(record);
    const std::string path = Path("wide");
    EXPECT_EQ(net.PLOX_Download_ScreenLogo(2, const_cast<char*>(path.c_str()), 2048, nullptr), 0);
    const auto boxes = HookLog::Get().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "x > width");
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_P(LogoDownload, SizesThatDoNotFitAreRefused) {
    Bytes shortRuns = LogoRecord(5, 3);
    // Four bytes are the closing (0, 0) and the run of the last pixel; the size in the head is
    // then corrected, so only the runs are at fault.
    shortRuns.resize(shortRuns.size() - 4); // the last row never ends
    Put32(shortRuns, 0, static_cast<uint32_t>(shortRuns.size()));
    Bytes oversized = LogoRecord(5, 3);
    // The runs of this record and the next stay intact; only the size in the head is wrong. This
    // one is a byte over 512 KiB, the next claims 2109 bytes where the record has 821.
    Put32(oversized, 0, 0x80001);
    Bytes tooLong = LogoRecord(5, 3);
    Put32(tooLong, 0, 2 * 5 * 3 + 2079);
    for (const Bytes& record : {shortRuns, oversized, tooLong}) {
        Store(record);
        const std::string path = Path("bad");
        EXPECT_EQ(net.PLOX_Download_ScreenLogo(2, const_cast<char*>(path.c_str()), 2048, nullptr), 0);
        EXPECT_NE(access(path.c_str(), F_OK), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, LogoDownload, ::testing::Values(false), LinkName);

} // namespace
} // namespace devlink_test::logo_download_tests
