// ZOL-8000 preset application: header, window records, layer order and the clock window.
#include "preset_fixture.h"

namespace preset_test::preset_zol8000_tests {
namespace {

// Applies a ZOL-8000 preset from the global header and window records to one output and checks the
// module's data, the images, the clock and the group tables. SetUp builds a valid preset of four
// open windows, tests change single bytes through Header, Rec, Record or Clock, and Apply runs the
// code under test. Apply also writes back into the work area, for example the layer order, a cut
// window size or the full-screen bytes. A test that applies more than once must therefore set
// again the bytes it depends on.
class ZOL8000Preset : public PresetTest {
  protected:
    void SetUp() override {
        PresetTest::SetUp();
        Module(17, 4);
        Header()[3] = 2; // 1024 x 768
        Header()[5] = 99;
        for (int i = 0; i < 8; ++i)
            Header()[11 + i] = static_cast<BYTE>(i);
        for (int i = 0; i < 4; ++i)
            Record(i, 100 * i, 50, 320, 240);
    }
    static BYTE* Header() { return G_PresetZOL8000.header; }
    static BYTE* Rec(int i) { return G_PresetZOL8000.window[i]; }
    static void Record(int i, int left, int top, int width, int height) {
        PutBE(Rec(i) + 2, left);
        PutBE(Rec(i) + 4, top);
        PutBE(Rec(i) + 6, width);
        PutBE(Rec(i) + 8, height);
        Rec(i)[24] = 1; // border on
    }
    // Unlike Record, which takes a position and a size, this takes the four edges of the
    // rectangle.
    static void Clock(int left, int top, int right, int bottom) {
        PutBE(Header() + 20, left);
        PutBE(Header() + 22, top);
        PutBE(Header() + 24, right);
        PutBE(Header() + 26, bottom);
    }
    static void Apply(int sid = 0) { UpdataLoadIDImageData_ZOL8000(kLink, kId, sid); }
};

TEST_F(ZOL8000Preset, OutputModesByCodeAndCustomTable) {
    // Custom entries of module kId: 0 holds 1920 x 1200; 1 holds a size under a kind that marks it
    // empty (neither 0xFF nor 0xFE), so it has none; 2 is empty.
    G_ManualVModeImage[kId][4] = 0xFF;
    // Custom entries are 32 bytes long and begin at byte 4; the kind is byte 0 of an entry, the
    // width is at 5 and the height at 7.
    PutBE(G_ManualVModeImage[kId] + 4 + 5, 1920);
    PutBE(G_ManualVModeImage[kId] + 4 + 7, 1200);
    G_ManualVModeImage[kId][4 + 32] = 0x01;
    PutBE(G_ManualVModeImage[kId] + 4 + 32 + 5, 1280);
    PutBE(G_ManualVModeImage[kId] + 4 + 32 + 7, 1024);
    struct Row {
        int code, index, width, height, ax, ay;
    };
    const Row rows[] = {
        {2, 0, 1024, 768, 4, 3}, {16, 13, 1920, 1080, 16, 9}, {58, 51, 1920, 1200, 8, 5},
        {59, 52, 0, 0, 16, 9},   {60, 53, 0, 0, 16, 9},       {200, 0, 1024, 768, 4, 3},
        {17, 15, 0, 0, 0, 0},
    };
    // Codes 58 to 60 lead to custom entries 0 to 2. Entry 0 gives 1920 x 1200, which is 8:5, while
    // the two without a size fall back to 16:9. The unknown code 200 is treated like code 2.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        Header()[3] = static_cast<BYTE>(row.code);
        Apply();
        EXPECT_EQ(M().B_OutputMode[0], row.index);
        EXPECT_EQ(M().B_OutputSize[0].width, row.width);
        EXPECT_EQ(M().B_OutputSize[0].height, row.height);
        EXPECT_EQ(M().B_OutputAspect[0].x, row.ax);
        EXPECT_EQ(M().B_OutputAspect[0].y, row.ay);
        // Window 1 starts at pixel 100, so dividing by a width of 0 would give infinity here.
        if (row.width == 0) {
            EXPECT_EQ(Window(Image(0, 1))[0], 0.0); // no output size: no rate, no division
        }
    }
}

TEST_F(ZOL8000Preset, WindowAndCropRatesFromPixels) {
    Record(1, 256, 192, 512, 384);
    Rec(1)[89] = 1;
    PutBE(Rec(1) + 10, 64);
    PutBE(Rec(1) + 12, 48);
    PutBE(Rec(1) + 14, 128);
    PutBE(Rec(1) + 16, 96);
    Rec(2)[89] = 0;
    PutBE(Rec(2) + 10, 64);
    Apply();
    // Left is 256 / 1024 = 0.25 and right is (256 + 512) / 1024 = 0.75. The crop uses the output
    // size too: 64 / 1024 = 0.0625 and (64 + 128) / 1024 = 0.1875.
    EXPECT_EQ(Window(Image(0, 1)), (std::vector<double>{0.25, 0.25, 0.75, 0.75}));
    EXPECT_EQ(Crop(Image(0, 1)), (std::vector<double>{0.0625, 0.0625, 0.1875, 0.1875}));
    // Byte 89 is 0 for this window, so its crop offset of 64 is ignored and the whole picture is
    // used.
    EXPECT_EQ(Crop(Image(0, 2)), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(Image(0, 1).I_IsOpen, 1);
    EXPECT_EQ(Image(0, 1).I_Border, 0);
    // The stored value is the reverse of the switch: bit 0 set gives 0, bit 0 clear gives 0x80.
    Rec(1)[24] = 0;
    Apply();
    EXPECT_EQ(Image(0, 1).I_Border, 0x80);
}

TEST_F(ZOL8000Preset, SizeLimitCutsTheRecordOutsideProductMode2) {
    struct Row {
        int mode, limit, width, height;
    };
    for (const Row& row : {Row{0, 1, 1280, 900}, Row{2, 1, 1400, 1000}, Row{0, 0, 1400, 1000}}) {
        SCOPED_TRACE(row.mode * 10 + row.limit);
        G_ProductMode = row.mode;
        Header()[3] = 16; // 1920 x 1080
        Header()[6] = static_cast<BYTE>(row.limit);
        // Written anew for each row, because the first row leaves a cut size in the record.
        Record(0, 0, 0, 1400, 1000);
        Apply();
        // The limit changes the record in the work area and not just the rate, so the bytes are
        // read back. The right rate of row 1 is 1280 / 1920, as the window starts at 0.
        const PresetFields f(Rec(0), false);
        EXPECT_EQ(f.U16(6), row.width);
        EXPECT_EQ(f.U16(8), row.height);
        EXPECT_DOUBLE_EQ(Image(0, 0).I_CropGoalRightRate, row.width / 1920.0);
        EXPECT_EQ(M().B_SizeLimit[0], row.limit);
    }
}

TEST_F(ZOL8000Preset, OpenByFirmwareDate) {
    struct Row {
        uint32_t date;
        int width, height, switchByte, open;
    };
    const Row rows[] = {
        {0x20130610, 10, 200, 1, 0},
        {0x20130610, 11, 11, 1, 1},
        {0x20130611, 10, 200, 1, 1},
        {0x20130611, 500, 500, 3, 0},
    };
    // Up to 0x20130610 the size decides: a side of 10 closes the window, 11 x 11 opens it. From
    // the next day a side of 10 no longer matters, and the added bit 0x02 in the switch byte
    // closes even a 500 x 500 window.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        SetDates(row.date, 0);
        Record(0, 0, 0, row.width, row.height);
        Rec(0)[24] = static_cast<BYTE>(row.switchByte);
        Apply();
        EXPECT_EQ(Image(0, 0).I_IsOpen, row.open);
    }
}

TEST_F(ZOL8000Preset, ClosedFullScreenImageOpensInTheCorner) {
    Header()[4] = 1;
    Header()[5] = 2;
    // At 8 x 8 this window would count as closed, yet a full-screen image has to be open, so it
    // gets the top left quarter.
    Record(2, 0, 0, 8, 8);
    Apply();
    EXPECT_EQ(Image(0, 2).I_IsOpen, 1);
    EXPECT_EQ(Image(0, 2).I_IsFullScreen, 1);
    EXPECT_EQ(Image(0, 1).I_IsFullScreen, 0);
    EXPECT_EQ(Window(Image(0, 2)), (std::vector<double>{0, 0, 0.25, 0.25}));
    EXPECT_EQ(M().B_FullScreen[0], 1);
    EXPECT_EQ(M().B_FullScreenImage[0], 2);
}

TEST_F(ZOL8000Preset, ModuleFullScreenOffReadsNoImage) {
    Header()[4] = 0;
    Header()[5] = 1;
    M().B_FullScreenImage[0] = 3;
    Apply();
    // 99 stands for no image. It replaces the 1 in the header as well as the 3 the module held
    // before.
    EXPECT_EQ(Header()[5], 99);
    EXPECT_EQ(M().B_FullScreenImage[0], 99);
    EXPECT_EQ(Image(0, 1).I_IsFullScreen, 0);
}

TEST_F(ZOL8000Preset, LayerOrderMovesByProductMode) {
    struct Row {
        int mode;
        BYTE fullScreen;
        std::vector<BYTE> order;
    };
    const Row rows[] = {
        {1, 3, {3, 2, 0, 1}}, {2, 3, {3, 0, 1, 2}}, {0, 3, {0, 1, 2, 3}},
        {1, 1, {1, 0, 2, 3}}, {1, 2, {2, 3, 0, 1}}, {2, 0, {0, 1, 2, 3}},
    };
    // Mode 1 brings the image forward together with its partner from the pairs 0/1 and 2/3, so
    // image 3 gives 3, 2, 0, 1. Mode 2 moves the image alone, giving 3, 0, 1, 2, and mode 0 leaves
    // the order as it is.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode * 10 + row.fullScreen);
        G_ProductMode = row.mode;
        // The last Apply wrote its order back into the header, so each row has to start again from
        // 0 to 7.
        for (int i = 0; i < 8; ++i)
            Header()[11 + i] = static_cast<BYTE>(i);
        Header()[4] = 1;
        Header()[5] = row.fullScreen;
        Apply();
        EXPECT_EQ(std::vector<BYTE>(M().B_LayerOrder, M().B_LayerOrder + 4), row.order);
        EXPECT_EQ(std::vector<BYTE>(Header() + 11, Header() + 15), row.order); // written back
        EXPECT_EQ(M().B_LayerOrder[7], 7);
    }
}

