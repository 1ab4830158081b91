// The SDRAM clock delay tool against an emulated RUV-8004: the controls after opening and Read, the
// delays sent live per process (register 0x26), Default, and Save into the ExData record checked with
// Python's crcmod.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/emulator_link.h"
#include "common/temp_dir.h"
#include "engineering/sdram_clock_delay.h"
#include "firmware/module_info_record.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace sdram_clock_delay_tests {

namespace {

using Bytes = std::vector<uint8_t>;
using Sent = std::vector<std::pair<int, int>>; // process, delay

class SDRAMClockDelay : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(emu.Start());
        zolemu::ModuleSetup setup;
        setup.style = 15;
        setup.versionText = "N5.00.01 08/31/2007 M1.00.00 08/31/2007 ";
        model.SetModule(2, setup);
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[1], emu, 3000));
        G_ZOLNet[1].m_Style[2] = 15;
        G_ZOLNet[1].m_BIOSver[2] = 0x20070831;
        G_ZOLNet[1].m_ConnectToPcID = 2; // the module the PC reaches: the record goes as its file
        G_V = {1, 2, 0};
        ModuleInfoTexts t;
        t.serial = "SN-0001";
        t.alias = "Hall";
        Bytes r = WriteExData(t, ExDataForm::Series8000, {});
        r[316] = 5, r[317] = 6, r[318] = 0, r[319] = 31, r[320] = 0;
        SealExData(r, ExDataForm::Series8000);
        record = r;
        model.SetMemory(2, 6, 30, 4, record);
    }
    void TearDown() override {
        G_ZOLNet[1].m_ConnectToPcID = 0;
        DisconnectDataLink(G_ZOLNet[1]);
        emu.Stop();
    }
    // The delays sent since the last call: the frames 74 p 26 v, once `expect` of them arrived (or
    // after a short wait).
    Sent Delays(size_t expect = 0) {
        Sent out;
        for (int round = 0; round < 50; ++round) {
            out.clear();
            for (const auto& f : emu.Frames())
                if (f.valid && f.data.size() >= 4 && f.data[0] == 0x74 && f.data[2] == 0x26)
                    out.emplace_back(f.data[1], f.data[3]);
            if (expect && out.size() >= expect) break;
            guikit::ProcessEvents(10);
        }
        emu.ClearRecords();
        return out;
    }
    void Scroll(CDialog& d, int bar, UINT code, int pos = 0) {
        d.SendMessage(WM_HSCROLL, MAKEWPARAM(code, pos), LPARAM(d.GetDlgItem(bar)->GetSafeHwnd()));
    }
    // Runs the dialog; the boxes asked, in order.
    std::vector<std::string> Run(const std::function<void(D_SDRAMClockDelay&)>& script,
                                 std::vector<int> answers = {}) {
        guikit::DialogAnswers boxes;
        for (int a : answers)
            boxes.Push(a);
        D_SDRAMClockDelay d(nullptr);
        guikit::RunModal(d, [&](CDialog&) { script(d); });
        std::vector<std::string> texts;
        for (const auto& r : boxes.Asked())
            texts.push_back(r.text);
        return texts;
    }
    Bytes record;
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
};

// After opening only Read leads on; Read shows the stored delays and enables the rest; a bar at 0
// stepped left and one at 31 paged right send nothing; thumb tracking sends each step; Default sends
// 19 to processes 0-3 in order, and OK then asks whether to save.
TEST_F(SDRAMClockDelay, ReadThenLiveDelaysAndDefault) {
    const auto boxes = Run([&](D_SDRAMClockDelay& d) {
        for (int id : {1005, 1484, 1740, 1741, 1742, 1743})
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_TRUE(d.GetDlgItem(1006)->IsWindowEnabled());
        guikit::Click(&d, 1006);
        EXPECT_EQ(d.GetDlgItemText(1736), "5");
        EXPECT_EQ(d.GetDlgItemText(1739), "31");
        EXPECT_EQ(d.Control<CScrollBar>(1741)->GetScrollPos(), 6);
        for (int id : {1005, 1484, 1740, 1743})
            EXPECT_TRUE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        Delays();
        Scroll(d, 1742, SB_LINELEFT);
        Scroll(d, 1743, SB_PAGERIGHT);
        EXPECT_TRUE(Delays().empty());
        for (int pos : {7, 8, 9})
            Scroll(d, 1740, SB_THUMBTRACK, pos);
        Scroll(d, 1741, SB_PAGELEFT);
        EXPECT_EQ(Delays(4), (Sent{{0, 7}, {0, 8}, {0, 9}, {1, 2}}));
        EXPECT_EQ(d.GetDlgItemText(1737), "2");
        guikit::Click(&d, 1484);
        EXPECT_EQ(Delays(4), (Sent{{0, 19}, {1, 19}, {2, 19}, {3, 19}}));
        EXPECT_EQ(d.GetDlgItemText(1738), "19");
        guikit::SaveScreenshot(&d, "sdram_clock_delay");
        guikit::Click(&d, IDOK); // asks after Default; Cancel closes without saving
    });
    EXPECT_EQ(boxes, std::vector<std::string>{"Delay Value had change. Save it to flash?"});
    EXPECT_FALSE(store.File(2, "KV-RUV-FLASH-30.OSD"));
}

