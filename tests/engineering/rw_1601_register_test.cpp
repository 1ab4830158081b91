// The gm1601 register tool against an emulated module: addresses of either case, the register runs
// of Write Reg within the block, the 722-line dump, the fixed register list of Read File, the hex
// field checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/emulator_link.h"
#include "common/temp_dir.h"
#include "engineering/rw_1601_register.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "platform/data_root.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace rw_1601_register_tests {

namespace {

using Bytes = std::vector<uint8_t>;

class RW1601Register : public ::testing::Test {
  protected:
    void SetUp() override {
        savedRoot = GetDataRoot();
        SetDataRoot(root.path());
        std::filesystem::create_directories(root.path() + "/Korvane_ZOL");
        ASSERT_TRUE(emu.Start());
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[1], emu, 3000));
        G_ZOLNet[1].m_Style[2] = 17;
        G_ZOLNet[1].m_BIOSver[2] = 0x20090812;
        G_V = {1, 2, 0};
    }
    void TearDown() override {
        DisconnectDataLink(G_ZOLNet[1]);
        emu.Stop();
        SetDataRoot(savedRoot);
    }
    // Runs the dialog; `script` acts on it before OK. The boxes asked.
    std::vector<std::string> Run(const std::function<void(D_RW1601Register&)>& script) {
        guikit::DialogAnswers answers;
        D_RW1601Register d(nullptr);
        guikit::RunModal(d, [&](CDialog&) {
            script(d);
            guikit::Click(&d, IDOK);
        });
        std::vector<std::string> boxes;
        for (const auto& r : answers.Asked())
            boxes.push_back(r.caption + ": " + r.text);
        return boxes;
    }
    Bytes Register(int chip, unsigned address) { return model.Memory(2, 7, uint8_t(chip), address, 2); }
    // Command frames sent (a write's data bytes follow its frame unframed).
    size_t FramesSent() {
        size_t n = 0;
        for (const auto& f : emu.Frames())
            n += !f.rawData;
        return n;
    }
    TempDir root;
    std::string savedRoot;
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model}; // takes the register writes' data into the chip's memory
};

// "35a2" and "35A2" read the last register, "3000" the first; Write sends the value low byte first to
// the chip of the checked radio.
TEST_F(RW1601Register, ReadAndWriteSingleRegistersOfEitherCase) {
    model.SetMemory(2, 7, 0, 0x35A2, {0xCD, 0xAB});
    model.SetMemory(2, 7, 0, 0x3000, {0x01, 0x00});
    std::vector<std::string> values;
    Run([&](D_RW1601Register& d) {
        for (const char* address : {"35a2", "35A2", "3000"}) {
            d.SetDlgItemText(1976, address);
            guikit::Click(&d, 1006);
            values.push_back(d.GetDlgItemText(1443));
        }
        guikit::Click(&d, 1986); // 1601-3
        EXPECT_EQ(d.m_nChip, 2);
        d.SetDlgItemText(1976, "3192");
        d.SetDlgItemText(1443, "1a2B");
        guikit::Click(&d, 1007);
        guikit::SaveScreenshot(&d, "rw_1601_register");
    });
    EXPECT_EQ(values, (std::vector<std::string>{"abcd", "abcd", "0001"}));
    EXPECT_EQ(Register(2, 0x3192), (Bytes{0x2B, 0x1A}));
}

// A wrong address is said and sends nothing; a value that is not four hex digits sends nothing.
TEST_F(RW1601Register, HexFieldsAreChecked) {
    const size_t before = FramesSent();
    std::vector<std::string> boxes = Run([&](D_RW1601Register& d) {
        for (const char* address : {"300", "30000", "30g0", ""}) {
            d.SetDlgItemText(1976, address);
            guikit::Click(&d, 1006);
        }
        d.SetDlgItemText(1976, "3000");
        for (const char* value : {"12", "12345", "zz00"}) {
            d.SetDlgItemText(1443, value);
            guikit::Click(&d, 1007);
        }
    });
    EXPECT_EQ(boxes, std::vector<std::string>(4, "Error: Address Error!!"));
    EXPECT_EQ(FramesSent(), before);
}