TEST_F(ZOL8000Preset, EqualFirstEntriesResetTheLayerOrder) {
    std::memset(Header() + 11, 3, 8);
    Apply();
    // Just the first four entries are reset; the fifth keeps its 3.
    EXPECT_EQ(std::vector<BYTE>(M().B_LayerOrder, M().B_LayerOrder + 5), (std::vector<BYTE>{0, 1, 2, 3, 3}));
}

TEST_F(ZOL8000Preset, FirmwareGatedModuleBytes) {
    Header()[96] = 0x02;
    Header()[97] = 0x44;
    struct Row {
        uint32_t date;
        int dvi, byte97;
    };
    // Byte 96 counts from 0x20071001 on, before that the value is 3. Byte 97 counts from
    // 0x20071212 on, before that it reads as 255.
    for (const Row& row : {Row{0x20071001, 2, 255}, Row{0x20071211, 2, 255}, Row{0x20071212, 2, 0x44},
                           Row{0x20070930, 3, 255}}) {
        SCOPED_TRACE(row.date);
        SetDates(row.date, 0);
        Apply();
        EXPECT_EQ(M().B_DVISwitch, row.dvi);
        EXPECT_EQ(M().B_PresetHeaderByte97, row.byte97);
    }
}

TEST_F(ZOL8000Preset, LabelFlagsAspectAndMeterBits) {
    BYTE* r = Rec(0);
    r[44] = 0x83;
    r[45] = 0xFE;
    // Copies 32 characters without a terminating zero, so the reader has to end the text itself:
    // 31 characters remain and byte 31 becomes 0.
    std::memcpy(r + 46, "Camera one with a very long name that runs on", 32);
    r[88] = 0x01;
    r[99] = 0x01;  // meter on, "outside" clear
    r[100] = 0x05; // bits 0-2
    r[101] = 0x02; // bits 3-5
    r[102] = 0x07; // bits 6, 7 of A; bit 0 of B
    r[103] = 0x05; // bits 1-3 of B
    r[111] = 1;
    Rec(1)[88] = 0x05;
    Apply();
    const timage& i0 = Image(0, 0);
    EXPECT_EQ(i0.I_Flags, 1); // no board code: only the label bit
    EXPECT_EQ(i0.I_LabelDirty, 1);
    // The size byte is signed, so 0xFE reads as -2.
    EXPECT_EQ(i0.I_LabelSize, -2);
    EXPECT_EQ(i0.OSDString[0], "Camera one with a very long nam");
    EXPECT_EQ(i0.I_LabelText[31], 0);
    EXPECT_EQ(i0.I_AspectX, 16);
    EXPECT_EQ(i0.I_AspectY, 9);
    // Byte 102 is split over both words: its two low bits become 0xC0 in A, its third becomes bit
    // 0 of B. That makes A 0xD5 and B 0xCB.
    EXPECT_EQ(i0.I_MeterWordA, 0x05 | (0x02 << 3) | 0xC0);
    EXPECT_EQ(i0.I_MeterWordB, 0x80 | 0x40 | (0x05 << 1) | 0x01);
    EXPECT_EQ(M().B_ImageFlags, 0x10);
    EXPECT_EQ(Image(0, 1).I_AspectMode, 0); // unknown aspect kind on older firmware
    EXPECT_EQ(Image(0, 1).I_AspectX, 4);

    M().B_BoardCode = 0x6730;
    for (const auto& [subType, flags] : {std::pair{1, 0xC3}, std::pair{3, 0x83}}) {
        M().B_SubType = static_cast<BYTE>(subType);
        Apply();
        EXPECT_EQ(Image(0, 0).I_Flags, flags);
    }
    // From this date on, the aspect kind 5 is kept as it is instead of being read as 0.
    SetDates(0x20140212, 0);
    Apply();
    EXPECT_EQ(Image(0, 1).I_AspectMode, 0x05);
}

