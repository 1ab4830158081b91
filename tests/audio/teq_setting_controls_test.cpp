// The TEQ Setting dialog's meter and output controls: the channel, the ballistics selection, the
// colour pickers answered by the script, the scale check boxes, and the two Update buttons against an
// emulated TEQ-8000 (the single meter's frame read with Python's struct, the colours' RUV_ANY 25).
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/emulator_link.h"
#include "common/temp_dir.h"
#include "ctrl_zol/czol_net.h"
#include "teq_setting_fixture.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace teq_setting_controls_tests {
namespace {

using namespace teq_setting_test;

class TEQSettingControls : public TEQSetting {
  public:
    void Connect() {
        ASSERT_TRUE(emu.Start());
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink], emu, 3000));
        connected = true;
        G_ZOLNet[kLink].m_Style[kID] = 19;
        store.SetStyle(kID, 19);
    }
    void TearDown() override {
        if (connected) {
            DisconnectDataLink(G_ZOLNet[kLink]);
            emu.Stop();
        }
        G_ZOLNet[kLink].m_Style[kID] = 0;
        TEQSetting::TearDown();
    }
    // The valid frames the board received.
    std::vector<std::vector<uint8_t>> Frames() {
        guikit::ProcessEvents(20);
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : emu.Frames())
            if (f.valid) out.push_back(f.raw);
        return out;
    }
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
    bool connected = false;
};

// "Channel" sets or clears bit 0x20 of the current meter's source; slot 255 is an ordinary slot.
TEST_F(TEQSettingControls, ChannelSetsTheRightBit) {
    Date(kOld);
    std::vector<M> meters;
    for (int i = 0; i < 256; ++i)
        meters.push_back({0, i, 10 * i, 6, 635, 3});
    Module().B_SubIdCount = 4;
    Group(0, 0, meters, 1);
    Open(0, [&](D_TEQSetting& d) {
        guikit::PickRow(&d, 1831, 1);
        EXPECT_EQ(d.Item(0, 0).source, 0x23);
        guikit::PickRow(&d, 1831, 0);
        EXPECT_EQ(d.Item(0, 0).source, 0x03);
        d.m_CurSlot = 255;
        guikit::PickRow(&d, 1831, 1);
        EXPECT_EQ(d.Item(0, 255).source, 0x23);
        EXPECT_EQ(d.m_UpToDate, 0);
    });
}

// The split list stores index 0 whatever is chosen; the normal one the choice.
TEST_F(TEQSettingControls, BallisticsSelection) {
    for (const bool split : {true, false}) {
        SCOPED_TRACE(split);
        Module().B_TEQInputCount = split ? 8 : 16;
        Module().B_TEQBankMode = split ? 0 : 3;
        Group(0, 0, Levels(2, 0), 1);
        Open(0, [&](D_TEQSetting& d) {
            guikit::PickRow(&d, 2042, 1);
            EXPECT_EQ(d.m_Ballistics, split ? 0 : 1);
            EXPECT_EQ(d.m_UpToDate, 0);
        });
    }
}

// The colour dialog, answered by the script: a black scale colour is stored as 1, 1, 1; Cancel keeps
// the colour.
TEST_F(TEQSettingControls, ColourPickers) {
    Group(0, 0, Levels(2, 0), 1);
    Open(0, [&](D_TEQSetting& d) {
        guikit::DialogAnswers answers;
        UserDialogAnswer black;
        black.colour = RGB(0, 0, 0);
        answers.Push(black);
        UserDialogAnswer red;
        red.colour = RGB(200, 10, 20);
        answers.Push(red);
        answers.Push(IDCANCEL);
        guikit::Click(&d, 2119);
        guikit::Click(&d, 2115);
        guikit::Click(&d, 2116);
        const BYTE* scale = d.Header().ScaleColor;
        EXPECT_EQ(scale[0] * 65536 + scale[1] * 256 + scale[2], 0x010101);
        EXPECT_EQ(d.Header().BackColor[0], 200);
        EXPECT_EQ(d.Header().BackColor[2], 20);
        EXPECT_EQ(d.Header().TextColor[0], 90) << "cancelled";
        ASSERT_EQ(answers.Asked().size(), 3u);
        EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::Colour);
        EXPECT_EQ(answers.Asked()[0].flags & CC_FULLOPEN, CC_FULLOPEN);
    });
}

// The scale boxes set label bits 0x04 and 0x08; the canvas shows or blacks out the strips.
TEST_F(TEQSettingControls, ScaleBoxes) {
    Group(0, 0, Levels(2, 0), 1);
    Open(0, [&](D_TEQSetting& d) {
        const auto strip = [&](int x) {
            guikit::ProcessEvents(10);
            const RECT f = ItemRect(d, 1827);
            return guikit::PixelAt(guikit::Grab(&d), x + 8, f.top + 100) & 0xFFFFFF;
        };
        guikit::Click(&d, 2122);
        EXPECT_EQ(d.Label(0).control & 0x04, 0x04);
        EXPECT_EQ(strip(31), RGB(10, 20, 30));
        guikit::Click(&d, 2122);
        EXPECT_EQ(d.Label(0).control & 0x04, 0);
        EXPECT_EQ(strip(31), RGB(0, 0, 0));
        guikit::Click(&d, 2123);
        EXPECT_EQ(d.Label(0).control & 0x08, 0x08);
        EXPECT_EQ(strip(490), RGB(10, 20, 30));
        EXPECT_EQ(d.m_UpToDate, 0);
    });
}