// Write Reg writes `increment` image words from the start address and moves the field on; from index
// 700 with increment 64 only the 22 registers to 721, the field kept; at index 722 or below 0x3000
// nothing.
TEST_F(RW1601Register, WriteRegRunsStayInsideTheBlock) {
    Bytes image(1444);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 3 + 1);
    std::ofstream(root.path() + "/Korvane_ZOL/SD.txt", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    Run([&](D_RW1601Register& d) {
        guikit::Click(&d, 1972); // the image, and the fixed list to chip 0
        guikit::Click(&d, 1985); // 1601-2
        guikit::PickRow(&d, 1973, 63);
        EXPECT_EQ(d.m_nIncrement, 64);
        d.SetDlgItemText(1976, "3578"); // index 700
        const size_t before = FramesSent();
        guikit::Click(&d, 1974);
        EXPECT_EQ(FramesSent() - before, 22u);
        EXPECT_EQ(d.GetDlgItemText(1976), "3578");
        for (const char* address : {"35a4", "2ffe"}) {
            d.SetDlgItemText(1976, address);
            const size_t at = FramesSent();
            guikit::Click(&d, 1974);
            EXPECT_EQ(FramesSent(), at) << address;
        }
        guikit::PickRow(&d, 1973, 1);
        d.SetDlgItemText(1976, "3000");
        guikit::Click(&d, 1974);
        EXPECT_EQ(d.GetDlgItemText(1976), "3004");
    });
    for (unsigned k = 700; k < 722; ++k)
        ASSERT_EQ(Register(1, 0x3000 + 2 * k), (Bytes{image[2 * k], image[2 * k + 1]})) << k;
    EXPECT_EQ(Register(1, 0x3002), (Bytes{image[2], image[3]}));
    EXPECT_EQ(Register(0, 0x3192), (Bytes{image[0x192], image[0x193]})) << "Read File writes chip 0";
    EXPECT_EQ(Register(0, 0x3194), (Bytes{0, 0})) << "not in the list";
}

// Read File without SD.txt writes zeros to the 65 listed registers of chip 0, whatever radio is checked.
TEST_F(RW1601Register, ReadFileWithoutTheImageWritesZerosToChip0) {
    const unsigned listed[] = {0x302C, 0x3192, 0x3456, 0x35A0};
    for (unsigned a : listed)
        model.SetMemory(2, 7, 0, a, {0x55, 0x55});
    const size_t before = FramesSent();
    Run([&](D_RW1601Register& d) {
        guikit::Click(&d, 1987);
        guikit::Click(&d, 1972);
    });
    EXPECT_EQ(FramesSent() - before, 65u);
    for (unsigned a : listed)
        EXPECT_EQ(Register(0, a), (Bytes{0, 0})) << std::hex << a;
}

// The dump: 722 lines "%x \t%x\r\n" from 0x3000, also from a module that does not answer.
TEST_F(RW1601Register, DumpWrites722LinesEvenFromASilentModule) {
    model.SetMemory(2, 7, 0, 0x3000, {0x34, 0x12});
    model.SetMemory(2, 7, 0, 0x35A2, {0x0F, 0x00});
    auto dump = [&] {
        Run([&](D_RW1601Register& d) { guikit::Click(&d, 1971); });
        std::ifstream in(root.path() + "/Korvane_ZOL/ZOL80001601REG.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string text = dump();
    EXPECT_EQ(text.substr(0, 18), "3000 \t1234\r\n3002 \t");
    EXPECT_EQ(text.substr(text.size() - 9), "35a2 \tf\r\n");
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 722u);

    emu.SetHandler([](const zolemu::ReceivedFrame&) -> std::optional<zolemu::Reply> { return std::nullopt; });
    const std::string silent = dump();
    EXPECT_EQ(silent.substr(0, 9), "3000 \t0\r\n");
    lines = 0;
    for (size_t at = silent.find("\r\n"); at != std::string::npos; at = silent.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 722u);
}

} // namespace

} // namespace rw_1601_register_tests
