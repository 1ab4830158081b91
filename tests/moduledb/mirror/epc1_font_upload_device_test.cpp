// EPC1 font upload at the emulator: the direct upload or the slave upload by firmware date and link
// role, and the clock of output 0 placed again and sent after a slave upload.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../emulated_link.h"
#include "moduledb/mirror/epc1_font_upload.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

namespace epc1_font_upload_device_tests {

namespace {

// Uploads a font to an emulated module and checks which of two routes it took: the direct one
// leaves the font as a file in the module's store, the slave one sends bank commands and then two
// clock frames. SetUp fills one module's table entry, Upload sets the firmware date and starts the
// transfer, and Direct and Clocks read the outcome back from the store and from the frames on the
// link. The suite shares one link and the tables are global, so SetUp fills the entry again before
// each test.
constexpr int kLink = 6;
constexpr int kId = 2;

struct ClockFrame {
    int shown, left, top, width, height;
};

class EPC1FontUpload : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { link.Start(kLink); }
    static void TearDownTestSuite() { link.Stop(); }
    void SetUp() override {
        ClearModuleTable();
        G_CommMode = 0;
        // Differs from kId, so the module is not the link master unless a case makes it so.
        G_MasterID[kLink] = 99;
        link.Module(kId, 15 | 0x80);
        tmodule& m = G_Module[kLink][kId];
        m.I_Style = 15 | 0x80;
        m.B_OutputSize[0] = {1024, 768};
        tclock& c = m.B_Clock[0];
        c.ClockFlags = 0x01;
        c.ClockRate[0] = 0.5;
        c.ClockRate[1] = 0.5;
        c.ClockRate[2] = 0.75;
        c.ClockRate[3] = 0.75;
        c.ClockLabelFlags = 1;
        c.ClockLabelSize = 2;
        std::memcpy(c.ClockText, "Studio", 7);
        // As 13 is odd, the bytes run through all 256 values before they repeat: byte 20 is 260 -
        // 256 = 4.
        font_.assign(3000, 0);
        for (size_t i = 0; i < font_.size(); ++i)
            font_[i] = static_cast<BYTE>(i * 13);
    }
    void TearDown() override {
        G_CommMode = 0;
        G_MasterID[kLink] = 0;
        G_ZOLNet[kLink].m_BIOSver[kId] = 0;
        ClearModuleTable();
    }
    int Upload(DWORD date) {
        // The date must be in place before the call, because the route depends on it.
        G_ZOLNet[kLink].m_BIOSver[kId] = date;
        link.store->ExpectPackets(font_.size(), 65536);
        return UploadEPC1FontToModule(kLink, kId, font_.data(), font_.size(), nullptr, 2048);
    }
    bool Direct() {
        const auto file = link.store->File(kId, "KV-RUV-FLASH-56");
        return file.has_value() && *file == std::vector<uint8_t>(font_.begin(), font_.end());
    }
    // Keeps valid 0x81 frames long enough to hold byte 13. Positions are 16-bit with the low byte
    // first, so the bytes 0 and 2 give 512.
    static std::vector<ClockFrame> Clocks() {
        std::vector<ClockFrame> out;
        for (const auto& f : link.emu->Frames())
            if (f.valid && f.data.size() > 13 && f.data[0] == 0x81)
                out.push_back({f.data[13], f.data[5] | (f.data[6] << 8), f.data[7] | (f.data[8] << 8),
                               f.data[9] | (f.data[10] << 8), f.data[11] | (f.data[12] << 8)});
        return out;
    }
    static inline emulated_link::Link link;
    std::vector<BYTE> font_;
};

TEST_F(EPC1FontUpload, RouteByDateAndLinkRole) {
    struct Case {
        DWORD date;
        int commMode;
        int master;
        bool direct;
    };
    // One day in the date changes the route. At 0x20060411 the direct upload needs both link mode
    // 1 and the module as master: mode 0 with the same master still takes the slave upload.
    for (const Case c :
         {Case{0x20060410, 0, 99, true}, Case{0x20060411, 0, 99, false}, Case{0x20060411, 1, kId, true},
          Case{0x20060411, 0, kId, false}, Case{0x20060411, 2, 7, false}}) {
        SetUp();
        G_CommMode = c.commMode;
        G_MasterID[kLink] = c.master;
        // A font left by an earlier direct case would make Direct() true after a slave upload.
        link.store->SetFile(kId, "KV-RUV-FLASH-56", {});
        const size_t banks = link.store->BankCommands().size();
        EXPECT_EQ(Upload(c.date), 1) << std::hex << c.date;
        EXPECT_EQ(Direct(), c.direct) << std::hex << c.date;
        EXPECT_EQ(link.store->BankCommands().size() == banks, c.direct);
        EXPECT_EQ(Clocks().size(), c.direct ? 0u : 2u) << "the clock follows only the slave upload";
    }
}

TEST_F(EPC1FontUpload, SlaveUploadPlacesTheClockWithoutItsLabel) {
    ASSERT_EQ(Upload(0x20070101), 1);
    // On 1024 x 760: the box 512, 380 to 768, 570, then its bottom less the label height 49.
    const auto clocks = Clocks();
    ASSERT_EQ(clocks.size(), 2u);
    EXPECT_EQ(clocks[0].shown, 0x00) << "first hidden";
    EXPECT_EQ(clocks[1].shown, 0x01) << "then shown";
    for (const ClockFrame& c : clocks) {
        EXPECT_EQ(c.left, 512);
        EXPECT_EQ(c.top, 380);
        EXPECT_EQ(c.width, 256);
        EXPECT_EQ(c.height, 570 - 49 - 380);
    }
    const tclock& c = G_Module[kLink][kId].B_Clock[0];
    // Only the frame is shortened, to a height of 141; the stored bottom stays at 0.75.
    EXPECT_DOUBLE_EQ(c.ClockRate[1], 380.0 / 760);
    EXPECT_DOUBLE_EQ(c.ClockRate[3], 570.0 / 760) << "the rates keep the label";
}

TEST_F(EPC1FontUpload, BitmapLabelFullHeightLogoAndWideModes) {
    tmodule& m = G_Module[kLink][kId];
    m.B_ClockFont = 1;
    m.B_Clock[0].ClockFlags = 0x41; // logo: full height, no label allowance
    // The table still gives 1024 x 768, so a left of 0.5 * 1360 = 680 shows that the width comes
    // from the mode.
    m.B_OutputMode[0] = 9;
    ASSERT_EQ(Upload(0x20070101), 1);
    auto clocks = Clocks();
    ASSERT_EQ(clocks.size(), 2u);
    EXPECT_EQ(clocks[1].shown, 0x41);
    EXPECT_EQ(clocks[1].left, 680) << "1360 wide";
    EXPECT_EQ(clocks[1].top, 384) << "768 high";
    EXPECT_EQ(clocks[1].height, 576 - 384);

    SetUp();
    m.B_Clock[0].ClockLabelFlags = 0x0B; // a bitmap label
    m.B_Clock[0].ClockLabelSize = 9;     // out of the table: read as size 0
    ASSERT_EQ(Upload(0x20070101), 1);
    clocks = Clocks();
    ASSERT_EQ(clocks.size(), 2u);
    EXPECT_EQ(clocks[0].height, 570 - 20 - 380);
}

} // namespace

} // namespace epc1_font_upload_device_tests
