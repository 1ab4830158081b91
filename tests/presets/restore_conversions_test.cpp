// The restore's file conversions on byte buffers, each result read back by the independent preset and
// module file readers (their own CRC-16/ARC); the tally of an older ZOL-8000 Module.sys at the emulator.
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_file_reader.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/default_preset_blocks.h"
#include "presets/preset_layout.h"
#include "presets/restore_conversions.h"
#include "presets_fixture.h"

namespace presets_test::restore_conversions_tests {
namespace {

// A preset: header of hl bytes, then `records` window records of w bytes; every byte after a length
// word carries a marker of its block (header 0x10, record k 0x20 + k) so moved bytes show.
std::vector<BYTE> Preset(int hl, int w, int records, bool little) {
    std::vector<BYTE> f(4 + static_cast<size_t>(hl) + static_cast<size_t>(records) * w, 0);
    for (int i = 2; i < hl; ++i)
        f[4 + static_cast<size_t>(i)] = 0x10;
    PutPresetWordAt(f, 4, hl, !little);
    for (int k = 0; k < records; ++k) {
        const size_t at = 4 + static_cast<size_t>(hl) + static_cast<size_t>(k) * w;
        for (int i = 2; i < w; ++i)
            f[at + static_cast<size_t>(i)] = static_cast<BYTE>(0x20 + k);
        PutPresetWordAt(f, at, w, !little);
    }
    PutPresetWordAt(f, 0, static_cast<int>(f.size()), !little);
    return f;
}

std::vector<BYTE> Slice(const std::vector<BYTE>& f, size_t at, size_t n) {
    return {f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + n)};
}

class RestoreConversions : public PresetsTest {
  protected:
    void SetUp() override {
        PresetsTest::SetUp();
        link.store->ClearFileEvents();
    }
    tmodule& Zol8000(int images, int header = 100, int window = 112) {
        tmodule& m = Module(17, 0x20100101);
        m.B_ImageCount[0] = static_cast<short>(images);
        m.PresetHeaderLength = static_cast<WORD>(header);
        m.PresetWindowLength = static_cast<WORD>(window);
        return m;
    }
    std::vector<zolemu::FileEvent> Stored() {
        std::vector<zolemu::FileEvent> out;
        for (const auto& e : link.store->FileEvents())
            if (e.kind == zolemu::FileEvent::StoreSetting) out.push_back(e);
        return out;
    }
    std::vector<std::vector<uint8_t>> TallyFrames() {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : link.emu->Frames())
            if (f.valid && f.group == 0x0F && !f.data.empty() && f.data[0] == 0x7C) out.push_back(f.data);
        return out;
    }
};

// A header longer than the work area keeps its first 100 bytes; the module's own lengths rebuild it.
TEST_F(RestoreConversions, Zol8000PresetTakesTheModulesHeaderAndRecordLengths) {
    struct Case {
        int hl, w, header, window;
    };
    for (const Case c : {Case{120, 112, 100, 112}, Case{120, 112, 80, 100}, Case{60, 90, 100, 112}}) {
        SCOPED_TRACE(testing::Message() << c.hl << " " << c.w << " -> " << c.header << " " << c.window);
        Zol8000(2, c.header, c.window);
        link.emu->ClearRecords();
        link.store->ClearFileEvents();
        const std::vector<BYTE> out =
            ConvertRestoreFile(kLink, kId, 0, "Show.P01", Preset(c.hl, c.w, 2, false));
        const auto read = preset_file_reader::Read(out, "zol8000");
        EXPECT_EQ(read.at("crc"), "ok");
        EXPECT_EQ(read.at("length"), std::to_string(4 + c.header + 2 * c.window));
        EXPECT_EQ(read.at("size"), read.at("length"));
        EXPECT_EQ(read.at("header").substr(0, read.at("header").find(' ')), std::to_string(c.header));
        EXPECT_EQ(read.at("records"), "2");
        const int kept = std::min({c.hl, 100, c.header});
        EXPECT_EQ(Slice(out, 6, static_cast<size_t>(kept - 2)),
                  std::vector<BYTE>(static_cast<size_t>(kept - 2), 0x10));
        for (int k = 0; k < 2; ++k) {
            const size_t at = 4 + static_cast<size_t>(c.header) + static_cast<size_t>(k) * c.window;
            EXPECT_EQ(out[at] << 8 | out[at + 1], c.window);
            const int from = std::min({c.w, 112, c.window});
            EXPECT_EQ(Slice(out, at + 2, static_cast<size_t>(from - 2)),
                      std::vector<BYTE>(static_cast<size_t>(from - 2), static_cast<BYTE>(0x20 + k)));
        }
        ASSERT_EQ(Stored().size(), 1u);
        EXPECT_EQ(Stored()[0].name, "Show.P01");
    }
}

