// Decoder scaler crop and full screen on the wire: re_crop's two decoder frames and ASIC writes, the
// full-screen programming per output mode and standard, and the process-wide register-0x74 mirror.

#include "command_table.h"

namespace devlink_test::decoder_crop_tests {
namespace {

Bytes Dec(int P, const Bytes& pairs) {
    return F(2, P, pairs, 0);
}
// Group 4 with a constant F4 at the end. MirrorWritten relies on that byte to find the full-screen
// writes.
Bytes Asic(uint8_t reg, uint8_t value) {
    return F(2, 4, {reg, value}, 0xF4);
}
// The same group, but the trailing byte is the sum of the data: 66 + 10 gives 76.
Bytes Inline(uint8_t reg, uint8_t value) {
    return FSum(2, 4, {reg, value});
}

// Register and value pairs, low byte first. 94/95 hold the offset 0x0064 = 100 and 96/97 the
// length 0x02C0 = 704. A8 is the low byte of the horizontal increment 704 x 1024 / 640 = 1126 =
// 0x466, whose high byte opens the second frame.
const Bytes kExampleFirst = Hex("94 64 95 00 96 C0 97 02 A0 01 A2 00 A8 66");
// AC/AD hold half the horizontal increment, 563 = 0x233. 98/99 hold the vertical start, 14 when
// the argument is 0. The vertical increment 288 x 1024 / 512 = 576 = 0x240 is sent twice, in B0/B1
// and B2/B3. Register 88 is written twice, so the order of the pairs is part of the check.
const Bytes kExampleSecond =
    Hex("A9 04 AC 33 AD 02 98 0E 99 00 B0 40 B2 40 B1 02 B3 02 B4 00 9A F0 88 C0 88 F0");

Board On(uint8_t style = 3) {
    return {2, style};
}

int ExampleCrop(CZOL_Net& n, int P = 0, char flag = 1, int verticalStart = 0, int outputLines = 512) {
    // With this value set, re_crop sends the offset and length as given. When it is clear they are
    // converted first, as CropFormConverted shows.
    n.m_AudioBit7A[2] = 1;
    return n.re_crop(2, P, 100, 704.0f, 640, 288.0f, outputLines, verticalStart, 0, flag);
}

// A vertical start of 20 gives 14 - 20 = -6, masked to twelve bits as 0xFFA, so 98 gets FA and 99
// gets 0F. One output line would need an increment of 288 x 1024, which is capped at 0xFFFF, and
// B4 changes to 1. The flag adds a write of 0x74 with the window's bit: 0x10 for window 0, 0x80
// for window 3. Refused arguments send no frame at all.
const CommandCase kReCropCases[] = {
    {"WorkedExample",
     On(),
     [](CZOL_Net& n) {
         const int r = ExampleCrop(n);
         // The crop arguments are also kept per module in the link object, where a later
         // full-screen call picks them up. The row runs on both links, so both are checked.
         EXPECT_EQ(n.m_CropA[2], 100);
         EXPECT_EQ(n.m_CropB[2], 0);
         EXPECT_EQ(n.m_CropC[2], 704);
         EXPECT_EQ(n.m_CropD[2], 0);
         return r;
     },
     {Dec(0, kExampleFirst), Dec(0, kExampleSecond), Inline(0x66, 0x10), Inline(0x74, 0x10)},
     1,
     {},
     "IP:%IP% ID 2 ---re_cropXin_offset:100  Xin_fp:704--"},
    {"NinePairsWithoutInsideValue",
     On(),
     [](CZOL_Net& n) {
         // A fresh link has 1 here. With 0 the first frame gains the pairs 81 07 and 80 15.
         n.m_InsideInts[2] = 0;
         return ExampleCrop(n);
     },
     {Dec(0, Hex("94 64 95 00 96 C0 97 02 A0 01 A2 00 A8 66 81 07 80 15")), Dec(0, kExampleSecond),
      Inline(0x66, 0x10), Inline(0x74, 0x10)},
     1},
    {"NoWindowBitWithoutFlag",
     On(),
     [](CZOL_Net& n) { return ExampleCrop(n, 0, 0); },
     {Dec(0, kExampleFirst), Dec(0, kExampleSecond), Inline(0x66, 0x10)},
     1},
    {"WindowBitOfWindow3",
     On(),
     [](CZOL_Net& n) { return ExampleCrop(n, 3); },
     {Dec(3, kExampleFirst), Dec(3, kExampleSecond), Inline(0x66, 0x10), Inline(0x74, 0x80)},
     1},
    {"NegativeStartMasked",
     On(),
     [](CZOL_Net& n) { return ExampleCrop(n, 0, 0, 20); },
     {Dec(0, kExampleFirst),
      Dec(0, Hex("A9 04 AC 33 AD 02 98 FA 99 0F B0 40 B2 40 B1 02 B3 02 B4 00 9A F0 88 C0 88 F0")),
      Inline(0x66, 0x10)},
     1},
    {"VerticalIncrementCapped",
     On(),
     [](CZOL_Net& n) { return ExampleCrop(n, 0, 0, 0, 1); },
     {Dec(0, kExampleFirst),
      Dec(0, Hex("A9 04 AC 33 AD 02 98 0E 99 00 B0 FF B2 FF B1 FF B3 FF B4 01 9A F0 88 C0 88 F0")),
      Inline(0x66, 0x10)},
     1},
    {"ZeroOutputWidthRefused",
     On(),
     [](CZOL_Net& n) { return n.re_crop(2, 0, 100, 704.0f, 0, 288.0f, 512, 0, 0, 1); },
     {},
     0},
    {"ZeroOutputLinesRefused",
     On(),
     [](CZOL_Net& n) { return n.re_crop(2, 0, 100, 704.0f, 640, 288.0f, 0, 0, 0, 1); },
     {},
     0},
    {"BroadcastIdRefused",
     On(),
     [](CZOL_Net& n) { return n.re_crop(15, 0, 100, 704.0f, 640, 288.0f, 512, 0, 0, 1); },
     {},
     0},
};

// The full-screen programming of RUV7114_Fullscreen (ID 2, window 0, mode 9, PAL), the 0x74 value
// left open (the mirror is one byte for the whole process).
std::vector<Bytes> Mode9PalFrames(uint8_t mirror) {
    // 29 frames whose order is checked too. The window starts at 167, 37 and measures 640 x 512,
    // so the right edge is 807 = 0x327 and the bottom 37 + 2 x 512 = 1061 = 0x425. Register 04
    // gets the width in units of 32 rounded up, times 4: 20 x 4 = 0x50. The scaler takes 690 x 308
    // to 640 x 532, where 532 is 512 x 1.04 truncated. That gives the increments 690 x 1024 / 640
    // = 1104 = 0x450 and 308 x 1024 / 532 = 592 = 0x250.
    return {Dec(0, Hex("94 00 95 00 98 00 99 00")),
            Asic(0x46, 0x0F),
            Asic(0x4B, 1),
            Asic(0x4B, 0),
            Asic(0x24, 0xA7),
            Asic(0x25, 0x00),
            Asic(0x26, 0x27),
            Asic(0x27, 0x03),
            Asic(0x28, 0x25),
            Asic(0x29, 0x00),
            Asic(0x2A, 0x25),
            Asic(0x2B, 0x04),
            Asic(0x04, 0x50),
            Asic(0x74, mirror),
            Asic(0x4B, 1),
            Asic(0x4B, 0),
            Dec(0, Hex("96 B2 97 02 9A 34 9B 01 9C 80 9D 02 9E 14 9F 02 A0 01")),
            Dec(0, Hex("B4 00")),
            Dec(0, Hex("A5 40")),
            Dec(0, Hex("B4 00")),
            Dec(0, Hex("A6 40")),
            Dec(0, Hex("A2 00 A8 50 A9 04 AC 28 AD 02 B0 50 B1 02 B2 50 B3 02 88 C0 88 F0")),
            Asic(0x44, 1),
            Asic(0x45, 0x40),
            Asic(0x4B, 1),
            Asic(0x4B, 0),
            Asic(0x46, 0xFE),
            Asic(0x4B, 1),
            Asic(0x4B, 0)};
}

// Value of the last ASIC register-0x74 write among the frames, -1 when none.
int MirrorWritten(const std::vector<Bytes>& frames) {
    int value = -1;
    // Nine bytes is a frame with two data bytes: the group is in the low half of byte 2, the
    // register in byte 6 and the value in byte 7.
    for (const Bytes& f : frames)
        if (f.size() == 9 && (f[2] & 0x0F) == 4 && f[6] == 0x74 && f[8] == 0xF4) value = f[7];
    return value;
}

// A decoder frame of window P that begins with `reg`, or an empty one.
Bytes DecoderFrameOf(const std::vector<Bytes>& frames, int P, uint8_t reg) {
    for (const Bytes& f : frames)
        if (f.size() > 7 && (f[2] & 0x0F) == P && f[6] == reg && f.back() == 0) return f;
    // An empty result makes the caller's comparison fail, so a frame that was not sent is reported
    // as a mismatch.
    return {};
}

class DecoderCrop : public CommandTable {
  protected:
    // Reads and clears in one step, so each call in a test is compared with its own frames only.
    // `n` should be the full number expected, or late frames may be counted for the next call.
    std::vector<Bytes> Take(size_t n) {
        auto frames = Received(n);
        emu.ClearRecords();
        return frames;
    }
};

TEST_F(DecoderCrop, Mode9PalWorkedExample) {
    Apply(On());
    EXPECT_EQ(net.RUV7114_Fullscreen(2, 0, 9, 1, 0, 0, 0, 0), 1);
    const auto frames = Take(29);
    const int mirror = MirrorWritten(frames);
    // Without this check the -1 for a missing write would be cast to 0xFF and inserted into the
    // expected frames.
    ASSERT_GE(mirror, 0);
    EXPECT_EQ(mirror & 0x10, 0x10); // 532 lines > 308
    EXPECT_EQ(frames, Mode9PalFrames(static_cast<uint8_t>(mirror)));
}

TEST_F(DecoderCrop, Mode9NtscIncrements) {
    Apply(On());
    EXPECT_EQ(net.RUV7114_Fullscreen(2, 1, 9, 0, 0, 0, 0, 0), 1);
    const auto frames = Take(29);
    ASSERT_EQ(frames.size(), 29u);
    // 167, 81, 640 x 468 on window 1's registers, k = 2
    EXPECT_EQ(frames[4], F(2, 4, {0x2C, 0xA7}, 0xF4));
    EXPECT_EQ(frames[10], F(2, 4, {0x32, (81 + 2 * 468) & 0xFF}, 0xF4));
    EXPECT_EQ(frames[11], F(2, 4, {0x33, (81 + 2 * 468) >> 8}, 0xF4));
    EXPECT_EQ(MirrorWritten(frames) & 0x20, 0x20); // 486 > 242
    // 96/97 hold 0x2AE = 686 input pixels, and 686 x 1024 / 640 gives the 1097 = 0x449 below.
    // 9E/9F hold 0x1E6 = 486, which is 468 x 1.04 truncated.
    EXPECT_EQ(DecoderFrameOf(frames, 1, 0x96),
              F(2, 1, Hex("96 AE 97 02 9A F2 9B 00 9C 80 9D 02 9E E6 9F 01 A0 01"), 0));
    // luma 1097, vertical 938
    EXPECT_EQ(DecoderFrameOf(frames, 1, 0xA2),
              F(2, 1, Hex("A2 00 A8 49 A9 04 AC 24 AD 02 B0 AA B1 03 B2 AA B3 03 88 C0 88 F0"), 0));
}

// The call still returns 1 for these pairs, so its result does not tell whether anything was
// programmed. Compare window 4 in FullScreenArgumentsOutsideSendNothing, which returns 0.
TEST_F(DecoderCrop, ModesAndStandardsWithoutSizesSendNothing) {
    Apply(On());
    struct Row {
        int mode, standard;
    };
    for (const Row& r : {Row{9, 2}, Row{10, 3}, Row{5, 0}, Row{1, 1}, Row{2, 2}, Row{22, 5}}) {
        SCOPED_TRACE(r.mode * 100 + r.standard);
        EXPECT_EQ(net.RUV7114_Fullscreen(2, 0, r.mode, r.standard, 0, 0, 0, 0), 1);
    }
    EXPECT_TRUE(Take(0).empty());
}

TEST_F(DecoderCrop, ModeTable) {
    Apply(On());
    struct Row {
        int mode, standard, hv, vc;
        int x, y, width, height; // as written to window 0's registers (k = 2)
    };
    // `hv` is taken off the width and `vc` off the height: mode 2 with 12 and 4 goes from 512 x
    // 384 to 500 x 380.
    const Row kRows[] = {
        {2, 0, 12, 4, 134, 35, 500, 380},  {2, 1, 0, 0, 134, 35, 512, 384},
        {9, 1, 40, 12, 167, 37, 600, 500}, {10, 0, 0, 0, 323, 159, 640, 468},
        {10, 1, 0, 0, 323, 115, 640, 512}, {22, 1, 0, 0, 155, 28, 640, 384},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.mode * 100 + r.standard);
        EXPECT_EQ(net.RUV7114_Fullscreen(2, 0, r.mode, r.standard, 0, r.hv, 0, r.vc), 1);
        const auto frames = Take(29);
        ASSERT_EQ(frames.size(), 29u);
        // The height counts twice: 35 + 2 x 380 = 795 = 0x31B, written as 1B and 03. For a width
        // of 500, register 04 gets 16 x 4 = 64.
        const int right = r.x + r.width, bottom = r.y + 2 * r.height;
        const int regs[9][2] = {{0x24, r.x & 0xFF},    {0x25, r.x >> 8},    {0x26, right & 0xFF},
                                {0x27, right >> 8},    {0x28, r.y & 0xFF},  {0x29, r.y >> 8},
                                {0x2A, bottom & 0xFF}, {0x2B, bottom >> 8}, {0x04, (r.width + 31) / 32 * 4}};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(frames[4 + static_cast<size_t>(i)],
                      F(2, 4, {static_cast<uint8_t>(regs[i][0]), static_cast<uint8_t>(regs[i][1])}, 0xF4))
                << "register " << i;
    }
}

TEST_F(DecoderCrop, InsideByteFollowsWithCrop) {
    Apply(On());
    net.m_InsideBytes[2][0] = 1;
    EXPECT_EQ(net.RUV7114_Fullscreen(2, 0, 2, 0, 10, 0, 0, 0), 1);
    const auto frames = Take(33);
    // Must hold before the last four frames are cut out, since end() - 4 is invalid on a shorter
    // list.
    ASSERT_EQ(frames.size(), 33u);
    // The nonzero inside byte adds a re_crop after the 29 full-screen frames. The offset 10
    // becomes 864 - 10 = 854 = 0x356, the length is 696 = 0x2B8, and the output is mode 2's 512 x
    // 384: 696 x 1024 / 512 = 1392 = 0x570 horizontally and 242 x 1024 / 384 = 645 = 0x285
    // vertically.
    const std::vector<Bytes> crop(frames.end() - 4, frames.end());
    EXPECT_EQ(
        crop,
        (std::vector<Bytes>{
            Dec(0, Hex("94 56 95 03 96 B8 97 02 A0 01 A2 00 A8 70")),
            Dec(0, Hex("A9 05 AC B8 AD 02 98 0E 99 00 B0 85 B2 85 B1 02 B3 02 B4 00 9A F0 88 C0 88 F0")),
            Inline(0x66, 0x10), Inline(0x74, 0x10)}));
}

TEST_F(DecoderCrop, CropValuesSentBackByFullScreen) {
    Apply(On());
    net.m_AudioBit7A[2] = 1;
    EXPECT_EQ(net.re_crop(2, 1, 10, 300.5f, 640, 288.0f, 512, 3, 4, 0), 1);
    // Removes the three frames of re_crop, so that index 0 below is the first full-screen frame.
    Take(3);
    net.FullScreenCrop(2, 1, 0, 64, 64, 0, 0, 640, 468, 0);
    const auto frames = Take(29);
    ASSERT_FALSE(frames.empty());
    // The stored length 300.5 was truncated to 300 = 0x12C and goes to 94/95. The stored offset 10
    // goes out negated in twelve bits, 0xFF6, to 98/99.
    EXPECT_EQ(frames[0], F(2, 1, Hex("94 2C 95 01 98 F6 99 0F"), 0));
}

TEST_F(DecoderCrop, FlaggedWindowAndClearedMirrorBit) {
    Apply(On());
    // The window is 300 x 200 at 100, 50 with the flag set. The right edge is 400 = 0x190, and
    // here the height counts once: 50 + 200 = 250 = 0xFA. Register 0x46 starts as 0x04, the bit of
    // window 2, and ends as its complement 0xFB.
    net.FullScreenCrop(2, 2, 0, 64, 64, 100, 50, 300, 200, 1);
    const auto frames = Take(29);
    std::vector<std::pair<int, int>> writes;
    for (const Bytes& f : frames)
        if ((f[2] & 0x0F) == 4) writes.emplace_back(f[6], f[7]);
    const int mirror = MirrorWritten(frames);
    EXPECT_EQ(mirror & 0x40, 0); // 208 lines <= 242
    const std::vector<std::pair<int, int>> expected = {
        {0x46, 0x04},   {0x4B, 1},    {0x4B, 0},    {0x34, 0x64}, {0x35, 0x00}, {0x36, 0x90},
        {0x37, 0x01},   {0x38, 0x32}, {0x39, 0x00}, {0x3A, 0xFA}, {0x3B, 0x00}, {0x10, 0x28},
        {0x74, mirror}, {0x4B, 1},    {0x4B, 0},    {0x44, 8},    {0x45, 0x42}, {0x4B, 1},
        {0x4B, 0},      {0x46, 0xFB}, {0x4B, 1},    {0x4B, 0}};
    EXPECT_EQ(writes, expected);
}

// One argument is out of range in each call: window 4, standard 2, then ID 15, which re_crop
// refuses as well.
TEST_F(DecoderCrop, FullScreenArgumentsOutsideSendNothing) {
    Apply(On());
    net.FullScreenCrop(2, 4, 0, 64, 64, 0, 0, 640, 480, 0);
    net.FullScreenCrop(2, 0, 2, 64, 64, 0, 0, 640, 480, 0);
    net.FullScreenCrop(15, 0, 0, 64, 64, 0, 0, 640, 480, 0);
    EXPECT_EQ(net.RUV7114_Fullscreen(2, 4, 9, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(Take(0).empty());
}

// re_crop converts the crop form when the module's audio bit 7 is clear.
TEST_F(DecoderCrop, CropFormConverted) {
    Apply(On());
    struct Row {
        int offset;
        float fp;
        int sentOffset, sentLength;
    };
    // Offsets below 6 are sent as 6 or 2. The two from 6 up are sent as 864 minus the offset, so
    // 100 gives 764. The length is 696 - 2 x fp: 8 gives 680 and 8.5 gives 679.
    const Row kRows[] = {{0, 8.0f, 6, 680},   {1, 8.0f, 6, 680},   {4, 8.0f, 2, 680},
                         {5, 100.0f, 2, 496}, {6, 8.0f, 858, 680}, {100, 8.5f, 764, 679}};
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.offset);
        EXPECT_EQ(net.re_crop(2, 0, r.offset, r.fp, 640, 288.0f, 512, 0, 0, 0), 1);
        const auto frames = Take(3);
        ASSERT_EQ(frames.size(), 3u);
        const Bytes& d = frames[0];
        // Data starts at byte 6 as register and value pairs, so the values of 94, 95, 96 and 97
        // are at 7, 9, 11 and 13.
        EXPECT_EQ(d[7] | (d[9] << 8), r.sentOffset);
        EXPECT_EQ(d[11] | (d[13] << 8), r.sentLength);
        // The link keeps the arguments as passed, not the converted values, with the length cut to
        // a whole number.
        EXPECT_EQ(net.m_CropA[2], r.offset);
        EXPECT_EQ(net.m_CropC[2], static_cast<int>(r.fp));
    }
}

// Filter choice by the scaling ratio: strictly above 1.4, 2.0 and 2.75.
TEST_F(DecoderCrop, FilterThresholds) {
    Apply(On());
    net.m_AudioBit7A[2] = 1;
    struct Row {
        float fp;
        uint8_t filter;
    };
    // The output width is 640, so 896, 1280 and 1760 are exactly 1.4, 2.0 and 2.75 times it and
    // still take the lower filter. One pixel more moves to the next.
    for (const Row& r : {Row{896, 0x00}, Row{897, 0x50}, Row{1280, 0x50}, Row{1281, 0xA0}, Row{1760, 0xA0},
                         Row{1761, 0xF0}}) {
        SCOPED_TRACE(r.fp);
        net.re_crop(2, 0, 100, r.fp, 640, 288.0f, 512, 0, 0, 0);
        const auto frames = Take(3);
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0][16], 0xA2);
        EXPECT_EQ(frames[0][17], r.filter);
    }
}

