// What a meter window sends to an emulated TEQ module over loopback TCP: the meter list upload and
// its announcement, then the label frame; placing alone sends nothing.
#include <algorithm>
#include <vector>

#include "../controlwnd/trace_capture.h"
#include "common/emulator_link.h"
#include "meter_fixture.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace audio_test::meter_wire_tests {
namespace {

constexpr uint32_t kWindowBase = 0x10000;

class MeterWire : public MeterTest {
  protected:
    void SetUp() override {
        MeterTest::SetUp();
        ASSERT_TRUE(emu.Start());
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink], emu, 3000));
        G_ZOLNet[kLink].m_Style[kID] = 19;
        store.SetStyle(kID, 19);
        store.SetWindowBase(kID, kWindowBase);
        Dates(0x20090101, 0x20090101);
    }
    void TearDown() override {
        DisconnectDataLink(G_ZOLNet[kLink]);
        emu.Stop();
        MeterTest::TearDown();
    }
    std::vector<zolemu::ReceivedFrame> Frames() {
        std::vector<zolemu::ReceivedFrame> out;
        for (auto& f : emu.Frames())
            if (f.valid && !f.data.empty() && (f.data[0] == 0x87 || f.data[0] == 0x86)) out.push_back(f);
        return out;
    }
    // Frame 11 bytes "55 AA A ~A 04 FB 87 00 n 11 00".
    static void ExpectMeterFrame(const zolemu::ReceivedFrame& f, int n) {
        ASSERT_EQ(f.raw.size(), 11u);
        EXPECT_EQ(f.raw[0], 0x55);
        EXPECT_EQ(f.raw[1], 0xAA);
        EXPECT_EQ(f.raw[2], kID << 4 | 0x0F);
        EXPECT_EQ(f.raw[3], uint8_t(~f.raw[2]));
        EXPECT_EQ(std::vector<uint8_t>(f.raw.begin() + 4, f.raw.end()),
                  (std::vector<uint8_t>{0x04, 0xFB, 0x87, 0x00, uint8_t(n), 0x11, 0x00}));
    }
    // Frame 63 bytes "55 AA A ~A 38 C7 86 01 01 33 sid <51 bytes> 00".
    static void ExpectLabelFrame(const zolemu::ReceivedFrame& f, const W_AnalogMeterWnd& w) {
        ASSERT_EQ(f.raw.size(), 63u);
        EXPECT_EQ(std::vector<uint8_t>(f.raw.begin() + 4, f.raw.begin() + 10),
                  (std::vector<uint8_t>{0x38, 0xC7, 0x86, 0x01, 0x01, 0x33}));
        EXPECT_EQ(std::vector<uint8_t>(f.raw.begin() + 11, f.raw.begin() + 62),
                  std::vector<uint8_t>(w.m_LabelInfo.begin(), w.m_LabelInfo.end()));
        EXPECT_EQ(f.raw[62], 0x00);
    }
    std::vector<uint8_t> Uploaded(size_t n) {
        return model.Memory(kID, 8, kWindowBase >> 16, kWindowBase & 0xFFFF, n);
    }

    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
};

TEST_F(MeterWire, RescaleEnableLabelAndStyleSendMetersThenLabel) {
    W_AnalogMeterWnd& w = Window(0, 3, 196, 152, 128, 192, 287, 48);
    w.InitWindow();
    w.MoveToMeterInfo();
    w.RescaleMeterInfo(1920, 1080, FALSE);
    EXPECT_TRUE(Frames().empty());

    w.RescaleMeterInfo(1024, 768, TRUE);
    auto frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    ExpectMeterFrame(frames[0], 3);
    ExpectLabelFrame(frames[1], w);
    EXPECT_EQ(Uploaded(3 * 17), std::vector<uint8_t>(w.m_MeterInfo.begin(), w.m_MeterInfo.begin() + 3 * 17));

    emu.ClearRecords();
    w.EnableLabel(FALSE); // only the label
    frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    ExpectLabelFrame(frames[0], w);
    EXPECT_EQ(w.Label().control & 0x80, 0);

    emu.ClearRecords();
    w.EnableLabel(TRUE);
    frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    ExpectMeterFrame(frames[0], 3);
    ExpectLabelFrame(frames[1], w);

    const BYTE fc[3] = {255, 255, 0}, bc[3] = {0, 0, 128};
    emu.ClearRecords();
    w.SetLabelStyle(2, fc, bc); // still fits: only the label
    frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    ExpectLabelFrame(frames[0], w);

    W_AnalogMeterWnd& low = Window(1, 2, 196, 960, 128, 192, 1095, 32);
    low.InitWindow();
    emu.ClearRecords();
    low.SetLabelStyle(4, fc, bc); // no longer fits: moved up, meters then label
    frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    ExpectMeterFrame(frames[0], 2);
    ExpectLabelFrame(frames[1], low);
    EXPECT_EQ(low.LabelY() + low.LabelHeight(), 1079);
}

// 256 meters do not fit the frame's count byte: the command is refused and traced, nothing of the
// meters reaches the module, the label still goes and the records stay as they were.
TEST_F(MeterWire, AWindowOf256MetersIsRefusedAndTraced) {
    TraceCapture trace;
    W_AnalogMeterWnd& w = Window(0, 256, 196, 152, 128, 192, 287, 48);
    w.InitWindow();
    emu.ClearRecords();
    w.RescaleMeterInfo(1920, 1080, TRUE);
    const std::vector<uint8_t> kept(w.m_MeterInfo.begin(), w.m_MeterInfo.begin() + 256 * 17);
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    ExpectLabelFrame(frames[0], w);
    EXPECT_EQ(Uploaded(17), std::vector<uint8_t>(17, 0)) << "no meter list uploaded";
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has("AWnd 0 TEQ_SetMeter_8000 refused: 256 meters"); }));
    EXPECT_EQ(w.Header().MetersPerWindow[0], 256);
    EXPECT_EQ(std::vector<uint8_t>(w.m_MeterInfo.begin(), w.m_MeterInfo.begin() + 256 * 17), kept);

    // 255 meters are announced.
    W_AnalogMeterWnd& most = Window(1, 255, 196, 152, 128, 192, 287, 48);
    most.InitWindow();
    emu.ClearRecords();
    most.RescaleMeterInfo(1920, 1080, TRUE);
    ASSERT_EQ(Frames().size(), 2u);
    ExpectMeterFrame(Frames()[0], 255);
}

} // namespace
} // namespace audio_test::meter_wire_tests
