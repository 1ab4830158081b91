// TEQ Setup's OK and Cancel against an emulated TEQ-8000: what reaches the board with nothing edited,
// the windows' meter and label uploads after an edit on old firmware, the group-0 window kept and an
// empty new group dropped, and Cancel without and with a touched module.
#include <QAbstractSlider>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "audio/teq_setting_dialog.h"
#include "common/temp_dir.h"
#include "guikit/gui_kit.h"
#include "module_params_fixture.h"
#include "moduledb/groups/group_table.h"
#include "trace_capture.h"

namespace teq_setting_apply_tests {
namespace {

using namespace controlwnd_test;

constexpr UINT kTEQSetup = 33129;

class TEQSettingApply : public ModuleParams {
  protected:
    // Module 0, a TEQ-8000 at `bios` with `outputs` outputs, its control window made.
    tmodule& TEQ(DWORD bios, int outputs = 1) {
        tmodule& m = Module(19, bios, 0, outputs);
        Window();
        for (auto& row :
             G_pTEQMeterWnd[kLink][0]) // the windows the control window made: the tests make theirs
            for (auto& w : row)
                w.reset();
        for (int s = 0; s < kOutputs; ++s)
            m.B_TEQInNSid[s] = static_cast<BYTE>(s);
        return m;
    }
    // Window g of sub-ID 0 holding `n` level meters with IDs first.., in a header of `groups` groups.
    CountingMeter* Group(int g, int n, int first, int groups, int width = 8) {
        std::vector<int> counts(static_cast<size_t>(g + 1), 0);
        counts[static_cast<size_t>(g)] = n;
        CountingMeter* w = Meter(0, g, counts, 0x0F);
        teq::tteqheader& h = TEQHeader(w->m_PresetHeader.data());
        h.GroupCount = groups;
        const BYTE colours[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        std::memcpy(h.BackColor, colours, 9);
        h.Options = 4;
        for (int i = 0; i < n; ++i) {
            teq::tmeter& m = TEQMeter(w->m_MeterInfo.data() + i * kTEQMeterSize);
            m.control = 0x80;
            m.MeterID = static_cast<BYTE>(first + i);
            m.X = 100 + (width + 4) * i;
            m.Y = 40;
            m.W = width;
            m.H = 184;
            m.ZVU = 635;
        }
        teq::tlabel& label = TEQLabel(w->m_LabelInfo.data());
        label.control = 0x80;
        label.LabelID = static_cast<BYTE>(g);
        return w;
    }
    // A real meter window for group g, with the records of `like`.
    AnalogMeterWindow* RealWindow(int g, const AnalogMeterWindow& like) {
        auto w = G_pControlWnd->CreateAnalogMeterWnd(kLink, 0, 0, g);
        w->m_PresetHeader = like.m_PresetHeader;
        w->m_LabelInfo = like.m_LabelInfo;
        w->m_MeterInfo = like.m_MeterInfo;
        w->InitWindow();
        AnalogMeterWindow* p = w.get();
        G_pTEQMeterWnd[kLink][0][0][g] = std::move(w);
        return p;
    }
    // TEQ Setup with the dialog driven by `script`.
    void Setup(const std::function<void(D_TEQSetting&)>& script) {
        emu.ClearRecords();
        twinEmu.ClearRecords();
        CDialog::SetModalObserver([&](CDialog& d) {
            guikit::ProcessEvents(5);
            script(dynamic_cast<D_TEQSetting&>(d));
        });
        Command(kTEQSetup);
        CDialog::SetModalObserver(nullptr);
    }
};

// OK with nothing edited: on new firmware only test mode, colours and ballistics, and the two trace
// lines; on old firmware nothing, and no window changes.
TEST_F(TEQSettingApply, OkWithNothingEdited) {
    for (const DWORD bios : {0x20090101u, 0x20080101u}) {
        SCOPED_TRACE(bios);
        TEQ(bios);
        CountingMeter* w0 = Group(0, 2, 0, 1);
        TraceCapture traces;
        Setup([](D_TEQSetting& d) { guikit::Click(&d, IDOK); });
        if (bios == 0x20090101u) {
            ExpectSameFrames([](CZOL_Net& t) {
                BYTE test = 0, colours[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, options = 4;
                t.RUV_ANY(0, 0x20, &test, 0);
                t.RUV_ANY(0, 0x19, colours, 0);
                t.RUV_ANY(0, 0x14, &options, 0);
            });
            std::string labels, meters;
            for (const std::string& line : traces.Lines()) {
                if (line.rfind("Label Use ID :", 0) == 0) labels = line;
                if (line.rfind("Meter Use ID :", 0) == 0) meters = line;
            }
            EXPECT_EQ(labels, "Label Use ID :\n0 : 1  ");
            EXPECT_EQ(meters, "Meter Use ID :\n0 : 1 \n1 : 1 Use Meter Tol 2 \n ");
        } else {
            EXPECT_TRUE(emu.Frames().empty());
        }
        EXPECT_EQ(w0->rescales, 0);
        EXPECT_EQ(w0->moves, 1) << "the opener's MoveToMeterInfo";
        G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
        G_FoundCount[kLink] = 0;
    }
}

// Old firmware after an edit: each window sends its meters (0x87), then its label (0x86).
TEST_F(TEQSettingApply, OldFirmwareWindowsSendMetersThenLabel) {
    TEQ(0x20080101);
    CountingMeter* like0 = Group(0, 3, 0, 2, 6);
    RealWindow(0, *like0);
    CountingMeter* like1 = Group(1, 2, 10, 2, 6);
    RealWindow(1, *like1);
    store.ClearTEQBlocks();
    Setup([](D_TEQSetting& d) {
        static_cast<QAbstractSlider*>(d.GetDlgItem(1818)->GetWidget())->setSliderPosition(16);
        guikit::ProcessEvents(2);
        EXPECT_EQ(d.m_UpToDate, 0);
        guikit::Click(&d, IDOK);
    });
    std::vector<std::string> blocks;
    for (const zolemu::TEQBlock& b : store.TEQBlocks())
        blocks.push_back((b.label ? "labels " : "meters ") + std::to_string(b.records.size()));
    EXPECT_EQ(blocks, (std::vector<std::string>{"meters 3", "meters 2"}));
    EXPECT_EQ(store.TEQSingles().size(), 2u) << "one label each";
    std::vector<int> commands;
    for (const auto& f : Raw(emu))
        if (f.size() > 7 && (f[6] == 0x86 || f[6] == 0x87)) commands.push_back(f[6]);
    EXPECT_EQ(commands, (std::vector<int>{0x87, 0x86, 0x87, 0x86}));
    guikit::ProcessEvents(20);
    guikit::SaveScreenshot(G_pControlWnd, "teq_setting_ok_meter_windows");
    for (int g = 0; g < 2; ++g) {
        const AnalogMeterWindow& w = *G_pTEQMeterWnd[kLink][0][0][g];
        EXPECT_EQ(TEQHeader(w.m_PresetHeader.data()).GroupCount, 2);
        EXPECT_EQ(TEQHeader(w.m_PresetHeader.data()).MetersPerGroup[g], g == 0 ? 3 : 2);
        EXPECT_EQ(TEQMeter(const_cast<BYTE*>(w.m_MeterInfo.data())).MeterID, g == 0 ? 0 : 10);
    }
}

// Old firmware with "Width": a group wider than the output is named, and the dialog stays open with
// its edits.
TEST_F(TEQSettingApply, OldFirmwareWidthRefusalKeepsTheDialogOpen) {
    tmodule& m = TEQ(0x20080101);
    m.B_OutputSize[0] = {100, 480};
    Group(0, 4, 0, 2, 6);
    Group(1, 20, 10, 2, 6);
    bool stillOpen = false;
    int kept = 0;
    Setup([&](D_TEQSetting& d) {
        d.CheckDlgButton(1870, BST_CHECKED);
        guikit::Click(&d, IDOK);
        stillOpen = d.GetSafeHwnd() != nullptr && d.IsWindowVisible();
        for (int s = 0; s < 512; ++s)
            if (d.SlotKind(1, s) != 255) ++kept;
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(kept, 20);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Teq Group 2, Meters position surpass the monitor boundary!! ");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].flags & 0xF0u, 0x10u);
    EXPECT_TRUE(emu.Frames().empty());
}

// New firmware: a group added since the opening lands at X = 16 x slot after its left strip, Y 12,
// H 184, its label marked new; a group past the right edge moves left until it fits.
TEST_F(TEQSettingApply, NewFirmwarePlacement) {
    TEQ(0x20090101);
    CountingMeter* w0 = Group(0, 4, 0, 1);
    for (int i = 0; i < 4; ++i)
        TEQMeter(w0->m_MeterInfo.data() + i * kTEQMeterSize).X = 1900 + 12 * i;
    TEQLabel(w0->m_LabelInfo.data()).HeightByte = 2;
    std::vector<int> x0, x1;
    int y1 = 0, h1 = 0, byte49 = 0;
    Setup([&](D_TEQSetting& d) {
        guikit::Click(&d, 1860);
        guikit::Click(&d, 1032);
        guikit::Click(&d, 1032);
        guikit::Click(&d, IDOK);
        for (int s = 0; s < 4; ++s)
            x0.push_back(d.Item(0, s).X);
        for (int s = 0; s < 2; ++s)
            x1.push_back(d.Item(1, s).X);
        y1 = d.Item(1, 0).Y;
        h1 = d.Item(1, 0).H;
    });
    const int W = G_Module[kLink][0].B_OutputSize[0].width; // 4 meters end 4 pixels inside the output
    EXPECT_EQ(x0, (std::vector<int>{W - 60, W - 44, W - 28, W - 12}));
    EXPECT_EQ(x1, (std::vector<int>{16, 32}));
    EXPECT_EQ(y1, 12);
    EXPECT_EQ(h1, 184);
    ASSERT_NE(G_pTEQMeterWnd[kLink][0][0][1], nullptr);
    byte49 = G_pTEQMeterWnd[kLink][0][0][1]->m_LabelInfo[49];
    EXPECT_EQ(byte49 & 0xC2, 0xC2);
    EXPECT_EQ(TEQHeader(G_pTEQMeterWnd[kLink][0][0][0]->m_PresetHeader.data()).GroupCount, 2);
}

// Update with "Width" and a pitch too large names the group and changes nothing.
TEST_F(TEQSettingApply, UpdateWidthRefusalChangesNothing) {
    tmodule& m = TEQ(0x20080101);
    m.B_OutputSize[0] = {100, 480};
    Group(0, 4, 0, 2, 6);
    CountingMeter* w1 = Group(1, 20, 10, 2, 6);
    Setup([&](D_TEQSetting& d) {
        d.CheckDlgButton(1870, BST_CHECKED);
        guikit::Click(&d, 1886);
        EXPECT_EQ(d.m_ModuleTouched, 0);
        guikit::Click(&d, IDCANCEL);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Teq Group 2, Meters position surpass the monitor boundary!! ");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_EQ(w1->moves, 0);
}

// Update lays out and sends every group while the dialog stays open: the unused labels and the free
// meters switched off in one upload each, then each window's meters and label; a one-meter group's
// label is 16 wide. OK then rebuilds nothing; Cancel restores the windows as they were.
TEST_F(TEQSettingApply, UpdateSendsEveryGroupAndCancelRestores) {
    TEQ(0x20080101);
    CountingMeter* like0 = Group(0, 3, 0, 2, 6);
    RealWindow(0, *like0);
    CountingMeter* like1 = Group(1, 1, 10, 2, 6);
    RealWindow(1, *like1);
    store.ClearTEQBlocks();
    int labelW = 0;
    Setup([&](D_TEQSetting& d) {
        guikit::PickRow(&d, 1819, 1);
        guikit::Click(&d, 1032); // slot 0 holds the meter: nothing taken
        d.m_GroupEdited[1] = 1;
        guikit::Click(&d, 1886);
        EXPECT_TRUE(d.GetSafeHwnd() != nullptr && d.IsWindowVisible());
        EXPECT_EQ(d.m_UpToDate, 1);
        EXPECT_EQ(d.m_ModuleTouched, 1);
        EXPECT_EQ(d.m_GroupEdited[1], 0);
        labelW = TEQLabel(G_pTEQMeterWnd[kLink][0][0][1]->m_LabelInfo.data()).W;
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_GE(labelW, 16);
    std::vector<std::string> blocks;
    for (const zolemu::TEQBlock& b : store.TEQBlocks())
        blocks.push_back((b.label ? "labels " : "meters ") + std::to_string(b.records.size()));
    ASSERT_GE(blocks.size(), 4u);
    EXPECT_EQ(blocks[0], "labels 62");
    EXPECT_EQ(blocks[1], "meters 60");
    EXPECT_EQ(blocks[2], "meters 3");
    EXPECT_EQ(blocks[3], "meters 1");
    // Cancel after the Update: the windows hold the opening's meters again.
    const AnalogMeterWindow& w0 = *G_pTEQMeterWnd[kLink][0][0][0];
    EXPECT_EQ(TEQHeader(w0.m_PresetHeader.data()).MetersPerGroup[0], 3);
    EXPECT_EQ(TEQMeter(const_cast<BYTE*>(w0.m_MeterInfo.data())).MeterID, 0);
}

// Update drops a group added and left empty; the current group and the TEQ Group combo then name a
// group that exists, so a meter added next lands in a group Update and OK write, and no meter ID is
// lost.
TEST_F(TEQSettingApply, UpdateAfterADroppedGroupKeepsTheCurrentGroup) {
    TEQ(0x20080101);
    CountingMeter* like0 = Group(0, 3, 0, 2, 6);
    RealWindow(0, *like0);
    CountingMeter* like1 = Group(1, 2, 10, 2, 6);
    RealWindow(1, *like1);
    Setup([&](D_TEQSetting& d) {
        guikit::Click(&d, 1860);
        ASSERT_EQ(d.GroupCount(), 3);
        ASSERT_EQ(d.m_CurGroup, 2);
        guikit::Click(&d, 1886);
        EXPECT_EQ(d.GroupCount(), 2);
        EXPECT_EQ(d.m_CurGroup, 1);
        EXPECT_EQ(d.m_GroupCombo.GetCount(), 2);
        EXPECT_EQ(d.m_GroupCombo.GetCurSel(), 1);
        EXPECT_EQ(d.m_NewGroupPending, 0);
        guikit::Click(&d, 1032);
        int inGroups = 0;
        for (int g = 0; g < d.GroupCount(); ++g)
            for (int s = 0; s < 512; ++s)
                if (d.SlotKind(g, s) != 255) ++inGroups;
        EXPECT_EQ(inGroups + d.m_FreeCount, d.m_Capacity);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(G_pTEQMeterWnd[kLink][0][0][2], nullptr);
    EXPECT_EQ(TEQHeader(G_pTEQMeterWnd[kLink][0][0][0]->m_PresetHeader.data()).GroupCount, 2);
}

// Update with the group's first slot emptied: its first meter stands at the window's start, the next
// one pitch - 2 further, as the width checks measure the row.
TEST_F(TEQSettingApply, UpdatePutsTheFirstMeterAtTheStart) {
    TEQ(0x20080101);
    CountingMeter* like0 = Group(0, 3, 0, 1, 6);
    RealWindow(0, *like0);
    Setup([&](D_TEQSetting& d) {
        ASSERT_EQ(d.m_CurSlot, 0);
        guikit::Click(&d, 1033);
        ASSERT_EQ(d.SlotKind(0, 0), 255);
        const int p = d.m_Pitch[0];
        guikit::Click(&d, 1886);
        EXPECT_EQ(d.Item(0, 1).X, 100);
        EXPECT_EQ(d.Item(0, 2).X, 100 + p - 2);
        guikit::Click(&d, IDOK);
    });
}

// Update after a default layout: the groups flow from the top-left corner, a new row a quarter of the
// output lower when the next group would not fit, and back to the top when the rows run out.
TEST_F(TEQSettingApply, UpdateAfterADefaultLayoutFlowsTheGroups) {
    tmodule& m = TEQ(0x20080101);
    m.B_OutputSize[0] = {100, 400};
    m.B_TEQInputCount = 16;
    CountingMeter* like0 = Group(0, 2, 0, 1, 6);
    RealWindow(0, *like0);
    std::vector<std::string> places;
    Setup([&](D_TEQSetting& d) {
        guikit::PickRow(&d, 1867, 2); // "Layout 3": one group per input, slots 0 and 2
        guikit::Click(&d, 1868);
        ASSERT_EQ(d.GroupCount(), 16);
        ASSERT_TRUE(d.GetDlgItem(1886)->IsWindowEnabled());
        guikit::Click(&d, 1886);
        EXPECT_EQ(d.m_UpToDate, 1);
        for (int g = 0; g < 16; ++g)
            places.push_back(std::to_string(int(d.Item(g, 0).X)) + "," + std::to_string(int(d.Item(g, 0).Y)) +
                             " " + std::to_string(int(d.Item(g, 2).X)));
        guikit::Click(&d, IDOK);
    });
    std::vector<std::string> expected;
    const int columns[3] = {0, 40, 72};
    for (int g = 0; g < 16; ++g) {
        const int x = columns[(g % 12) % 3], y = (g % 12) / 3 * 100;
        expected.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(x + 16));
    }
    EXPECT_EQ(places, expected);
    ASSERT_NE(G_pTEQMeterWnd[kLink][0][0][15], nullptr);
    EXPECT_STREQ(TEQLabel(G_pTEQMeterWnd[kLink][0][0][15]->m_LabelInfo.data()).text, "16");
}

// A phase meter placed in a new group reaches its window through Update as through OK.
TEST_F(TEQSettingApply, UpdateCarriesAPhaseMeter) {
    TEQ(0x20090101);
    CountingMeter* like0 = Group(0, 2, 0, 1);
    RealWindow(0, *like0);
    Setup([&](D_TEQSetting& d) {
        guikit::Click(&d, 1860);
        guikit::PickRow(&d, 1819, 1);
        ASSERT_TRUE(d.GetDlgItem(1035)->IsWindowEnabled());
        guikit::Click(&d, 1035);
        // The button is disabled once the phase meter is placed; its command still runs the Update.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1886, BN_CLICKED), 0);
        EXPECT_EQ(d.m_UpToDate, 1);
        ASSERT_NE(G_pTEQMeterWnd[kLink][0][0][1], nullptr);
        const AnalogMeterWindow& w1 = *G_pTEQMeterWnd[kLink][0][0][1];
        EXPECT_EQ(TEQHeader(const_cast<BYTE*>(w1.m_PresetHeader.data())).MetersPerGroup[1], 2);
        EXPECT_EQ(w1.m_MeterInfo[12], 0x00);
        EXPECT_EQ(w1.m_MeterInfo[kTEQMeterSize + 12], 0x20);
        EXPECT_EQ(w1.m_MeterInfo[kTEQMeterSize + 13], 0x80);
        guikit::Click(&d, IDCANCEL);
    });
    // Cancel restores the opening's windows: what the Update sent is in the board's records.
    bool phase = false;
    for (const zolemu::TEQBlock& b : store.TEQBlocks())
        if (!b.label && b.records.size() == 2 && b.records[1][12] == 0x20 && b.records[1][13] == 0x80)
            phase = true;
    EXPECT_TRUE(phase);
}

// A group added and left empty is dropped by OK; its window is never made.
TEST_F(TEQSettingApply, EmptyNewGroupIsDropped) {
    TEQ(0x20090101);
    Group(0, 2, 0, 1);
    Setup([](D_TEQSetting& d) {
        guikit::Click(&d, 1860);
        EXPECT_EQ(d.GroupCount(), 2);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(G_pTEQMeterWnd[kLink][0][0][1], nullptr);
    EXPECT_EQ(TEQHeader(G_pTEQMeterWnd[kLink][0][0][0]->m_PresetHeader.data()).GroupCount, 1);
}

// After Clear, OK keeps the group-0 window with its label off and no meters.
TEST_F(TEQSettingApply, ClearedOutputKeepsTheGroupZeroWindow) {
    TEQ(0x20090101);
    Group(0, 2, 0, 2);
    Group(1, 2, 5, 2);
    Setup([](D_TEQSetting& d) {
        guikit::Click(&d, 1421);
        guikit::Click(&d, IDOK);
    });
    ASSERT_NE(G_pTEQMeterWnd[kLink][0][0][0], nullptr);
    const AnalogMeterWindow& w = *G_pTEQMeterWnd[kLink][0][0][0];
    EXPECT_EQ(TEQHeader(w.m_PresetHeader.data()).GroupCount, 0);
    EXPECT_EQ(w.m_LabelInfo[0] & 0x80, 0);
    EXPECT_EQ(w.m_MeterInfo[0], 0);
    EXPECT_EQ(G_pTEQMeterWnd[kLink][0][0][1], nullptr);
}

// Cancel without an Update sends nothing and changes no window; from a touched state on the oldest
// firmware it switches off the 64 meters of every board of the group index, IDs b x 64 onwards, and
// the restored header counts the meters in use.
TEST_F(TEQSettingApply, CancelRestoresOnlyATouchedModule) {
    tmodule& m = TEQ(0x20071231, 2);
    m.B_GroupIndex[0] = m.B_GroupIndex[1] = 3;
    CountingMeter* w0 = Group(0, 2, 0, 1, 6);
    Setup([](D_TEQSetting& d) {
        guikit::Click(&d, 1421);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_EQ(w0->moves, 0);
    EXPECT_EQ(TEQHeader(w0->m_PresetHeader.data()).MetersPerGroup[0], 2);
    store.ClearTEQBlocks();
    TEQHeader(w0->m_PresetHeader.data()).Tolmeter = 0x1234;
    Setup([&](D_TEQSetting& d) {
        d.m_ModuleTouched = 1;
        guikit::Click(&d, IDCANCEL);
    });
    // The restored header counts the meters in use: capacity 64 less the 62 free.
    EXPECT_EQ(TEQHeader(G_pTEQMeterWnd[kLink][0][0][0]->m_PresetHeader.data()).Tolmeter, 2);
    std::vector<zolemu::TEQBlock> meters;
    for (const zolemu::TEQBlock& b : store.TEQBlocks())
        if (!b.label) meters.push_back(b);
    ASSERT_EQ(meters.size(), 2u) << "one switch-off upload per board of the group index";
    for (int b = 0; b < 2; ++b) {
        ASSERT_EQ(meters[b].records.size(), 64u);
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(meters[b].records[i][1], b * 64 + i);
            EXPECT_EQ(meters[b].records[i][0] & 0x80, 0);
        }
    }
    // The uploads as Python's struct reads them: the labels of the free LabelIDs ("TEQ", byte 49
    // 0x40) and the switched-off meters.
    TempDir dir;
    std::ofstream bin(dir.file("uploads.bin"), std::ios::binary);
    int labels = 0;
    for (const zolemu::TEQBlock& b : store.TEQBlocks())
        for (const auto& r : b.records) {
            bin.put(b.label ? 'L' : 'M');
            bin.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
            labels += b.label ? 1 : 0;
        }
    bin.close();
    std::ofstream(dir.file("read.py"))
        << "import struct\n"
           "d = open('"
        << dir.file("uploads.bin")
        << "', 'rb').read()\n"
           "i = 0\n"
           "while i < len(d):\n"
           "    if d[i:i+1] == b'L':\n"
           "        f = struct.unpack('>BBHHHBB3s3s33sBB', d[i+1:i+52]); i += 52\n"
           "        print('L', f[1], f[9].split(b'\\0')[0].decode(), hex(f[10]))\n"
           "    else:\n"
           "        f = struct.unpack('>BBHHHHHBBBBB', d[i+1:i+18]); i += 18\n"
           "        print('M', f[1], f[0] & 0x80, f[4])\n";
    ASSERT_EQ(
        std::system(
            (std::string(DEBIAN_PYTHON) + " " + dir.file("read.py") + " > " + dir.file("out.txt")).c_str()),
        0);
    std::ifstream out(dir.file("out.txt"));
    std::string line;
    int seenLabels = 0, seenMeters = 0;
    while (std::getline(out, line)) {
        if (line[0] == 'L') {
            EXPECT_EQ(line.substr(line.find(' ', 2)), " TEQ 0x40") << line;
            ++seenLabels;
        } else {
            EXPECT_EQ(line, "M " + std::to_string(seenMeters) + " 0 0");
            ++seenMeters;
        }
    }
    EXPECT_EQ(seenLabels, labels);
    EXPECT_EQ(seenLabels, 63) << "LabelID 0 is group 0's";
    EXPECT_EQ(seenMeters, 128);
}

// New firmware after an edit: "Latest" written to the module, then loaded with "zp" by the group's
// member that the output is.
TEST_F(TEQSettingApply, NewFirmwareRewritesAndLoadsLatest) {
    tmodule& m = TEQ(0x20090101);
    m.B_GroupIndex[0] = 2;
    G_CurGroup.current = 2;
    G_GroupHeader.groupCount = 3;
    G_GroupHeader.memberCount[2] = 2;
    G_GroupMember[2][0] = tgroupmember{};
    G_GroupMember[2][0].linkIndex = kLink - 1;
    G_GroupMember[2][0].id = 5;
    G_GroupMember[2][1] = tgroupmember{};
    G_GroupMember[2][1].linkIndex = kLink - 1;
    G_GroupMember[2][1].id = 0;
    G_GroupMember[2][1].sid = 0;
    Group(0, 2, 0, 1);
    store.KeepFilesPerSubId(0);
    Setup([](D_TEQSetting& d) {
        guikit::Click(&d, 1032);
        guikit::Click(&d, IDOK);
    });
    const auto latest = store.Written(0, 0, "Latest");
    ASSERT_TRUE(latest.has_value());
    EXPECT_FALSE(latest->empty());
    const std::vector<std::string> texts = store.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "zp 030200 l \"Latest\"") << "group 2 and member 1, counted from 1";
    G_GroupHeader = {};
    G_CurGroup = {};
}

} // namespace
} // namespace teq_setting_apply_tests