// A second link to its own emulated module, connected the way the fixture connects its own.
struct SecondLink {
    zolemu::Emulator emu;
    // Declared after the emulator, so it is destroyed first, while the emulator still exists.
    CZOL_Net net;
    bool Connect() {
        if (!emu.Start()) return false;
        net.m_Style[2] = 3;
        return static_cast<bool>(ConnectDataLink(net, emu, kWaitMs));
    }
};

// The 0x74 mirror holds the window bits (4 to 7 for windows 0 to 3) of one module of one link: a
// window of another module, or of the same ID on another link, leaves it as it was.
TEST_F(DecoderCrop, EachModuleOfEachLinkKeepsItsOwnMirror) {
    Apply(On());
    // Apply filled in module 2 only. Module 3 gets the same style, firmware word and board class,
    // so that the two differ only by ID.
    net.m_Style[3] = net.m_Style[2];
    net.m_BIOSver[3] = net.m_BIOSver[2];
    net.m_BoardClass[3] = net.m_BoardClass[2];
    SecondLink other;
    ASSERT_TRUE(other.Connect());
    // 512 lines become 532, above the 308 input lines of standard 1, so each call sets its
    // window's bit.
    auto tall = [](CZOL_Net& link, int id, int P) {
        link.FullScreenCrop(id, P, 1, 64, 64, 0, 0, 640, 512, 0);
    };

    tall(net, 2, 0);
    EXPECT_EQ(MirrorWritten(Take(29)), 0x10);
    tall(net, 3, 1);
    const auto module3 = Take(29);
    ASSERT_FALSE(module3.empty());
    EXPECT_EQ(module3.back()[2] >> 4, 3);
    EXPECT_EQ(MirrorWritten(module3), 0x20) << "module 3: its own window only";
    tall(other.net, 2, 2);
    // Take reads the fixture's own emulator, so the second one is waited for and read directly.
    ASSERT_TRUE(other.emu.WaitFrames(29, kWaitMs));
    std::vector<Bytes> otherFrames;
    for (const auto& f : other.emu.Frames())
        otherFrames.push_back(f.raw);
    EXPECT_EQ(MirrorWritten(otherFrames), 0x40) << "the other link's module 2";
    tall(net, 2, 1);
    // Bit 0x10 from the first call is still there, although module 3 and the other link were
    // written in between.
    EXPECT_EQ(MirrorWritten(Take(29)), 0x30) << "module 2 of this link: windows 0 and 1";
    net.FullScreenCrop(2, 0, 1, 64, 64, 0, 0, 640, 100, 0); // 104 lines: not above the 308 input lines
    // Window 0's bit is cleared again, while window 1's stays.
    EXPECT_EQ(MirrorWritten(Take(29)), 0x20);
}

class DecoderCropFrames : public CommandTable, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(DecoderCropFrames, SentAndAcknowledged) {
    Run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(ReCrop, DecoderCropFrames, ::testing::ValuesIn(kReCropCases), CaseName);

} // namespace
} // namespace devlink_test::decoder_crop_tests