TEST_F(ZOL8000Preset, SixteenBitPictureValuesOfSubTypes64And65) {
    BYTE* r = Rec(0);
    r[18] = 10;
    r[19] = 20;
    r[20] = 30;
    r[21] = 40;
    PutBE(r + 93, 300);
    PutBE(r + 95, 400);
    PutBE(r + 97, -5);
    Apply();
    // Bytes 19 and 20 are crossed on the way: byte 20 goes to entry 1 and byte 19 to entry 2.
    EXPECT_EQ(Image(0, 0).I_Adjust[1], 30);
    EXPECT_EQ(Image(0, 0).I_Adjust[2], 20);
    M().B_SubType = 65;
    Apply();
    // Entry 0 still comes from its single byte; entries 1, 2 and 6 now come from the words at 93,
    // 95 and 97, which are signed.
    EXPECT_EQ(Image(0, 0).I_Adjust[0], 10);
    EXPECT_EQ(Image(0, 0).I_Adjust[1], 300);
    EXPECT_EQ(Image(0, 0).I_Adjust[2], 400);
    EXPECT_EQ(Image(0, 0).I_Adjust[6], -5);
}

TEST_F(ZOL8000Preset, DigitalClockWidenedAndCut) {
    SetDates(0x20090101, 0);
    struct Row {
        int left, top, right, bottom, labelOn, size;
        double rightRate, bottomRate;
    };
    const Row rows[] = {
        {100, 50, 160, 60, 0, 0, 212 / 1024.0, 67 / 768.0},        // 60 x 10 becomes 112 x 17
        {100, 50, 160, 60, 1, 2, 212 / 1024.0, (67 + 49) / 768.0}, // then the label height
        {1000, 760, 1200, 790, 0, 0, 1.0, 1.0},                    // beyond the output: cut
        {100, 50, 160, 60, 1, 9, 212 / 1024.0, (67 + 23) / 768.0}, // size out of range: size 0
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.left + row.size);
        Clock(row.left, row.top, row.right, row.bottom);
        Header()[36] = static_cast<BYTE>(row.labelOn);
        Header()[37] = static_cast<BYTE>(row.size);
        Apply();
        const tclock& c = M().B_Clock[0];
        EXPECT_DOUBLE_EQ(c.ClockRate[0], row.left / 1024.0);
        // The top edge is divided by the height less 4, 768 - 4 = 764, whereas the bottom edge is
        // divided by the full 768.
        EXPECT_DOUBLE_EQ(c.ClockRate[1], row.top / 764.0); // clock font byte 0
        EXPECT_DOUBLE_EQ(c.ClockRate[2], row.rightRate);
        EXPECT_DOUBLE_EQ(c.ClockRate[3], row.bottomRate);
    }
    // Older firmware takes the header rectangle as it is; a font clock uses H - 2.
    SetDates(0x20060321, 0);
    M().B_ClockFont = 1;
    Clock(100, 50, 160, 60);
    Header()[36] = 0;
    Apply();
    EXPECT_DOUBLE_EQ(M().B_Clock[0].ClockRate[1], 50 / 766.0);
    // The right edge stays at 160; widening to 112 pixels would have made it 212.
    EXPECT_DOUBLE_EQ(M().B_Clock[0].ClockRate[2], 160 / 1024.0);
}

