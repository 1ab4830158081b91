// The analog clock of a ZOL-8000 preset takes its size from the module, asked over a real link to the
// module emulator.
#include <chrono>
#include <thread>

#include "common/emulator_link.h"
#include "ctrl_zol/command_frame.h"
#include "preset_fixture.h"
#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

namespace preset_test::preset_analog_clock_tests {
namespace {

constexpr int kWaitMs = 3000;

class AnalogClockPreset : public PresetTest {
  protected:
    // One link to the emulator for the whole suite: closing a link takes its two-second shutdown.
    static void SetUpTestSuite() {
        emu = std::make_unique<zolemu::Emulator>();
        // The model works on the emulator it is given, so it is made after it and released before
        // it in TearDownTestSuite.
        model = std::make_unique<zolemu::ModuleModel>(*emu);
        model->SetIdentification({});
        ASSERT_TRUE(emu->Start());
        G_ZOLNet[kLink].m_Style[kId] = 17;
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink], *emu, kWaitMs));
    }
    static void TearDownTestSuite() {
        CZOL_Net& net = G_ZOLNet[kLink];
        DisconnectDataLink(net);
        net.m_Style[kId] = 0;
        model.reset();
        emu.reset();
    }
    void SetUp() override {
        PresetTest::SetUp();
        Module(17, 0);
        G_PresetZOL8000.header[3] = 2; // 1024 x 768
        G_PresetZOL8000.header[5] = 99;
        G_PresetZOL8000.header[28] = 0x41; // shown, analog
        // The rectangle in the header is 100, 50 to 130, 60. Its right and bottom edges are what
        // remains when the module gives no size.
        PutBE(G_PresetZOL8000.header + 20, 100);
        PutBE(G_PresetZOL8000.header + 22, 50);
        PutBE(G_PresetZOL8000.header + 24, 130);
        PutBE(G_PresetZOL8000.header + 26, 60);
        M().B_ClockFont = 1;
        // Drops the frames of the connection and of earlier tests, so that the tests count only
        // their own.
        emu->ClearRecords();
    }
    // The module's analog clock table: entry k at 4k + 5 of the flash, its index at 4.
    void ClockTable(int k, uint32_t width, uint32_t height) {
        zolemu::ModuleSetup setup;
        setup.style = 17;
        model->SetModule(kId, setup);
        model->SetMemory(kId, 6, 0x38, 4, {static_cast<uint8_t>(k)});
        std::vector<uint8_t> size(8);
        for (int b = 0; b < 4; ++b) {
            size[b] = static_cast<uint8_t>(width >> (8 * b));
            size[4 + b] = static_cast<uint8_t>(height >> (8 * b));
        }
        model->SetMemory(kId, 6, 0x38, static_cast<uint32_t>(4 * k + 5), size);
    }
    // Static because the suite-wide setup has no test object to store them in.
    static inline std::unique_ptr<zolemu::Emulator> emu;
    static inline std::unique_ptr<zolemu::ModuleModel> model;
};

TEST_F(AnalogClockPreset, SizeReadFromTheModule) {
    SetDates(0x20090101, 0);
    ClockTable(3, 256, 192);
    UpdataLoadIDImageData_ZOL8000(kLink, kId, 0);
    const tclock& c = M().B_Clock[0];
    EXPECT_DOUBLE_EQ(c.ClockRate[0], 100 / 1024.0);
    EXPECT_DOUBLE_EQ(c.ClockRate[1], 50 / 766.0);
    // Left and top come from the header, and the module's size is added to them: 100 + 256 = 356
    // here and 50 + 192 = 242 below.
    EXPECT_DOUBLE_EQ(c.ClockRate[2], 356 / 1024.0);
    EXPECT_DOUBLE_EQ(c.ClockRate[3], 242 / 768.0);
    // Two reads are expected, first the table index and then the entry it points to. They arrive
    // on the link in their own time, so the test waits before it counts.
    ASSERT_TRUE(emu->WaitFrames(2, kWaitMs));
    const auto frames = emu->Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].id, kId);
    EXPECT_EQ(frames[1].data[4], 4 * 3 + 5); // the entry's address
}

TEST_F(AnalogClockPreset, FailedQueryKeepsTheHeaderRectangle) {
    SetDates(0x20090101, 0);
    zolemu::ModuleSetup setup;
    setup.style = 17;
    setup.status = 0; // every read refused
    model->SetModule(kId, setup);
    // The refused query must not spoil the clock: the right and bottom edges stay at the header's
    // 130 and 60.
    UpdataLoadIDImageData_ZOL8000(kLink, kId, 0);
    EXPECT_DOUBLE_EQ(M().B_Clock[0].ClockRate[2], 130 / 1024.0);
    EXPECT_DOUBLE_EQ(M().B_Clock[0].ClockRate[3], 60 / 768.0);
}

TEST_F(AnalogClockPreset, OlderFirmwareAsksNothing) {
    SetDates(0x20060321, 0);
    // The table is filled all the same. Had the module been asked, the right edge would be 356 and
    // not 130.
    ClockTable(0, 256, 192);
    UpdataLoadIDImageData_ZOL8000(kLink, kId, 0);
    EXPECT_DOUBLE_EQ(M().B_Clock[0].ClockRate[2], 130 / 1024.0);
    // Gives a frame sent by mistake time to arrive. Without the pause the list could be empty just
    // because it was read too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(emu->Frames().empty());
}

} // namespace
} // namespace preset_test::preset_analog_clock_tests
