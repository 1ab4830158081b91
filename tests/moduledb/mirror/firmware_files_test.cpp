// Firmware, font and logo files through the upload helpers to an emulated module.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "mirror_fixture.h"
#include "moduledb/mirror/firmware_files.h"

namespace mirror_test::firmware_files_tests {
namespace {

// Sends files from disk through the upload helpers to an emulated module and compares what its
// store received. Data makes a recognisable byte pattern, File writes it below the temporary
// folder, and Block builds the expected form, which is the length followed by the content. Each
// test first declares a module with its type and firmware date, since these affect how a file is
// sent, and sets the expected packets before the upload where it checks them. Failures are read
// from the return value, the recorded error texts and the absence of frames or stored files.
class FirmwareFiles : public MirrorLink {
  protected:
    static Bytes Data(size_t n) {
        Bytes b(n);
        for (size_t i = 0; i < n; ++i)
            b[i] = static_cast<uint8_t>(i * 13 + 5);
        return b;
    }
    // The length takes four bytes, low byte first: 3000 is 0xBB8, so the block starts B8 0B 00 00
    // and is 3004 bytes long.
    static Bytes Block(const Bytes& data) {
        Bytes b{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(data.size() >> 8),
                static_cast<uint8_t>(data.size() >> 16), static_cast<uint8_t>(data.size() >> 24)};
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }
    std::string File(const std::string& name, const Bytes& bytes) {
        const std::string path = dir_.path() + "/fw/" + name;
        WritePc(path, bytes);
        return path;
    }
};

TEST_F(FirmwareFiles, FileGoesOutUnderItsFlashName) {
    Module(2, 0x8F, 0x20090101, 3);
    const Bytes data = Data(3000);
    store->ExpectPackets(3004, 65536);
    ASSERT_EQ(UpdataEPC1File(kLink, 2, File("clock.osd", data), "KV-RUV-Clock-V12", nullptr, 0), 1);
    EXPECT_EQ(store->File(2, "KV-RUV-FLASH-22"), Block(data));
    EXPECT_EQ(store->UploadPackets(), (std::vector<size_t>{3004}));
}

TEST_F(FirmwareFiles, BrennicCAFileLosesItsHeader) {
    Module(2, 17, 0x20090101, 3);
    const Bytes data = Data(1000);
    // The first 20 of the 1000 bytes are dropped and the length is put before the rest: 980 + 4 =
    // 984. The length field holds 980, not the size on disk.
    store->ExpectPackets(984, 65536);
    ASSERT_EQ(UpdataEPC1File(kLink, 2, File("ca.pof", data), "KV-Brennic-C-A-FPGA-2", nullptr, 0), 1);
    const auto sent = store->File(2, "KV-Brennic-C-A-FPGA.pof");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->size(), 984u);
    EXPECT_EQ(*sent, Block(Bytes(data.begin() + 20, data.end())));
}

TEST_F(FirmwareFiles, HalvardOsdFilesTakeSmallPacketsOnNewerFirmware) {
    for (const uint32_t fw : {0x20110520u, 0x20110519u}) {
        SCOPED_TRACE(fw);
        Module(3, 17, fw, 3);
        const Bytes data = Data(3000);
        // The dates compare as plain numbers, and the limit itself already takes the small size.
        // There 3004 bytes go out as 1280, 1280 and 444.
        const size_t packet = fw >= 0x20110520u ? 1280 : 65536;
        store->ExpectPackets(3004, packet);
        // The store keeps the packets of earlier uploads, so the first one of this upload is at
        // the old count.
        const size_t before = store->UploadPackets().size();
        ASSERT_EQ(UpdataEPC1File(kLink, 3, File("logo.osd", data), "KV-Halvard-4h-logo", nullptr, 0), 1);
        EXPECT_EQ(store->File(3, "KV-Halvard-4H-LOGO.osd"), Block(data));
        const auto packets = store->UploadPackets();
        ASSERT_GT(packets.size(), before);
        EXPECT_EQ(packets[before], std::min<size_t>(packet, 3004));
    }
}

TEST_F(FirmwareFiles, SlaveBoardFilesGoToTheirFlashSlot) {
    Module(2, 0x8F, 0x20090101, 3);
    const Bytes data = Data(2000);
    // The last argument, 2 here and 0 in the other tests, sends the file to the slave board. This
    // name has slot 56; the next one has no row, so its slot is 0.
    ASSERT_EQ(UpdataEPC1File(kLink, 2, File("screen.bmp", data), "KV-RUVLOGO-SCREEN-3", nullptr, 2), 1);
    ASSERT_EQ(UpdataEPC1File(kLink, 2, File("other.bmp", data), "Unlisted", nullptr, 2), 1);
    std::vector<int> banks;
    for (const auto& b : store->BankCommands())
        banks.push_back(b.bank);
    ASSERT_FALSE(banks.empty());
    EXPECT_EQ(banks.front(), 56);
    EXPECT_EQ(banks.back(), 0);
}

TEST_F(FirmwareFiles, MissingFilesAndRefusedUploads) {
    Module(2, 0x8F, 0x20090101, 3);
    EXPECT_EQ(UpdataEPC1File(kLink, 2, dir_.path() + "/none.rbf", "KV-ZOL-8000MB", nullptr, 0), 0);
    EXPECT_EQ(UploadBIOSFile(kLink, 2, dir_.path() + "/none.tbin", "KV.tbin"), 0);
    EXPECT_EQ(progress.errors,
              (std::vector<std::string>{"E:" + dir_.path() + "/none.rbf\nUnable to open file!!",
                                        "E:" + dir_.path() + "/none.tbin\nUnable to open file!!"}));
    // A file that cannot be opened must fail before anything goes out on the link.
    EXPECT_TRUE(emu->Frames().empty());

    const Bytes data = Data(100);
    EXPECT_EQ(UploadEPC1Font(kLink, 2, std::string(52, 'N'), data.data(), 100, nullptr), 0);
    store->ExpectPackets(104, 65536);
    EXPECT_EQ(UploadEPC1Font(kLink, 2, "KV-FONT.OSD", data.data(), 100, nullptr), 1);
    EXPECT_EQ(store->File(2, "KV-FONT.OSD"), Block(data));

    // The link goes: the upload fails at once.
    emu->DropDataLink(false);
    // The drop is noticed with a delay, so this waits up to 200 * 10 ms = 2 s for the link to read
    // as offline. An upload started earlier could still find it online.
    for (int i = 0; i < 200 && G_ZOLNet[kLink].m_IsOnline.load() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(UploadEPC1Font(kLink, 2, "KV-FONT2.OSD", data.data(), 100, nullptr), 0);
    EXPECT_FALSE(store->File(2, "KV-FONT2.OSD"));
}

TEST_F(FirmwareFiles, BiosFileIsReadAndSentRecordByRecord) {
    Module(2, 17, 0x20090101, 3);
    // Five bytes lead the record and two follow the data. Of these 107 bytes only the 100 in the
    // middle may reach the payload.
    Bytes image{0xA0, 0xA1, 1, 99, 0};
    for (int i = 0; i < 100; ++i)
        image.push_back(static_cast<uint8_t>(i));
    image.push_back(0xB0);
    image.push_back(1);
    ASSERT_EQ(UploadBIOSFile(kLink, 2, File("bios.tbin", image), "KV-ZOL8000.tbin"), 1);
    const auto records = store->FirmwareRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "KV-ZOL8000.tbin");
    EXPECT_EQ(records[0].payload, Bytes(image.begin() + 5, image.begin() + 105));
}

} // namespace
} // namespace mirror_test::firmware_files_tests
