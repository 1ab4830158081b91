// Firmware records, packet uploads with their progress messages, the slave window and its bank switch.
#include <gtest/gtest.h>

#include <cstring>

#include "ctrl_zol/private_messages.h"
#include "flash_fixture.h"

namespace devlink_test::uploads_tests {
namespace {

// Checks the upload calls against an emulated module that keeps what arrives. A test builds its
// data, announces total and packet size to the store where the upload needs it, makes the call,
// and compares stored bytes, packet sizes and progress messages. Those messages reach HookLog
// through the host hooks, and this handle separates them from other posts. Malformed images and
// unsuitable packet sizes must be refused before the first frame.
const HWND kProgressWnd = FakeWindow(0x7105);

class Uploads : public FlashLink {
  protected:
    std::vector<std::pair<WPARAM, LPARAM>> Progress(UINT msg) {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        for (const auto& p : HookLog::Get().Posts())
            if (p.wnd == kProgressWnd && p.msg == msg) out.emplace_back(p.wParam, p.lParam);
        return out;
    }
};

// Builds A0 A1, the seed, the payload size less one, n payload bytes, then B0 and the seed: n + 7
// bytes in all. Storing the size less one lets 65536 fit in two bytes, but n must be at least 1,
// as 0 would wrap to 0xFFFF. For 40000 the size bytes are 3F 9C, low byte first, since 39999 is
// 0x9C3F.
Bytes Record(size_t n, uint8_t seed) {
    Bytes r{0xA0, 0xA1, seed, static_cast<uint8_t>((n - 1) & 0xFF), static_cast<uint8_t>((n - 1) >> 8)};
    for (size_t i = 0; i < n; ++i)
        r.push_back(static_cast<uint8_t>(i * 7 + seed));
    r.push_back(0xB0);
    r.push_back(seed);
    return r;
}

TEST_P(Uploads, FirmwareImageGoesRecordByRecordInPackets) {
    Bytes image = Record(40000, 1);
    const Bytes second = Record(100, 2);
    image.insert(image.end(), second.begin(), second.end());
    std::string name = "KV-ZOL8000.tbin";
    ASSERT_EQ(net.PLOX_UploadBIOS(2, name.data(), reinterpret_cast<char*>(image.data()), image.size()), 1);
    const auto records = store.FirmwareRecords();
    ASSERT_EQ(records.size(), 2u);
    // A payload is cut at 32768 bytes, leaving 7232 for the second packet. The next record starts
    // a packet of its own.
    EXPECT_EQ(records[0].packets, (std::vector<size_t>{32768, 7232}));
    EXPECT_EQ(records[0].head, (Bytes{0xA0, 0xA1, 1, 0x3F, 0x9C, 0xB0, 1}));
    EXPECT_EQ(records[0].payload, Bytes(image.begin() + 5, image.begin() + 40005));
    EXPECT_EQ(records[1].packets, (std::vector<size_t>{100}));
    const auto headers = FramesOf(0x10);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].raw.size(), name.size() + 19);
}

TEST_P(Uploads, FirmwareImageWithARecordPastItsEndIsRefused) {
    Bytes image = Record(100, 1);
    // 104 bytes remain, while the size field still asks for 5 + 100 + 2 = 107.
    image.resize(image.size() - 3);
    std::string name = "X.tbin";
    EXPECT_EQ(net.PLOX_UploadBIOS(2, name.data(), reinterpret_cast<char*>(image.data()), image.size()), 0);
    Bytes tiny(7, 0);
    EXPECT_EQ(net.PLOX_UploadBIOS(2, name.data(), reinterpret_cast<char*>(tiny.data()), tiny.size()), 0);
    EXPECT_TRUE(FramesOf(0x10).empty());
}