// A preset written for 4 images on an 8-image module: the last four records are the factory records.
TEST_F(RestoreConversions, Zol8000PresetOfFewerImagesEndsInFactoryRecords) {
    tmodule& m = Zol8000(8);
    m.B_SubType = 3;
    const std::vector<BYTE> out = ConvertRestoreFile(kLink, kId, 0, "Four.P01", Preset(100, 112, 4, false));
    const auto read = preset_file_reader::Read(out, "zol8000");
    EXPECT_EQ(read.at("crc"), "ok");
    EXPECT_EQ(read.at("records"), "8");
    ASSERT_EQ(out.size(), 4u + 100 + 8 * 112);
    SetDefaultWindowBlocks_ZOL8000(3, 0);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const std::vector<BYTE> rec = Slice(out, 104 + static_cast<size_t>(k) * 112, 112);
        if (k < 4) {
            EXPECT_EQ(rec[2], 0x20 + k);
        } else {
            std::vector<BYTE> factory(G_PresetZOL8000.window[k], G_PresetZOL8000.window[k] + 112);
            factory[0] = 0, factory[1] = 112;
            EXPECT_EQ(rec, factory);
        }
    }
}

// A file cut short inside its records, and length words pointing past the end, read zeros there.
TEST_F(RestoreConversions, DamagedLengthsReadNothingOutsideTheFile) {
    Zol8000(2);
    std::vector<BYTE> f = Preset(100, 112, 2, false);
    f.resize(4 + 100 + 112 + 10);
    std::vector<BYTE> out = ConvertRestoreFile(kLink, kId, 0, "Cut.P01", f);
    EXPECT_EQ(preset_file_reader::Read(out, "zol8000").at("crc"), "ok");
    EXPECT_EQ(Slice(out, 4 + 100 + 112 + 2, 8), std::vector<BYTE>(8, 0x21));
    EXPECT_EQ(out[4 + 100 + 112 + 10], 0);
    std::vector<BYTE> wild(8, 0);
    PutPresetWordAt(wild, 4, 0xFFF0, true);
    out = ConvertRestoreFile(kLink, kId, 0, "Wild.P01", wild);
    EXPECT_EQ(out.size(), 4u + 100 + 2 * 112);
    EXPECT_EQ(preset_file_reader::Read(out, "zol8000").at("crc"), "ok");
}

// Ostrell records lose missing aspect ratios (0:3 -> 4:3, 0:9 -> 16:9); header 16, records 112, LE.
TEST_F(RestoreConversions, OstrellPresetGetsItsAspectRatiosAndLittleEndianFrame) {
    tmodule& m = Module(18, 0x20100101);
    m.B_SubType = 0x40;
    m.B_ImageCount[0] = 3;
    std::vector<BYTE> f = Preset(20, 112, 3, true);
    const BYTE aspects[3][4] = {{0, 3, 0, 9}, {5, 4, 21, 9}, {4, 0, 16, 0}};
    for (int k = 0; k < 3; ++k)
        std::copy(aspects[k], aspects[k] + 4, f.begin() + 24 + k * 112 + 107);
    // The CRC of a file that reached here under another layout is not the point: seal it anyway.
    PutPresetWordAt(f, 2, CRC16(f.data() + 4, static_cast<int>(f.size() - 4)), false);
    const std::vector<BYTE> out = ConvertRestoreFile(kLink, kId, 0, "Show.O01", f);
    const auto read = preset_file_reader::Read(out, "ostrell");
    EXPECT_EQ(read.at("crc"), "ok");
    EXPECT_EQ(read.at("length"), std::to_string(3 * 112 + 20));
    EXPECT_EQ(read.at("header").substr(0, 3), "16 ");
    EXPECT_EQ(read.at("records"), "3");
    const BYTE want[3][4] = {{4, 3, 16, 9}, {5, 4, 21, 9}, {4, 3, 16, 9}};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Slice(out, 20 + static_cast<size_t>(k) * 112 + 107, 4),
                  std::vector<BYTE>(want[k], want[k] + 4))
            << k;
    EXPECT_TRUE(Stored().empty()); // no file operation 9
    m.B_SubType = 0;               // without bit 6 the file goes unchanged
    EXPECT_EQ(ConvertRestoreFile(kLink, kId, 0, "Show.O01", f), f);
}