TEST_F(ZOL8000Preset, ClockLabelHeightTableByOSDDate) {
    // 200 x 100 is larger than the minimum of 112 x 17, so the label height is all that gets
    // added.
    Clock(0, 0, 200, 100);
    Header()[36] = 1;
    Header()[37] = 4;
    struct Row {
        uint32_t bios, osd;
        int height;
    };
    // Neighbouring days pin down both limits. In the first two rows the OSD date makes the change
    // from 73 to 86; in the last two, with an OSD date of 0, the BIOS date makes it go from 86
    // back to 73.
    for (const Row& row : {Row{0x20060101, 0x20070722, 73}, Row{0x20060101, 0x20070723, 86},
                           Row{0x20070808, 0, 86}, Row{0x20070809, 0, 73}}) {
        SCOPED_TRACE(row.bios);
        SetDates(row.bios, row.osd);
        Apply();
        EXPECT_DOUBLE_EQ(M().B_Clock[0].ClockRate[3], (100 + row.height) / 768.0);
    }
}

TEST_F(ZOL8000Preset, ClockBytesGoToTheClockRecord) {
    BYTE* h = Header();
    h[28] = 0x03;
    const BYTE settings[7] = {1, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    std::memcpy(h + 29, settings, 7);
    h[36] = 0;
    h[37] = 2;
    // Seven bytes, so that the terminating zero is copied with the six letters.
    std::memcpy(h + 38, "Studio", 7);
    h[78] = 0x09;
    std::memcpy(h + 88, "\x11\x22\x33\x44\x55\x66", 6);
    h[94] = 0x05;
    h[95] = 0x81;
    Apply();
    const tclock& c = M().B_Clock[0];
    EXPECT_EQ(c.ClockFlags, 3u);
    EXPECT_EQ(c.ClockFlagsCopy, 3u);
    EXPECT_EQ(c.ClockCount, 1);
    // The settings from byte 29 on are one count byte, three bytes of font colour and three of
    // background colour, so entry 2 of the font colour is byte 32.
    EXPECT_EQ(c.ClockFontColor[2], 0x30);
    EXPECT_EQ(c.ClockBackColor[0], 0x40);
    EXPECT_EQ(c.ClockLabelSize, 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(c.ClockText), "Studio");
    EXPECT_EQ(c.ClockLabelFore[0], 0x11);
    EXPECT_EQ(c.ClockLabelBack[2], 0x66);
    EXPECT_EQ(c.ClockBorder, 0x05);
    EXPECT_EQ(M().B_Flip, 0x09);
    EXPECT_EQ(M().B_ClockSetting, 0x81);

    // Re-applying around a resolution change leaves the flag copy alone; product mode 2 clears the flags.
    HostLog log;
    FakeControlWnd wnd(log);
    wnd.reapplying = true;
    G_pControlWndServices = &wnd;
    G_ProductMode = 2;
    Apply();
    EXPECT_EQ(M().B_Clock[0].ClockFlags, 0u);
    EXPECT_EQ(M().B_Clock[0].ClockFlagsCopy, 3u);
    // The flags are cleared in the work area too, so a later Apply reads 0 from it.
    EXPECT_EQ(h[28], 0);
}

TEST_F(ZOL8000Preset, GroupRuleForOtherKinds) {
    Module(17, 4, 7);
    Header()[4] = 1;
    Header()[9] = 1;
    Apply(1);
    Apply(1);
    EXPECT_EQ(G_GroupFullScreen[7], 1);
    EXPECT_EQ(G_GroupFullScreenCount[7], 2); // counted again
    EXPECT_EQ(G_GroupLayoutSeen[7], 1);
    Header()[9] = 0;
    Apply(1);
    EXPECT_EQ(G_GroupFullScreen[7], 0);
    // Switching group full screen off clears the flag but does not lower the count.
    EXPECT_EQ(G_GroupFullScreenCount[7], 2);

    // Kind bit 0x40 on a group not yet seen raises the layout flag.
    ResetGroupLayoutState();
    Header()[2] = 0x44;
    Apply();
    EXPECT_EQ(G_GroupLayoutFlags[7], 1);
    // Kind 0x44 leaves the group marked as not seen, so the Apply below still takes the group's
    // first-time path; kind 0x04 then clears the flag and marks the group.
    EXPECT_EQ(G_GroupLayoutSeen[7], 0);
    Header()[2] = 0x04;
    Apply();
    EXPECT_EQ(G_GroupLayoutFlags[7], 0);
    EXPECT_EQ(G_GroupLayoutSeen[7], 1);

    // An output without a group touches no group table.
    ResetGroupLayoutState();
    Module(17, 4, 255);
    Header()[9] = 1;
    Apply();
    // None of the three tables may have changed in any entry, because 255 is no valid index into
    // them.
    for (int g = 0; g < kMaxGroups; ++g)
        ASSERT_EQ(G_GroupFullScreenCount[g] + G_GroupFullScreen[g] + G_GroupLayoutSeen[g], 0) << g;
}

TEST_F(ZOL8000Preset, FullScreenLayoutKind) {
    Module(17, 4, 3);
    BYTE* h = Header();
    h[2] = 0x84;
    h[4] = 0;
    h[5] = 2;
    h[10] = 0x02;
    Image(0, 0).I_ToBack = 1;
    Apply();
    EXPECT_EQ(M().B_FullScreenLayout, 1);
    EXPECT_EQ(M().B_FullScreenToBack[0], 2);
    EXPECT_EQ(G_GroupLayoutFullScreen[3], 1);
    EXPECT_EQ(G_GroupFullScreen[3], 1);
    EXPECT_EQ(G_GroupFullScreenCount[3], 1);
    EXPECT_EQ(M().B_FullScreen[0], 1);
    // Byte 4 was 0, so the layout kind turned full screen on by itself and wrote that back into
    // the header.
    EXPECT_EQ(h[4], 1);
    EXPECT_EQ(M().B_FullScreenImage[0], 2);
    EXPECT_EQ(M().B_SizeLimit[1], 1);
    // The to-back mark moves from image 0 to the full-screen image 2; two marked images would not
    // be told apart.
    EXPECT_EQ(Image(0, 0).I_ToBack, 0);
    EXPECT_EQ(Image(0, 2).I_ToBack, 1);
    const std::vector<double> corner{0, 0, 0.25, 0.25};
    EXPECT_EQ(std::vector<double>(Image(0, 2).I_SavedRate, Image(0, 2).I_SavedRate + 4), corner);
    EXPECT_EQ(std::vector<double>(Image(0, 3).I_SavedRate, Image(0, 3).I_SavedRate + 4), corner);
    // The layout applies to the group, so the layer order stays.
    EXPECT_EQ(M().B_LayerOrder[0], 0);

    // Product mode 1 without group full screen: no layout for the group; no full-screen image.
    ResetGroupLayoutState();
    G_ProductMode = 1;
    // The first Apply left 1 in this byte, which would otherwise switch full screen on again.
    h[4] = 0;
    h[9] = 0;
    M().B_FullScreen[0] = 0;
    Apply();
    EXPECT_EQ(G_GroupLayoutFullScreen[3], 0);
    EXPECT_EQ(M().B_FullScreen[0], 0);
    EXPECT_EQ(G_GroupFullScreenCount[3], 0);
}

TEST_F(ZOL8000Preset, ReapplyingLeavesSavedRatesAlone) {
    HostLog log;
    FakeControlWnd wnd(log);
    wnd.reapplying = true;
    G_pControlWndServices = &wnd;
    Header()[2] = 0x84;
    Header()[5] = 1;
    // These values differ from what the preset would give, so a write during re-applying would
    // show.
    Image(0, 1).I_SavedRate[2] = 0.5;
    Image(0, 0).I_RouterArea[2] = 7;
    M().B_FullScreenToBack[0] = 9;
    Apply();
    EXPECT_EQ(Image(0, 1).I_SavedRate[2], 0.5);
    EXPECT_EQ(Image(0, 0).I_RouterArea[2], 7);
    EXPECT_EQ(M().B_FullScreenToBack[0], 9);
    // The to-back mark is still set while re-applying; it is the saved values that are left alone.
    EXPECT_EQ(Image(0, 1).I_ToBack, 1);
}

TEST_F(ZOL8000Preset, FullScreenIndexOutsideTheImagesIsNone) {
    Header()[2] = 0x84;
    Header()[4] = 1;
    // 200 lies beyond the eight window records and must be turned into 99 before it is used as an
    // index.
    Header()[5] = 200;
    Apply();
    EXPECT_EQ(M().B_FullScreenImage[0], 99);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Image(0, i).I_IsFullScreen, 0);
        EXPECT_EQ(Image(0, i).I_ToBack, 0);
    }
}