TEST_P(Uploads, FontUploadReportsEachPacket) {
    Bytes data = ModuleFile(3000);
    store.ExpectPackets(3000, 1280);
    std::string name = "KV-FONT.OSD";
    ASSERT_EQ(net.PLOX_Upload_EPC1_Font(2, name.data(), reinterpret_cast<char*>(data.data()), data.size(),
                                        kProgressWnd, 1, 1280),
              1);
    EXPECT_EQ(store.UploadPackets(), (std::vector<size_t>{1280, 1280, 440}));
    EXPECT_EQ(store.File(2, name), data);
    using P = std::pair<WPARAM, LPARAM>;
    // The first message announces 3 packets with lParam 0; after that each packet posts its
    // number, counted from 1, with lParam 2.
    EXPECT_EQ(Progress(ctrl_zol::kMsgMainProgress), (std::vector<P>{{3, 0}, {1, 2}, {2, 2}, {3, 2}}));
    EXPECT_TRUE(Progress(ctrl_zol::kMsgRebootText).empty());
    EXPECT_EQ(net.m_UploadFlag, 1);
}

// A picture store: the directory at chip 0x81 follows the uploaded picture files and their deletes.
TEST_P(Uploads, PictureDirectoryFollowsTheStoredPictures) {
    store.KeepPictureDirectory(2, "KV-Halvard-4H-BACKGROUND.osd");
    const auto directory = [&] {
        Bytes d(1024, 0);
        net.RUV_8000_Parameter(2, 255, 1, char(0x81), 0, 707, reinterpret_cast<char*>(d.data()), 0);
        return d;
    };
    // Byte 0 counts the pictures, and entries of 44 bytes follow: 40 for the name and 4 for width
    // and height. strnlen stops at 40 because a name that fills its field leaves no room for a
    // zero.
    const auto name = [](const Bytes& d, int entry) {
        const char* at = reinterpret_cast<const char*>(d.data()) + 1 + entry * 44;
        return std::string(at, strnlen(at, 40));
    };
    EXPECT_EQ(directory()[0], 1);
    // A 3 x 2 picture file: length word, big-endian width and height, 18 pixel bytes.
    Bytes picture{22, 0, 0, 0, 0, 3, 0, 2};
    // The length word counts what follows it, 4 bytes of width and height plus 3 x 2 x 3 pixel
    // bytes = 22, so the file has 26 bytes.
    picture.resize(26, 0x5A);
    store.ExpectPackets(picture.size(), 1280);
    std::string file = "photo.bmp";
    ASSERT_EQ(net.PLOX_Upload_EPC1_Font(2, file.data(), reinterpret_cast<char*>(picture.data()),
                                        picture.size(), kProgressWnd, 3, 1280),
              1);
    Bytes d = directory();
    ASSERT_EQ(d[0], 2);
    EXPECT_EQ(name(d, 0), "KV-Halvard-4H-BACKGROUND.osd");
    EXPECT_EQ(name(d, 1), "photo.bmp");
    // Width and height of entry 1 are stored low byte first, although the picture file has them
    // big-endian.
    EXPECT_EQ(Bytes(d.begin() + 1 + 44 + 40, d.begin() + 1 + 88), (Bytes{3, 0, 2, 0}));
    EXPECT_EQ(store.File(2, file), picture);
    // Operation 11 loads the stored picture; 12 below deletes it and its directory entry.
    ASSERT_EQ(net.PLOX_ReadWriteFile(2, 11, file.data(), nullptr, nullptr, 0), 1);
    EXPECT_EQ(store.Loaded(), (std::vector<std::string>{"load photo.bmp"}));
    ASSERT_EQ(net.PLOX_ReadWriteFile(2, 12, file.data(), nullptr, nullptr, 0), 1);
    EXPECT_EQ(directory()[0], 1);
}

TEST_P(Uploads, ScreenLogoOf64KiBIsOnePacket) {
    Bytes data = ModuleFile(65536);
    store.ExpectPackets(65536, 65536);
    std::string name = "LOGO.bmp";
    ASSERT_EQ(net.PLOX_Upload_ScreenLogo(2, name.data(), reinterpret_cast<char*>(data.data()), data.size(),
                                         kProgressWnd),
              1);
    EXPECT_EQ(store.UploadPackets(), (std::vector<size_t>{65536}));
    using P = std::pair<WPARAM, LPARAM>;
    // The single packet is announced as 2 and reported as number 2. Its lParam is 1, where the
    // font upload posts 2.
    EXPECT_EQ(Progress(ctrl_zol::kMsgMainProgress), (std::vector<P>{{2, 0}, {2, 1}}));
}