// Family 15: header 135 (00 87), records 184 (00 B8), total images x 184 + 139, then operation 9.
TEST_F(RestoreConversions, FamilyFifteenPresetIsRebuiltInTheCurrentLayout) {
    tmodule& m = Module(0x8F, 0x20050101);
    m.B_ImageCount[0] = 3;
    std::vector<BYTE> f = Preset(120, 170, 3, false);
    PutPresetWordAt(f, 2, CRC16(f.data() + 4, static_cast<int>(f.size() - 4)), true);
    const std::vector<BYTE> out = ConvertRestoreFile(kLink, kId, 0, "Show.GP1", f);
    const auto read = preset_file_reader::Read(out, "ruv8004");
    EXPECT_EQ(read.at("crc"), "ok");
    EXPECT_EQ(read.at("length"), std::to_string(3 * 184 + 139));
    EXPECT_EQ(Slice(out, 4, 2), (std::vector<BYTE>{0x00, 0x87}));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Slice(out, 139 + static_cast<size_t>(k) * 184, 3),
                  (std::vector<BYTE>{0x00, 0xB8, BYTE(0x20 + k)}));
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0].name, "Show.GP1");
    // Module.sys of the family: cut to 263 bytes, CRC over what it keeps.
    std::vector<BYTE> sys(300, 0x33);
    PutPresetWordAt(sys, 0, 300, true);
    const std::vector<BYTE> cut = ConvertRestoreFile(kLink, kId, 0, "Module.sys", sys);
    ASSERT_EQ(cut.size(), 263u);
    EXPECT_EQ(cut[2] << 8 | cut[3], CRC16(cut.data() + 4, 259));
}

// Brennic: at most 185 bytes, the 185th the block's last; the header length the module gives.
TEST_F(RestoreConversions, BrennicPresetKeepsAtMostTheWholeBlock) {
    struct Case {
        int fileLength, moduleLength, size;
    };
    for (const Case c :
         {Case{185, 185, 185}, Case{300, 185, 185}, Case{185, 400, 185}, Case{120, 160, 160}}) {
        SCOPED_TRACE(testing::Message() << c.fileLength << " " << c.moduleLength);
        Zol8000(1, c.moduleLength).B_SubType = 120;
        G_ProductMode = 3;
        std::vector<BYTE> f(static_cast<size_t>(std::max(c.fileLength, 186)), 0x44);
        f[184] = 0xAB;
        f[185] = 0xCD;
        PutPresetWordAt(f, 0, c.fileLength, true);
        const std::vector<BYTE> out = ConvertRestoreFile(kLink, kId, 0, "Show.B01", f);
        ASSERT_EQ(out.size(), static_cast<size_t>(c.size));
        EXPECT_EQ(out[0] << 8 | out[1], c.size);
        EXPECT_EQ(preset_file_reader::Read(out, "brennic").at("crc"), "ok");
        if (c.size == 185) {
            EXPECT_EQ(out[184], c.fileLength >= 185 ? 0xAB : 0);
        }
        if (c.fileLength < c.size) {
            EXPECT_EQ(out[static_cast<size_t>(c.fileLength)], 0);
        }
        G_ProductMode = 0;
    }
}