TEST_F(ZOL8000Preset, PerOutputValuesGoToTheGivenSubID) {
    Header()[4] = 1;
    Header()[5] = 1;
    Header()[98] = 0x21;
    Header()[99] = 0x42;
    M().B_FullScreenImage[0] = 7;
    // Sub-ID 0 keeps its 7, which shows that the values follow the argument and do not fall back
    // to the first output.
    Apply(2);
    EXPECT_EQ(M().B_FullScreenImage[2], 1);
    EXPECT_EQ(M().B_FullScreenImage[0], 7);
    EXPECT_EQ(M().B_PresetOutputByte[2], 0x21);
    EXPECT_EQ(M().B_MeterTransparency[2], 0x42);
    EXPECT_EQ(Image(2, 1).I_IsFullScreen, 1);
    EXPECT_EQ(Image(0, 1).I_IsFullScreen, 0);
}

TEST_F(ZOL8000Preset, ImageCountBoundsTheRecordsRead) {
    // A count of 200 is far more than the records hold, so reading has to be bounded by the table
    // as well as by the count.
    Module(17, 200);
    Apply();
    EXPECT_EQ(Image(0, 7).I_IsOpen, 0); // record 7 of zeros: read, closed
    EXPECT_EQ(Image(0, 3).I_IsOpen, 1);
    Module(17, 2);
    // The first Apply opened this image. Emptied here, it would open again if record 3 were read
    // despite the count of 2.
    Image(0, 3) = timage{};
    Apply();
    EXPECT_EQ(Image(0, 3).I_IsOpen, 0); // beyond the count: untouched
}

} // namespace
} // namespace preset_test::preset_zol8000_tests