// Save uploads the record the module holds with the edits' values at 316-319 ("abc" gives 0, 259 its
// low byte), 320 = 1, 321 = '0' and the CRC crcmod computes; OK after Save does not ask.
TEST_F(SDRAMClockDelay, SaveWritesTheEditsIntoTheRecord) {
    store.ExpectPackets(326, 65536);
    const auto boxes = Run([&](D_SDRAMClockDelay& d) {
        guikit::Click(&d, 1006);
        d.SetDlgItemText(1736, "abc");
        d.SetDlgItemText(1737, "20");
        d.SetDlgItemText(1738, "259");
        guikit::Click(&d, 1005);
        guikit::Click(&d, IDOK); // nothing changed since the Save: no question
    });
    EXPECT_EQ(boxes, std::vector<std::string>{"Update Module Information Succeed!!"});
    const auto file = store.File(2, "KV-RUV-FLASH-30.OSD");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), 326u);
    EXPECT_EQ(Bytes(file->begin(), file->begin() + 4), (Bytes{0x42, 1, 0, 0}));
    const Bytes saved(file->begin() + 4, file->end());
    EXPECT_EQ(Bytes(saved.begin() + 316, saved.begin() + 322), (Bytes{0, 20, 3, 31, 1, '0'}));
    EXPECT_EQ(Bytes(saved.begin() + 10, saved.begin() + 316),
              Bytes(record.begin() + 10, record.begin() + 316))
        << "the rest of the record kept";

    TempDir dir;
    const std::string path = dir.file("record.bin");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()), 322);
    const std::string check = "/usr/bin/python3 -c \"import sys, struct, crcmod.predefined; "
                              "r = open(sys.argv[1], 'rb').read(); "
                              "sys.exit(0 if struct.unpack_from('<H', r, 8)[0] == "
                              "crcmod.predefined.mkCrcFun('crc-16')(r[10:322]) else 1)\" '" +
                              path + "'";
    EXPECT_EQ(std::system(check.c_str()), 0) << "python3-crcmod";
}

// Save without a sound record says why and writes nothing; firmware before 2005-11-30 gets the gate.
TEST_F(SDRAMClockDelay, SaveNeedsASoundRecordAndNewEnoughFirmware) {
    Bytes bad = record;
    bad[40] ^= 1;
    model.SetMemory(2, 6, 30, 4, bad);
    auto boxes = Run([&](D_SDRAMClockDelay& d) {
        guikit::Click(&d, 1006); // Read takes the record unchecked
        EXPECT_EQ(d.GetDlgItemText(1739), "31");
        guikit::Click(&d, 1005);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(boxes, std::vector<std::string>{"Check CRC16 Error!!"});
    EXPECT_FALSE(store.File(2, "KV-RUV-FLASH-30.OSD"));

    G_ZOLNet[1].m_BIOSver[2] = 0x20051129;
    boxes = Run([&](D_SDRAMClockDelay& d) {
        guikit::Click(&d, 1006);
        EXPECT_FALSE(d.GetDlgItem(1005)->IsWindowEnabled()) << "Save stays out of reach";
        EXPECT_FALSE(d.GetDlgItem(1740)->IsWindowEnabled());
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(boxes, std::vector<std::string>{"Please Update Firmware to 11.30.2005 or later Version!!"});
}

} // namespace

} // namespace sdram_clock_delay_tests