// An older ZOL-8000 Module.sys of 24 bytes: the factory values, the tally pairs and colours, the tally
// sent; a longer one keeps its own values and its byte 154 reaches the record.
TEST_F(RestoreConversions, Zol8000ModuleSysIsExtendedWithTheFactoryBlock) {
    tmodule& m = Zol8000(1);
    m.ModuleSysLength = 164;
    std::vector<BYTE> sys(24, 0x55);
    PutPresetWordAt(sys, 0, 24, true);
    const std::vector<BYTE> out = ConvertRestoreFile(kLink, kId, 0, "Module.sys", sys);
    ASSERT_EQ(out.size(), 164u);
    EXPECT_EQ(out[0] << 8 | out[1], 164);
    EXPECT_EQ(out[2] << 8 | out[3], CRC16(out.data() + 4, 160));
    EXPECT_EQ(out[23], 0x55); // L = 24 leaves byte 23 as read
    EXPECT_EQ(out[24], 0);
    std::vector<BYTE> want(60 - 26, 0);
    const std::pair<int, int> set[] = {{30, 30},  {32, 1},   {35, 1},   {36, 30},  {38, 2},
                                       {41, 2},   {42, 30},  {44, 3},   {47, 3},   {48, 30},
                                       {50, 210}, {51, 100}, {52, 100}, {53, 151}, {54, 192},
                                       {55, 43},  {56, 244}, {57, 18},  {58, 0},   {59, 0x3C}};
    for (const auto& [at, value] : set)
        want[static_cast<size_t>(at - 26)] = static_cast<BYTE>(value);
    EXPECT_EQ(Slice(out, 26, 60 - 26), want);
    EXPECT_EQ(Slice(out, 60, 4), (std::vector<BYTE>{1, 3, 2, 0}));
    EXPECT_EQ(Slice(out, 64, 20), std::vector<BYTE>(20, 0x07));
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(Slice(out, 84 + 3 * static_cast<size_t>(t), 3), (std::vector<BYTE>{0xFF, 0xFF, 0x00}));
    EXPECT_EQ(out[96], 0xFF);
    ASSERT_EQ(TallyFrames().size(), 1u);

    // L = 23 sets byte 23; a full file keeps its bytes, its tally pairs expand and take byte 61's colour.
    sys.assign(23, 0x55);
    PutPresetWordAt(sys, 0, 23, true);
    EXPECT_EQ(ConvertRestoreFile(kLink, kId, 0, "Module.sys", sys)[23], 8);
    sys.assign(164, 0);
    PutPresetWordAt(sys, 0, 164, true);
    for (int k = 0; k < 20; ++k)
        sys[64 + static_cast<size_t>(k)] = static_cast<BYTE>(k + 1);
    sys[61] = 5; // magenta
    sys[96] = 0x12;
    sys[154] = 0xA7;
    link.emu->ClearRecords();
    const std::vector<BYTE> full = ConvertRestoreFile(kLink, kId, 1, "Module.sys", sys);
    const std::vector<BYTE> pairs = {1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 9, 12, 12, 12, 15, 15, 15, 18, 18, 18};
    EXPECT_EQ(Slice(full, 64, 20), pairs);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(Slice(full, 84 + 3 * static_cast<size_t>(t), 3), (std::vector<BYTE>{0xFF, 0x00, 0xFF}));
    EXPECT_EQ(full[96], 0x12);
    EXPECT_EQ(std::vector<BYTE>(m.B_Tally_Table[1], m.B_Tally_Table[1] + 20), pairs);
    EXPECT_EQ(m.B_GPILableColor[1][0], 0xFF);
    EXPECT_EQ(m.B_ModuleOption154, 0x0A);
    const auto frames = TallyFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Slice(std::vector<BYTE>(frames[0].begin(), frames[0].end()), 12, 20), pairs);
    // Other system files of the type go unchanged.
    const std::vector<BYTE> manual(50, 0x66);
    EXPECT_EQ(ConvertRestoreFile(kLink, kId, 0, "ManualVMode.inf", manual), manual);
    EXPECT_EQ(ConvertRestoreFile(kLink, kId, 0, "System.agi", manual), manual);
    // A record without a Module.sys length keeps the whole layout.
    m.ModuleSysLength = 0;
    EXPECT_EQ(ConvertRestoreFile(kLink, kId, 0, "Module.sys", sys).size(), 164u);
    m.ModuleSysLength = 120;
    EXPECT_EQ(ConvertRestoreFile(kLink, kId, 0, "Module.sys", sys).size(), 120u);
}

// A Brennic Module.sys takes its settings bytes from the record; its length word stays as read.
TEST_F(RestoreConversions, BrennicModuleSysTakesTheRecordsSettings) {
    for (const int subType : {121, 120}) {
        SCOPED_TRACE(subType);
        tmodule& m = Zol8000(1);
        m.B_SubType = static_cast<BYTE>(subType);
        m.ModuleSysLength = 54;
        m.BrennicOptions() = 0x25;
        m.B_OutputTiming[0] = 0x33;
        m.B_Alarm_NoAudioSingleMeter[0] = 0x44;
        m.B_Alarm_SignalTypeColor[0][1] = 0x0A;
        m.B_Alarm_SignalTypeColor[0][0] = 0x05;
        m.B_ForceDVI[0] = 1;
        G_ProductMode = 3;
        std::vector<BYTE> sys(60, 0x77);
        PutPresetWordAt(sys, 0, 50, true);
        const std::vector<BYTE> out = ConvertRestoreFile(kLink, kId, 0, "Module.sys", sys);
        G_ProductMode = 0;
        ASSERT_EQ(out.size(), 54u);
        EXPECT_EQ(out[0] << 8 | out[1], 50);
        EXPECT_EQ(out[2] << 8 | out[3], CRC16(out.data() + 4, 50));
        EXPECT_EQ(out[22], subType == 120 ? 0x77 : 0x25);
        EXPECT_EQ(out[24], subType == 120 ? 0 : 0x77); // bit 5 set: 0
        EXPECT_EQ(out[23], 0x33);
        EXPECT_EQ(out[30], 0x44);
        EXPECT_EQ(out[32], 0);
        EXPECT_EQ(out[44], 0xA5);
        EXPECT_EQ(out[52], 1);
        EXPECT_EQ(out[50], 0) << "beyond the file's own length";
    }
}

} // namespace
} // namespace presets_test::restore_conversions_tests
