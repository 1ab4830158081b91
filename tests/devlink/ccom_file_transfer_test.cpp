// CCOM file transfer and firmware upload against an emulated module's flash on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ctrl_zol/ccom.h"
#include "flash_fixture.h"

namespace devlink_test::ccom_file_transfer_tests {
namespace {

// Drives file writes, reads, listing and firmware upload through a CCOM and checks the outcome in
// the store behind the emulated module. The fixture starts the emulator, plugs the line and opens
// the port; the tests then compare return values with the store's contents or with the frames the
// emulator recorded. Those records build up during a test until cleared, so an index into them
// counts from the last clear.
constexpr int kCcomCom = 5;

class CcomFlash : public ::testing::Test {
  protected:
    // The line must be up before the port is opened on it. Module 2 is given style 8 twice because
    // the CCOM and the store are told separately and have to agree.
    void SetUp() override {
        ASSERT_TRUE(emu.Start());
        ASSERT_TRUE(PlugSerialLine(emu, kCcomCom));
        ASSERT_EQ(com.OpenCOM_IPConverter(kCcomCom, 115200), 1);
        com.m_ComPort = kCcomCom;
        com.m_Style[2] = 8;
        store.SetStyle(2, 8);
    }
    void TearDown() override {
        com.PLOX_InsideCloseCom();
        emu.Stop();
    }
    std::vector<zolemu::ReceivedFrame> FileHeaders() {
        std::vector<zolemu::ReceivedFrame> out;
        for (auto& f : emu.Frames())
            if (f.valid && !f.data.empty() && f.data[0] == 0x10) out.push_back(f);
        return out;
    }

    // Members are built in the order declared, and the model and the store are initialised from
    // emu, so emu must stay first.
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
    CCOM com;
};

TEST_F(CcomFlash, FilesGoToTheModuleAndComeBack) {
    for (size_t size : {size_t{1}, size_t{300}, size_t{4096}, size_t{kReplyBufSize}}) {
        SCOPED_TRACE(size);
        Bytes file = ModuleFile(size, static_cast<unsigned>(size));
        int length = static_cast<int>(size);
        char name[] = "Latest";
        ASSERT_EQ(com.PLOX_ReadWriteFile(2, 0, name, reinterpret_cast<char*>(file.data()), &length), 1);
        EXPECT_EQ(store.File(2, "Latest"), file);
        Bytes back(kReplyBufSize + 1, 0xEE);
        // Zeroed so that the length checked below has to come from the read and not from the write
        // before it.
        length = 0;
        ASSERT_EQ(com.PLOX_ReadWriteFile(2, 1, name, reinterpret_cast<char*>(back.data()), &length), 1);
        ASSERT_EQ(length, static_cast<int>(size));
        back.resize(size);
        EXPECT_EQ(back, file);
    }
    // The plain header: 12 bytes and the name, the length low byte first.
    const auto headers = FileHeaders();
    // headers[0] belongs to the first write, of one byte: 0x2F addresses module 2, 0x0B counts 11
    // data bytes (five and the six of the name), and 01 00 is the file length.
    ASSERT_GE(headers.size(), 2u);
    EXPECT_EQ(headers[0].raw, (Bytes{0x55, 0xAA, 0x2F, 0xD0, 0x0B, 0xF4, 0x10, 0x00, 0x06, 0x01, 0x00, 'L',
                                     'a', 't', 'e', 's', 't', 0x00}));
}

TEST_F(CcomFlash, ListingLoadAndUnknownOperations) {
    for (const char* n : {"Alpha", "Beta"})
        store.SetFile(2, n, ModuleFile(10));
    EXPECT_EQ(com.PLOX_ReadWriteFile(2, 4, nullptr, nullptr, nullptr), 1);
    char name[64];
    int length = 0;
    // Filled with a non-zero byte so that the 0 found at name[40] must have been written by the
    // call.
    std::memset(name, 0x7E, sizeof name);
    ASSERT_EQ(com.PLOX_ReadWriteFile(2, 6, nullptr, name, &length), 1);
    EXPECT_EQ(length, 40); // the name field
    EXPECT_EQ(name[40], 0);
    EXPECT_EQ(std::string(name), "Alpha");

    char load[] = "Alpha";
    EXPECT_EQ(com.PLOX_ReadWriteFile(2, 7, load, nullptr, nullptr), 1);
    EXPECT_EQ(store.Loaded().back(), "GL Alpha");

    emu.ClearRecords();
    char other[] = "Beta";
    EXPECT_EQ(com.PLOX_ReadWriteFile(2, 9, other, nullptr, nullptr), 0); // the header goes, nothing is read
    // The call does not wait for a reply, so the emulator may record the header only after it
    // returns.
    ASSERT_TRUE(emu.WaitFrames(1, kWaitMs));
    EXPECT_EQ(FileHeaders().at(0).data.at(1), 9);
}

TEST_F(CcomFlash, FirmwareImageGoesRecordByRecord) {
    // Two records: three header bytes, n - 1 low byte first, n payload bytes, two trailer bytes.
    auto record = [](uint8_t tag, size_t n) {
        Bytes r = {tag, 0x01, 0x02, static_cast<uint8_t>((n - 1) & 0xFF), static_cast<uint8_t>((n - 1) >> 8)};
        for (size_t i = 0; i < n; ++i)
            r.push_back(static_cast<uint8_t>(tag + i));
        r.push_back(0xEE);
        r.push_back(0xFF);
        return r;
    };
    Bytes image = record(0x30, 40);
    // Here n - 1 is 0x8009, which gives the length bytes 09 80, and the 0x800A payload bytes split
    // into 0x8000 and 10.
    const Bytes second = record(0x50, 0x8000 + 10); // two packets
    image.insert(image.end(), second.begin(), second.end());
    char name[] = "PLOXBIOS.BIN";
    EXPECT_EQ(com.PLOX_UploadBIOS(2, name, reinterpret_cast<char*>(image.data()), image.size()), 1);
    const auto records = store.FirmwareRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "PLOXBIOS.BIN");
    EXPECT_EQ(records[0].payload, Bytes(image.begin() + 5, image.begin() + 45));
    EXPECT_EQ(records[1].packets, (std::vector<size_t>{0x8000, 10}));
    EXPECT_EQ(records[1].head, (Bytes{0x50, 0x01, 0x02, 0x09, 0x80, 0xEE, 0xFF}));

    image.resize(image.size() - 1); // the last record runs past the image
    EXPECT_EQ(com.PLOX_UploadBIOS(2, name, reinterpret_cast<char*>(image.data()), image.size()), 0);
}

} // namespace
} // namespace devlink_test::ccom_file_transfer_tests
