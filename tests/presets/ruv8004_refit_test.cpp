// The RUV-8004 refit: one window record as a table of cases, and the refit of "Latest" and the stored
// presets at the emulated module.
#include "moduledb/preset/preset_file_reader.h"
#include "presets/preset_layout.h"
#include "presets/ruv8004_refit.h"
#include "presets_fixture.h"

namespace presets_test::ruv8004_refit_tests {
namespace {

// Builds a 184-byte window record with big-endian words: its own length at 0, then left, top,
// right and bottom at 2, 4, 6 and 8. All other bytes stay zero except label flags (34), label size
// (35) and aspect (152), so a case turns on just the features it names.
std::vector<BYTE> Record(int left, int top, int right, int bottom, BYTE label = 0, BYTE size = 0,
                         BYTE aspect = 0) {
    std::vector<BYTE> r(184, 0);
    PutPresetWordAt(r, 0, 184, true);
    PutPresetWordAt(r, 2, left, true);
    PutPresetWordAt(r, 4, top, true);
    PutPresetWordAt(r, 6, right, true);
    PutPresetWordAt(r, 8, bottom, true);
    r[34] = label;
    r[35] = size;
    r[152] = aspect;
    return r;
}

// Reads the four edges back as one string, so a failed case shows the whole rectangle at once.
std::string Edges(const std::vector<BYTE>& r) {
    return std::to_string(PresetWordAt(r, 2, true)) + " " + std::to_string(PresetWordAt(r, 4, true)) + " " +
           std::to_string(PresetWordAt(r, 6, true)) + " " + std::to_string(PresetWordAt(r, 8, true));
}

struct RuvCase {
    const char* name;
    std::vector<int> edges; // left, top, right, bottom on 1024 x 768
    // In these cases bit 7 of size must be set for a label to add height, and aspect 0x80 locks
    // 4:3 while 0x81 locks 16:9.
    BYTE label, size, aspect;
    RuvWindowLimits limits;
    const char* expected; // on 1280 x 1024
};

class RuvWindowRefit : public ::testing::TestWithParam<RuvCase> {};

// Horizontal edges scale by 1280/1024 and vertical ones by 1024/768. Left and right then land on
// multiples of 16, while top and bottom do not: left 100 becomes 125 and then 128, but top 100
// becomes 133.
TEST_P(RuvWindowRefit, EdgesScaledRoundedAndHeldToTheCanvasLimits) {
    const RuvCase& c = GetParam();
    std::vector<BYTE> r = Record(c.edges[0], c.edges[1], c.edges[2], c.edges[3], c.label, c.size, c.aspect);
    RefitRuvWindowRecord(r.data(), 1024, 768, 1280, 1024, c.limits);
    EXPECT_EQ(Edges(r), c.expected);
}

// Maximum width and height come first, then minimum width and height. The last two flags are
// varied below: the second drops the label allowance, the third selects the newer label table.
constexpr RuvWindowLimits kWide{1280, 1024, 16, 16, true, false, true};

// Limits apply before the rounding: 512..560 scales to 640..700, the minimum of 200 moves the
// right edge to 840, and rounding leaves 832, a width of 192. A label raises both height limits:
// with size 0x81 the minimum of 80 becomes 116 (115 with the older table), and with size 0x82 the
// maximum of 600 becomes 652, or 645 for label flags 3. An aspect lock derives the height from the
// scaled width, so 320 gives 180 at 16:9, and 240 plus 36 of label at 4:3.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuvWindowRefit,
    ::testing::Values(
        RuvCase{
            "RightOnTheOldBorderEndsOnTheNewOne", {100, 100, 1024, 400}, 0, 0, 0, kWide, "128 133 1280 533"},
        RuvCase{"WiderThanTheMaximumCutFromTheLeftEdge",
                {0, 0, 1000, 300},
                0,
                0,
                0,
                {800, 1024, 16, 16, true, false, true},
                "0 0 800 400"},
        RuvCase{"NarrowerThanTheMinimumWidenedThenRounded",
                {512, 0, 560, 300},
                0,
                0,
                0,
                {1280, 1024, 200, 16, true, false, true},
                "640 0 832 400"},
        RuvCase{"LabelKeepsMinimumHeightPlusLabel",
                {0, 0, 400, 30},
                1,
                0x81,
                0,
                {1280, 1024, 16, 80, true, false, true},
                "0 0 496 116"},
        RuvCase{"OlderLabelTable",
                {0, 0, 400, 30},
                1,
                0x81,
                0,
                {1280, 1024, 16, 80, true, false, false},
                "0 0 496 115"},
        RuvCase{"NoSizeSetNoLabelAllowance",
                {0, 0, 400, 30},
                1,
                0x01,
                0,
                {1280, 1024, 16, 80, true, false, true},
                "0 0 496 80"},
        RuvCase{"TextLabelAllowanceAboveTheMaximum",
                {0, 0, 400, 700},
                1,
                0x82,
                0,
                {1280, 600, 16, 16, true, false, true},
                "0 0 496 652"},
        RuvCase{"OtherLabelAllowance",
                {0, 0, 400, 700},
                3,
                0x82,
                0,
                {1280, 600, 16, 16, true, false, true},
                "0 0 496 645"},
        RuvCase{"NoAllowanceWithAudioOptP",
                {0, 0, 400, 700},
                1,
                0x82,
                0,
                {1280, 600, 16, 16, true, true, true},
                "0 0 496 600"},
        RuvCase{"AspectLocked16x9At320Wide", {0, 0, 256, 100}, 0, 0, 0x81, kWide, "0 0 320 180"},
        RuvCase{"AspectLocked4x3WithLabel", {0, 0, 256, 100}, 1, 0x81, 0x80, kWide, "0 0 320 276"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The result is value * output / area, so 400 * 1920 / 800 is 960; an area of 0 has to yield 0
// instead of a division.
TEST(RuvCanvasLimits, CanvasPixelsToOutputPixelsAndAnAreaOf0) {
    EXPECT_EQ(CanvasToOutput(400, 1920, 800), 960);
    EXPECT_EQ(CanvasToOutput(333, 1280, 640), 666);
    EXPECT_EQ(CanvasToOutput(333, 1280, 0), 0);
}

// An RUV-8004 preset: a header of hl bytes (byte 4 the mode code) and records.
std::vector<BYTE> RuvFile(BYTE code, const std::vector<std::vector<BYTE>>& records, int hl = 132) {
    std::vector<BYTE> f(4 + static_cast<std::size_t>(hl), 0);
    PutPresetWordAt(f, 4, hl, true);
    f[4 + 4] = code;
    PutPresetWordAt(f, 4 + 34, 1024, true); // the clock box, right edge
    PutPresetWordAt(f, 4 + 36, 30, true);
    // Only headers longer than 135 bytes get this pattern, which lets a test see whether the tail
    // survives a refit; the default of 132 skips the loop.
    for (std::size_t k = 135; k < std::size_t(hl); ++k)
        f[4 + k] = static_cast<BYTE>(0xA0 + k);
    for (const auto& r : records)
        f.insert(f.end(), r.begin(), r.end());
    // Sealing comes last because the length and CRC have to cover the appended records.
    SealPresetFile(f, true);
    return f;
}

class RuvResolution : public PresetsTest {
  protected:
    void SetUp() override {
        PresetsTest::SetUp();
        tmodule& m = Module(15, 0x20120101);
        m.B_OutputMode[0] = 0; // code 2, 1024 x 768
        m.B_OutputSize[0] = {1280, 1024};
        RECT area{};
        Wnd().GetClientRect(&area);
        timage& im = m.B_Image[0][0];
        im.I_InputSize = {int(area.right), int(area.bottom), 0, 0, 0}; // the whole output
        im.I_IsOpen = 1;
        G_V = {kLink, kId, 0};
        // Stray exists in the module but not in the mirror's list, unlike P and Q.
        link.store->SetFile(kId, "Stray", {0x01});
        WriteFile(Mirror(0) + "P", p_);
        WriteFile(Mirror(0) + "Q", q_);
        List(0, {{"P", 0}, {"Q", 0}});
        // Drops the records made so far, so that Ops reports only what the refit itself sends.
        link.emu->ClearRecords();
    }
    // Keeps the file operations whose leading digit occurs in kinds, in the order they were sent;
    // "02" selects two kinds, not an operation numbered 2 alone.
    std::vector<std::string> Ops(const char* kinds) {
        std::vector<std::string> out;
        for (const std::string& op : FileOps(*link.emu))
            if (std::string(kinds).find(op[0]) != std::string::npos) out.push_back(op);
        return out;
    }
    // P has mode code 2 and a 140-byte header, so it needs refitting and carries five patterned
    // tail bytes. Q already has code 9, the mode the tests ask for.
    std::vector<BYTE> p_ = RuvFile(2, {Record(512, 384, 1024, 768)}, 140);
    std::vector<BYTE> q_ = RuvFile(9, {Record(0, 0, 640, 512)});
};

TEST_F(RuvResolution, Mode3RebuildsLatestThenRefitsTheStoredPresetsAndReloads) {
    Wnd().RetrieveResolution2(kId, 0, 3, 9);
    // The order matters here: Latest is written before the stored presets are handled.
    EXPECT_EQ(Ops("02"), (std::vector<std::string>{"0 Latest", "2 Stray", "0 P"})) << "Q is at the mode";
    const std::vector<BYTE> latest = ReadFile(Mirror(0) + "Latest");
    EXPECT_EQ(link.store->File(kId, "Latest"), latest);
    const auto l = preset_file_reader::Read(latest, "ruv8004");
    EXPECT_EQ(l.at("crc"), "ok");
    EXPECT_EQ(l.at("size"), l.at("length"));
    EXPECT_NE(l.at("header").find(" mode 9 std"), std::string::npos) << l.at("header");
    const std::vector<BYTE> p = ReadFile(Mirror(0) + "P");
    EXPECT_EQ(link.store->File(kId, "P"), p);
    const auto r = preset_file_reader::Read(p, "ruv8004");
    EXPECT_EQ(r.at("crc"), "ok");
    EXPECT_EQ(r.at("length"), std::to_string(4 + 140 + 184));
    EXPECT_EQ(r.at("header").substr(0, 21), "140 kind 0 mode 9 std");
    // The lower right quarter of 1024 x 768 must remain that quarter on 1280 x 1024: 512 * 1.25 is
    // 640 and 384 * 4 / 3 is 512.
    EXPECT_EQ(r.at("rec0").substr(0, 30), "len 184 geo 640 512 1280 1024 ");
    // The clock box scales with the windows, from 1024 x 30 to 1280 x 40.
    EXPECT_EQ(r.at("clock").substr(0, 14), "0 0 1280 40 fl");
    for (std::size_t k = 135; k < 140; ++k)
        EXPECT_EQ(p[4 + k], static_cast<BYTE>(0xA0 + k)) << "header byte " << k;
    EXPECT_EQ(ReadFile(Mirror(0) + "Q"), q_);
    EXPECT_EQ(loads_.loads, (std::vector<std::string>{Mirror(0) + "Latest 0"}));
}

// Stray and P are treated as in mode 3; only the work on Latest and its reload drop out.
TEST_F(RuvResolution, Mode1NeverTouchesLatestAndNeverReloads) {
    Wnd().RetrieveResolution2(kId, 0, 1, 9);
    EXPECT_EQ(Ops("02"), (std::vector<std::string>{"2 Stray", "0 P"}));
    EXPECT_FALSE(std::filesystem::exists(Mirror(0) + "Latest"));
    EXPECT_TRUE(loads_.loads.empty());
}

TEST_F(RuvResolution, ASizeOf0OrABrokenFileIsLeftAlone) {
    std::vector<BYTE> broken = p_;
    // P is now 318 bytes long while its length word still says 328.
    broken.resize(broken.size() - 10);
    WriteFile(Mirror(0) + "P", broken);
    Wnd().RetrieveResolution2(kId, 0, 1, 17); // code 17 has no size
    EXPECT_EQ(Ops("0"), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(Mirror(0) + "P"), broken);
    // Q is intact and its code 9 differs from 17, so only the missing size can keep it unchanged.
    EXPECT_EQ(ReadFile(Mirror(0) + "Q"), q_);
}

} // namespace
} // namespace presets_test::ruv8004_refit_tests