namespace preset_test::preset_zol8000_tests {
namespace {

TEST_F(ZOL8000Preset, ApplyingTwiceGivesTheSameRecordButCountsAgain) {
    Module(17, 4, 1);
    G_ProductMode = 1;
    BYTE* h = G_PresetZOL8000.header;
    h[3] = 16;
    h[4] = 1;
    h[5] = 3;
    h[6] = 1;
    h[9] = 1;
    // Larger than the size limit, so the first Apply cuts this record and the second one reads the
    // cut size.
    Record(3, 100, 100, 1400, 1000);
    // The group's count is left out, because it grows with each Apply while the values collected
    // here must stay the same.
    auto snapshot = [] {
        std::vector<double> v;
        for (int i = 0; i < 4; ++i)
            for (double r : Window(Image(0, i)))
                v.push_back(r);
        for (BYTE b : M().B_LayerOrder)
            v.push_back(b);
        v.push_back(M().B_FullScreen[0]);
        v.push_back(M().B_FullScreenImage[0]);
        v.push_back(G_GroupFullScreen[1]);
        return v;
    };
    Apply();
    const auto first = snapshot();
    // This run reads what the first one wrote back, such as the order 3, 2, 0, 1, and moving image
    // 3 forward again must not change it.
    Apply();
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(M().B_LayerOrder[0], 3);
    EXPECT_EQ(G_GroupFullScreenCount[1], 2);
}

} // namespace
} // namespace preset_test::preset_zol8000_tests