// The phase button: on an empty slot of a group not starting with a level meter the last two free
// items become the pair (sources 0 and 0x20, source2 0x80 on the second), label byte 49 0xA0; a slot
// that holds a meter keeps it.
TEST_F(TEQSettingControls, PhaseMeterTakesTheLastTwoFreeItems) {
    Group(0, 0, Levels(3, 0), 1);
    Open(0, [&](D_TEQSetting& d) {
        const std::string before(d.m_Meters.begin(), d.m_Meters.end());
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1035, BN_CLICKED), 0); // slot 0 holds a level meter
        EXPECT_EQ(std::string(d.m_Meters.begin(), d.m_Meters.end()) == before, true);
        EXPECT_EQ(d.m_FreeCount, 61);
        guikit::Click(&d, 1860);
        guikit::PickRow(&d, 1819, 1);
        ASSERT_TRUE(Enabled(d, 1035));
        const int last = d.FreeItem(60).MeterID, before2 = d.FreeItem(59).MeterID;
        guikit::Click(&d, 1035);
        EXPECT_EQ(d.SlotKind(1, 0), 3);
        EXPECT_EQ(d.SlotKind(1, 1), 3);
        EXPECT_EQ(d.Item(1, 0).MeterID, last);
        EXPECT_EQ(d.Item(1, 1).MeterID, before2);
        EXPECT_EQ(d.Item(1, 0).source, 0);
        EXPECT_EQ(d.Item(1, 1).source, 0x20);
        EXPECT_EQ(d.Item(1, 1).source2, 0x80);
        EXPECT_EQ(d.Item(1, 0).control, 0xC0);
        EXPECT_EQ(d.Label(1).HeightByte, 0xA0);
        EXPECT_EQ(d.MeterCount(1), 2);
        EXPECT_EQ(d.m_FreeCount, 59);
        EXPECT_EQ(d.m_NoPhase, 0);
        EXPECT_FALSE(Enabled(d, 1035));
        EXPECT_EQ(d.GetDlgItemText(1630), "H 7.22");
    });
}

// The single meter's Update: one 28-byte frame 55 AA A ~A 15 EA 87 01 01 11, the item, 00, read
// back with Python's struct; the module is marked touched.
TEST_F(TEQSettingControls, SingleMeterUpdateSendsTheItem) {
    Connect();
    Group(0, 0, {{0, 7, 300, 8, 600, 0x25, 200, 30, 9}}, 1);
    Open(0, [&](D_TEQSetting& d) {
        emu.ClearRecords();
        guikit::Click(&d, 1880);
        EXPECT_EQ(d.m_ModuleTouched, 1);
    });
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    const std::vector<uint8_t>& f = frames[0];
    ASSERT_EQ(f.size(), 28u);
    const int address = (kID << 4) | 0x0F;
    EXPECT_EQ(
        std::vector<uint8_t>(f.begin(), f.begin() + 10),
        (std::vector<uint8_t>{0x55, 0xAA, uint8_t(address), uint8_t(~address), 0x15, 0xEA, 0x87, 1, 1, 17}));
    EXPECT_EQ(f[27], 0);
    TempDir dir;
    std::ofstream(dir.file("item.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(f.data() + 10), 17);
    std::ofstream(dir.file("read.py")) << "import struct\n"
                                          "f = struct.unpack('>BBHHHHHBBBBB', open('"
                                       << dir.file("item.bin")
                                       << "', 'rb').read())\n"
                                          "print(' '.join(str(v) for v in f))\n";
    ASSERT_EQ(
        std::system((std::string(DEBIAN_PYTHON) + " " + dir.file("read.py") + " > " + dir.file("o")).c_str()),
        0);
    std::string line;
    std::getline(std::ifstream(dir.file("o")), line);
    EXPECT_EQ(line, "128 7 300 12 8 184 600 37 0 200 30 9");
}

// The colour Update after 0x20090101 recolours and sends RUV_ANY 25 with Back, Scale, Text; at or
// before that date it does nothing.
TEST_F(TEQSettingControls, ColourUpdateByDate) {
    Connect();
    for (const DWORD date : {0x20090102u, 0x20090101u}) {
        SCOPED_TRACE(date);
        Date(date);
        Group(0, 0, Levels(2, 0), 1);
        Open(0, [&](D_TEQSetting& d) {
            guikit::DialogAnswers answers;
            UserDialogAnswer green;
            green.colour = RGB(0, 128, 0);
            answers.Push(green);
            guikit::Click(&d, 2115);
            emu.ClearRecords();
            guikit::Click(&d, 1881);
            EXPECT_EQ(d.m_ModuleTouched, date > 0x20090101u ? 1 : 0);
            EXPECT_EQ(guikit::PixelAt(d.LegendBitmap().Image(), 8, 100) & 0xFFFFFF,
                      date > 0x20090101u ? RGB(0, 128, 0) : RGB(10, 20, 30));
        });
        const auto frames = Frames();
        if (date > 0x20090101u) {
            ASSERT_EQ(frames.size(), 1u);
            const std::vector<uint8_t>& f = frames[0];
            ASSERT_GE(f.size(), 17u);
            EXPECT_EQ(f[6], 0x82);
            EXPECT_EQ(f[7], 25);
            EXPECT_EQ(std::vector<uint8_t>(f.begin() + 8, f.begin() + 17),
                      (std::vector<uint8_t>{0, 128, 0, 200, 210, 220, 90, 100, 110}));
        } else {
            EXPECT_TRUE(frames.empty());
        }
    }
}

} // namespace
} // namespace teq_setting_controls_tests