TEST_P(Uploads, SlaveUploadSwitchesBankEvery64KiB) {
    model.SetMemory(2, 6, 40, 0, {0x00, 0x00, 0x02, 0x00}); // 0x20000 bytes already stored: k0 = 2
    Bytes data(131072);
    // The first 64 KiB hold values 0x00 to 0x3F and the second 0x40 to 0x7F, so a bank that
    // received the wrong half would show.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>((i >> 16) * 0x40 + (i & 0x3F));
    ASSERT_EQ(net.PLOX_Upload_ScreenLogo_Slave(2, reinterpret_cast<char*>(data.data()), data.size(),
                                               kProgressWnd, 2048, 40, 0),
              1);
    std::vector<int> banks;
    for (const auto& b : store.BankCommands())
        banks.push_back(b.bank);
    // 42 is the base 40 plus k0 = 2. It comes first, then 40 and 41 for the two full windows, and
    // 42 again at the end.
    EXPECT_EQ(banks, (std::vector<int>{42, 40, 41, 42}));
    // The window ends with the marker and the 16 bytes after the data at its start.
    EXPECT_EQ(model.Memory(2, 8, 1, 0xFFFE, 2), (Bytes{0x79, 0x68}));
    EXPECT_EQ(model.Memory(2, 8, 1, 0, 16), Bytes(16, 0));
    // Each full window went into its flash bank.
    EXPECT_EQ(model.Memory(2, 6, 40, 0, 0x10000), Bytes(data.begin(), data.begin() + 0x10000));
    EXPECT_EQ(model.Memory(2, 6, 41, 0, 0x10000), Bytes(data.begin() + 0x10000, data.end()));
    const auto progress = Progress(ctrl_zol::kMsgMainProgress);
    // 131072 / 2048 = 64 packets, plus the opening message, which carries 65.
    ASSERT_EQ(progress.size(), 65u);
    EXPECT_EQ(progress.front(), (std::pair<WPARAM, LPARAM>{65, 0}));
    EXPECT_EQ(progress.back(), (std::pair<WPARAM, LPARAM>{64, 1}));
}

TEST_P(Uploads, SlaveUploadRefusesPacketsThatCrossTheWindow) {
    // 65536 is no multiple of 3000: packet 22 would run from 63000 to 66000. The packet size alone
    // decides, as these 5000 bytes would not reach the edge.
    Bytes data(5000, 1);
    EXPECT_EQ(net.PLOX_Upload_ScreenLogo_Slave(2, reinterpret_cast<char*>(data.data()), data.size(), nullptr,
                                               3000, 40, 0),
              0);
    EXPECT_TRUE(emu.Frames().empty());
}

TEST_P(Uploads, MeterLabelGoesToTheWindowIn2048BytePieces) {
    Bytes data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(net.TEQ_Upload_MeterLabel(2, reinterpret_cast<char*>(data.data()), data.size()), 1);
    EXPECT_EQ(model.Memory(2, 8, 1, 0, data.size()), data);
    std::vector<size_t> pieces;
    // The 'W' filter leaves out other 0x83 frames. Bytes 6 and 7 give the piece size, low byte
    // first: 904 is 88 03.
    for (const auto& f : FramesOf(0x83))
        if (f.data[1] == 'W') pieces.push_back(f.data[6] | (f.data[7] << 8));
    EXPECT_EQ(pieces, (std::vector<size_t>{2048, 2048, 904}));
}

TEST_P(Uploads, BankCommandsAndResetFrames) {
    EXPECT_EQ(net.PLOX_Slave_Load_Save_Bank(2, 0, 2, 5), 0);
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_EQ(net.PLOX_Slave_Load_Save_Bank(2, 0, 1, 5), 1);
    EXPECT_EQ(net.PLOX_ResetZol(2), 1);
    const auto frames = emu.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].data[1], 2);
    EXPECT_EQ(frames[0].data[2], 5);
    EXPECT_EQ(frames[1].raw, (Bytes{0x55, 0xAA, 0x2F, 0xD0, 0x01, 0xFE, 0x11, 0x00}));
}

INSTANTIATE_TEST_SUITE_P(Links, Uploads, ::testing::Bool(), LinkName);

} // namespace
} // namespace devlink_test::uploads_tests
