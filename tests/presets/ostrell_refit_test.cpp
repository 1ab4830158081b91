// Ostrell presets following the output mode: the 2 x 2 rewrite as a table, and the refit of a module's
// listed presets at the emulated module.
#include <filesystem>

#include "moduledb/preset/preset_file_reader.h"
#include "presets/ostrell_preset_refit.h"
#include "presets/preset_layout.h"
#include "presets_fixture.h"

namespace presets_test::ostrell_refit_tests {
namespace {

namespace fs = std::filesystem;

// Checks the rewrite of Ostrell presets to another mode code in two layers. The first builds
// preset files in memory, passes them to RefitOstrellPreset and reads the result back through
// preset_file_reader, or expects an unsuitable file to come back unchanged. The second runs the
// control window's RefitOstrellPresets over an emulated module with two listed presets and
// compares the PC files, the recorded file operations, the reloads and the messages. OstrellPreset
// builds the files for both layers, so its byte offsets are the ones the expectations rely on.
struct Window {
    int x, y, w, h;
};

// A little-endian Ostrell preset: header of hl bytes (byte 3 the mode code), records of r bytes.
std::vector<BYTE> OstrellPreset(BYTE code, const std::vector<Window>& windows, int r = 112, int hl = 20) {
    // Four bytes precede the header, so header byte n sits at offset 4 + n and the first record
    // starts at 4 + hl, which is 24 for the default header.
    std::vector<BYTE> f(4 + static_cast<std::size_t>(hl), 0);
    PutPresetWordAt(f, 4, hl, false);
    f[7] = code;
    f[10] = 0x5A; // a header byte the rewrite keeps
    for (const Window& w : windows) {
        std::vector<BYTE> rec(static_cast<std::size_t>(r), 0);
        // A record opens with its own length, then x, y, width and height as words at 2, 4, 6 and
        // 8. This builder writes no window count; the tests hand it to the refit separately.
        PutPresetWordAt(rec, 0, r, false);
        PutPresetWordAt(rec, 2, w.x, false);
        PutPresetWordAt(rec, 4, w.y, false);
        PutPresetWordAt(rec, 6, w.w, false);
        PutPresetWordAt(rec, 8, w.h, false);
        rec[20] = 0x33; // a record byte the rewrite keeps
        f.insert(f.end(), rec.begin(), rec.end());
    }
    // Sealing has to follow the last byte written, because the CRC the reader checks is right only
    // for the finished content.
    SealPresetFile(f, false);
    return f;
}

// recordIn is the record length the file is built with, recordOut the one the refit must produce.
// geometry needs an entry for each output window, since the test indexes it up to windows.
struct RefitCase {
    const char* name;
    int windowsIn, recordIn, windows, recordOut, width, height;
    std::vector<std::string> geometry; // "x y w h" of each record, as the reader prints it
};

class OstrellPresetRefit : public ::testing::TestWithParam<RefitCase> {};

TEST_P(OstrellPresetRefit, RecordsLengthAndCrcAsAnOutsideReaderSeesThem) {
    const RefitCase& c = GetParam();
    std::vector<Window> in;
    // Window i starts at (100 + 10i, 50 + 10i), so windows 4 and 5 lie at 140 90 and 150 100, the
    // positions WindowsFourOnKeepXAndY expects to survive.
    for (int i = 0; i < c.windowsIn; ++i)
        in.push_back({100 + 10 * i, 50 + 10 * i, 320, 240});
    std::vector<BYTE> f = OstrellPreset(2, in, c.recordIn);
    ASSERT_TRUE(RefitOstrellPreset(f, 9, c.width, c.height, c.windows, c.recordOut));
    const auto read = preset_file_reader::Read(f, "ostrell");
    EXPECT_EQ(read.at("crc"), "ok");
    // For the 111-byte case this is 24 + 2 * 111 = 246, two bytes less than the file that went in.
    EXPECT_EQ(read.at("length"), std::to_string(4 + 20 + c.windows * c.recordOut));
    EXPECT_EQ(read.at("size"), read.at("length"));
    EXPECT_EQ(read.at("header"), "20 kind 0 mode 9 fs 0 fsimage 0");
    ASSERT_EQ(read.at("records"), std::to_string(c.windows));
    for (int i = 0; i < c.windows; ++i)
        EXPECT_EQ(read.at("rec" + std::to_string(i)),
                  "len " + std::to_string(c.recordOut) + " geo " + c.geometry[std::size_t(i)])
            << i;
    // Offset 10 is in the header and 24 + 20 is byte 20 of the first record. Both marks must
    // survive even when the records change length.
    EXPECT_EQ(f[10], 0x5A);
    EXPECT_EQ(f[24 + 20], 0x33);
}

// The first four windows go to column i % 2 and row i / 2, each half the output by integer
// division. 1393 x 1051 gives 696 x 525, and the second column starts at 696 too, not 697.
INSTANTIATE_TEST_SUITE_P(
    Cases, OstrellPresetRefit,
    ::testing::Values(
        RefitCase{"QuadrantsOf1280x1024",
                  4,
                  112,
                  4,
                  112,
                  1280,
                  1024,
                  {"0 0 640 512", "640 0 640 512", "0 512 640 512", "640 512 640 512"}},
        RefitCase{"WindowsFourOnKeepXAndY",
                  6,
                  112,
                  6,
                  112,
                  1280,
                  1024,
                  {"0 0 640 512", "640 0 640 512", "0 512 640 512", "640 512 640 512", "140 90 640 512",
                   "150 100 640 512"}},
        RefitCase{
            "SubTypeBit6Gives111ByteRecords", 2, 112, 2, 111, 1024, 768, {"0 0 512 384", "512 0 512 384"}},
        RefitCase{"OddSizesHalveDown", 2, 111, 2, 112, 1393, 1051, {"0 0 696 525", "696 0 696 525"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The good file has 24 + 2 * 112 = 248 bytes. A third window would need 360, and a header or
// record length of 0x7FFF (32767) points far past the end.
TEST(OstrellPresetRefitBounds, AFileShorterThanItsHeaderAndRecordsOrASizeOf0IsLeftAlone) {
    const std::vector<BYTE> good = OstrellPreset(2, {{0, 0, 10, 10}, {0, 0, 10, 10}});
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        int windows, width;
    };
    std::vector<BYTE> cut = good;
    cut.resize(cut.size() - 1);
    std::vector<BYTE> longHeader = good;
    PutPresetWordAt(longHeader, 4, 0x7FFF, false);
    std::vector<BYTE> longRecord = good;
    PutPresetWordAt(longRecord, 24, 0x7FFF, false);
    for (const Case& c : {Case{"cut", cut, 2, 1280}, Case{"header", longHeader, 2, 1280},
                          Case{"record", longRecord, 2, 1280}, Case{"more windows", good, 3, 1280},
                          Case{"size 0", good, 2, 0}, Case{"four bytes", {1, 2, 3, 4}, 0, 1280}}) {
        std::vector<BYTE> f = c.file;
        EXPECT_FALSE(RefitOstrellPreset(f, 9, c.width, 1024, c.windows, 112)) << c.name;
        // A refusal must leave the buffer byte for byte as it was, so a bad size or length has to
        // be noticed before anything in it changes.
        EXPECT_EQ(f, c.file) << c.name;
    }
}

// An Ostrell at ID 2 with five images, its output at 1280 x 1024 (code 9) by its record.
class OstrellRefit : public PresetsTest {
  protected:
    void SetUp() override {
        PresetsTest::SetUp();
        tmodule& m = Module(18, 0x20120101);
        m.B_ImageCount[0] = 5;
        m.B_OutputMode[0] = 1;
        m.B_OutputSize[0] = {1280, 1024};
        G_V = {kLink, kId, 0};
        // Stray goes into the module but not into the list below, which gives a refit that lists
        // the module something to delete.
        for (const char* name : {"Latest", "A", "B", "Stray"})
            link.store->SetFile(kId, name, {0x01});
        link.store->SetFile(kId, "Latest", latest_);
        WriteFile(Mirror(0) + "A", old_);
        WriteFile(Mirror(0) + "B", current_);
        List(0, {{"A", 0}, {"B", 0}});
        // Cleared last, so that Ops shows what the refit sends and nothing of the setup.
        link.emu->ClearRecords();
    }
    // Operations 0 (write) and 2 (delete), and 1 (read).
    std::vector<std::string> Ops(const char* kinds) {
        std::vector<std::string> out;
        // The text of an operation begins with its kind digit, so "02" picks writes and deletes in
        // the order they came.
        for (const std::string& op : FileOps(*link.emu))
            if (std::string(kinds).find(op[0]) != std::string::npos) out.push_back(op);
        return out;
    }
    std::vector<Window> five_{
        {0, 0, 512, 384}, {512, 0, 512, 384}, {0, 384, 512, 384}, {512, 384, 512, 384}, {100, 200, 300, 200}};
    // five_ must stay declared above these members, which are initialized from it in declaration
    // order. Latest and B carry code 9 but still hold the 1024 x 768 quadrants.
    std::vector<BYTE> latest_ = OstrellPreset(9, five_);
    std::vector<BYTE> old_ = OstrellPreset(2, five_);
    std::vector<BYTE> current_ = OstrellPreset(9, five_);
};

TEST_F(OstrellRefit, A1024x768PresetTakesTheModeOfLatestAndIsWrittenToPCAndModule) {
    Wnd().RefitOstrellPresets(kId, 0, 0, 0);
    EXPECT_EQ(Ops("0"), (std::vector<std::string>{"0 A"})) << "B already carries the mode";
    EXPECT_EQ(Ops("2"), (std::vector<std::string>{"2 Stray"}));
    EXPECT_EQ(Ops("1").front(), "1 Latest");
    EXPECT_EQ(ReadFile(Mirror(0) + "Latest"), latest_);
    const std::vector<BYTE> a = ReadFile(Mirror(0) + "A");
    EXPECT_EQ(link.store->File(kId, "A"), a);
    // B keeps its 512 x 384 windows although the output is 1280 x 1024: the mode code decides
    // whether a preset is rewritten, not its geometry.
    EXPECT_EQ(ReadFile(Mirror(0) + "B"), current_);
    const auto read = preset_file_reader::Read(a, "ostrell");
    EXPECT_EQ(read.at("crc"), "ok");
    EXPECT_EQ(read.at("length"), std::to_string(24 + 5 * 112));
    EXPECT_EQ(read.at("header"), "20 kind 0 mode 9 fs 0 fsimage 0");
    EXPECT_EQ(read.at("rec0"), "len 112 geo 0 0 640 512");
    EXPECT_EQ(read.at("rec1"), "len 112 geo 640 0 640 512");
    EXPECT_EQ(read.at("rec2"), "len 112 geo 0 512 640 512");
    EXPECT_EQ(read.at("rec3"), "len 112 geo 640 512 640 512");
    EXPECT_EQ(read.at("rec4"), "len 112 geo 100 200 640 512");
    EXPECT_EQ(loads_.loads, (std::vector<std::string>{Mirror(0) + "Latest 0"}));
    EXPECT_TRUE(answers_.Asked().empty());
    EXPECT_EQ(Wnd().m_pProgress, nullptr);
}

TEST_F(OstrellRefit, EverythingAtTheModeOnlyRefreshesThePCLatestAndMode2DoesNotReload) {
    WriteFile(Mirror(0) + "A", current_);
    // The store is left with Latest alone, so A and B are absent from the module. Still nothing is
    // written, as both PC files already have code 9.
    link.store->ForgetFiles(kId);
    link.store->SetFile(kId, "Latest", latest_);
    link.emu->ClearRecords();
    Wnd().RefitOstrellPresets(kId, 0, 2, 0);
    EXPECT_TRUE(Ops("02").empty());
    EXPECT_EQ(ReadFile(Mirror(0) + "Latest"), latest_);
    EXPECT_EQ(ReadFile(Mirror(0) + "A"), current_);
    EXPECT_TRUE(loads_.loads.empty());
}

TEST_F(OstrellRefit, Mode1TakesTheCodeGivenAndSubTypeBit6Writes111ByteRecords) {
    G_Module[kLink][kId].B_SubType = 0x40;
    Wnd().RefitOstrellPresets(kId, 0, 1, 2);
    EXPECT_TRUE(Ops("1").empty()) << "no read of Latest";
    EXPECT_EQ(Ops("0"), (std::vector<std::string>{"0 B"}));
    const auto read = preset_file_reader::Read(ReadFile(Mirror(0) + "B"), "ostrell");
    EXPECT_EQ(read.at("crc"), "ok");
    EXPECT_EQ(read.at("header"), "20 kind 0 mode 2 fs 0 fsimage 0");
    // Half of 1024 x 768, although the module's record still says 1280 x 1024: the size follows
    // the code passed in.
    EXPECT_EQ(read.at("rec1"), "len 111 geo 512 0 512 384");
    EXPECT_EQ(read.at("records"), "5");
    EXPECT_FALSE(fs::exists(Mirror(0) + "Latest"));
    EXPECT_TRUE(loads_.loads.empty());
}

TEST_F(OstrellRefit, SimulationTakesTheRecordsModeWithoutListingOrReload) {
    G_Module[kLink][kId].B_OutputMode[0] = 0; // code 2
    G_SimulationMode = 1;
    Wnd().RefitOstrellPresets(kId, 0, 0, 0);
    // Set back right after the call, before a check can end the test early and leave the global on
    // for later tests.
    G_SimulationMode = 0;
    EXPECT_TRUE(Ops("2").empty());
    for (const std::string& op : FileOps(*link.emu))
        EXPECT_TRUE(op[0] != '4' && op[0] != '5' && op[0] != '6') << op;
    EXPECT_EQ(ReadFile(Mirror(0) + "A"), old_) << "already at the record's mode";
    EXPECT_EQ(preset_file_reader::Read(ReadFile(Mirror(0) + "B"), "ostrell").at("header"),
              "20 kind 0 mode 2 fs 0 fsimage 0");
    EXPECT_FALSE(fs::exists(Mirror(0) + "Latest"));
    EXPECT_TRUE(loads_.loads.empty());
}

// A has code 2 against 9 in Latest and would be due for a rewrite, so its old content shows that
// the failed listing stopped the run.
TEST_F(OstrellRefit, AFailedListingRewritesNothing) {
    link.store->FailListingStep(2);
    Wnd().RefitOstrellPresets(kId, 0, 0, 0);
    EXPECT_TRUE(Ops("0").empty());
    EXPECT_EQ(ReadFile(Mirror(0) + "A"), old_);
    EXPECT_TRUE(loads_.loads.empty());
    EXPECT_EQ(Wnd().m_pProgress, nullptr);
}

// Were Latest readable, the code would be 9 and B left alone; the write of B therefore proves that
// the record's code 2 was used.
TEST_F(OstrellRefit, UnreadableLatestUsesTheRecordAndAnUnreadablePresetIsReported) {
    link.store->AnswerReads(kId, "Latest", {false});
    G_Module[kLink][kId].B_OutputMode[0] = 0; // code 2
    WriteFile(Mirror(0) + "B", current_);
    List(0, {{"Gone", 0}, {"B", 0}});
    link.store->SetFile(kId, "Gone", {0x01});
    link.emu->ClearRecords();
    Wnd().RefitOstrellPresets(kId, 0, 2, 0);
    ASSERT_EQ(answers_.Asked().size(), 1u);
    EXPECT_EQ(answers_.Asked()[0].text, Mirror(0) + "Gone\nUnable to read file.");
    EXPECT_EQ(answers_.Asked()[0].caption, "Error");
    EXPECT_EQ(answers_.Asked()[0].flags & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(Ops("0"), (std::vector<std::string>{"0 B"}));
    EXPECT_EQ(preset_file_reader::Read(ReadFile(Mirror(0) + "B"), "ostrell").at("header"),
              "20 kind 0 mode 2 fs 0 fsimage 0");
}

// The header claims 0x4000 (16384) bytes in a file of 584. Byte 7 still holds code 2, so A counts
// as due for the rewrite and it is the length that rules it out.
TEST_F(OstrellRefit, AMalformedPresetIsLeftAloneAndTheNextOneRefitted) {
    std::vector<BYTE> bad = old_;
    PutPresetWordAt(bad, 4, 0x4000, false); // a header past the file's end
    WriteFile(Mirror(0) + "A", bad);
    WriteFile(Mirror(0) + "B", old_);
    Wnd().RefitOstrellPresets(kId, 0, 2, 0);
    EXPECT_EQ(ReadFile(Mirror(0) + "A"), bad);
    EXPECT_EQ(Ops("0"), (std::vector<std::string>{"0 B"}));
}

} // namespace
} // namespace presets_test::ostrell_refit_tests
