// Ostrell and RUV-8001 presets (little-endian), and the same logical values read from each family's
// own byte order.
#include "preset_fixture.h"

namespace preset_test::preset_little_endian_tests {
namespace {

// Checks how Ostrell and RUV-8001 work areas turn into module and image fields. Each test writes
// raw header and record bytes, applies them to one output and compares the record, the group state
// or the logged aspect guesses. Image index 4 is the DVI input and follows rules of its own. Work
// areas and the module record keep their contents between Apply calls within a test, so later
// steps build on earlier ones. The last tests compare byte orders across families and try targets
// outside the table.
class OstrellPreset : public PresetTest {
  protected:
    void SetUp() override {
        PresetTest::SetUp();
        Module(18, 5);
        H()[3] = 2; // 1024 x 768
        H()[5] = 99;
    }
    static BYTE* H() { return G_PresetOstrell.header; }
    static BYTE* Rec(int i) { return G_PresetOstrell.window[i]; }
    // The record stores a position and a size, not the right and bottom edges; applying it adds
    // the two.
    static void Record(int i, int left, int top, int width, int height) {
        PutLE(Rec(i) + 2, left);
        PutLE(Rec(i) + 4, top);
        PutLE(Rec(i) + 6, width);
        PutLE(Rec(i) + 8, height);
    }
    static void Apply(int sid = 0) { UpdataLoadIDImageData_Ostrell(kLink, kId, sid); }
};

TEST_F(OstrellPreset, EitherSideAboveTenOpens) {
    struct Row {
        int width, height, open;
    };
    // The limit is strict and one side is enough: 10 x 10 stays closed, while 11 x 0 opens.
    for (const Row& row : {Row{5, 200, 1}, Row{200, 5, 1}, Row{10, 10, 0}, Row{11, 0, 1}}) {
        SCOPED_TRACE(row.width);
        Record(0, 0, 0, row.width, row.height);
        Apply();
        EXPECT_EQ(Image(0, 0).I_IsOpen, row.open);
    }
}

TEST_F(OstrellPreset, DviWindowFullScreenAndSwitch) {
    H()[12] = 1;
    Record(4, 100, 100, 320, 240);
    Apply();
    const timage& dvi = Image(0, 4);
    // The record's own window survives in the saved rates, with right 100 + 320 = 420 and bottom
    // 100 + 240 = 340, while the visible window becomes the whole output.
    EXPECT_EQ(std::vector<double>(dvi.I_SavedRate, dvi.I_SavedRate + 4),
              (std::vector<double>{100 / 1024.0, 100 / 768.0, 420 / 1024.0, 340 / 768.0}));
    EXPECT_EQ(Window(dvi), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(M().B_DVISwitch, 1);
    EXPECT_EQ(M().B_DVIFullScreen, 1);

    // Without the full-screen byte the switch follows the window size, by the same limit of ten: 8
    // x 8 turns it off, 8 x 11 turns it on.
    H()[12] = 0;
    Record(4, 0, 0, 8, 8);
    Apply();
    EXPECT_EQ(M().B_DVISwitch, 0);
    Record(4, 0, 0, 8, 11);
    Apply();
    EXPECT_EQ(M().B_DVISwitch, 1);
}

TEST_F(OstrellPreset, AspectGuessOfTheMainWindow) {
    HostLog log;
    FakeControlWnd wnd(log);
    G_pControlWndServices = &wnd;
    Module(18, 1);
    struct Row {
        int width, height, label, size, guess;
    };
    // Width 640 gives guess 1 for a height near 480 (4:3), 2 for 360 (16:9) and 0 for neither. A
    // height of 484 still passes and 485 doesn't, so four lines off is the most accepted here. A
    // shown label is taken off first: 396 - 36 = 360.
    const Row rows[] = {
        {640, 480, 0, 0, 1}, {640, 360, 0, 0, 2}, {640, 400, 0, 0, 0},
        {640, 396, 1, 1, 2},                                           // 360 after the label height 36
        {640, 484, 0, 0, 1}, {640, 485, 0, 0, 0}, {640, 400, 1, 7, 0}, // size outside 0..4 reads as 0
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.height);
        Record(0, 0, 0, row.width, row.height);
        Rec(0)[36] = static_cast<BYTE>(row.label);
        Rec(0)[37] = static_cast<BYTE>(row.size);
        // Emptied for each row, so the comparison also proves that a single image gives exactly
        // one guess.
        log.guesses.clear();
        Apply();
        EXPECT_EQ(log.guesses, std::vector<int>{row.guess});
    }
    // The last record wins.
    Module(18, 2);
    Record(0, 0, 0, 640, 480);
    Record(1, 0, 0, 640, 360);
    Rec(0)[36] = Rec(1)[36] = 0;
    log.guesses.clear();
    Apply();
    EXPECT_EQ(log.guesses, (std::vector<int>{1, 2}));
}

TEST_F(OstrellPreset, LabelsMetersAndHeaderBytes) {
    // Copies 34 characters with no terminator, two more than the 32 that are expected back, so the
    // reader has to stop at the field's length.
    std::memcpy(Rec(0) + 38, "A forty character name for the camera 01", 34);
    Rec(0)[36] = 3;
    // The DVI image gets a fixed label: both this name and the label switch of its record are
    // dropped.
    std::memcpy(Rec(4) + 38, "Ignored", 8);
    Rec(4)[36] = 1;
    // Read as a signed byte, so 0xF0 comes out as -16. Its neighbour 0x95 goes to a separate field
    // and must not be joined to it.
    Rec(0)[94] = 0xF0;
    Rec(0)[95] = 0x95;
    Rec(0)[97] = 0x97;
    Rec(0)[106] = 0xA6;
    Rec(0)[104] = 0x01;
    Rec(0)[16] = 0;
    Rec(0)[17] = 4;
    H()[10] = 0x0A;
    H()[11] = 0x0B;
    H()[13] = 0xF3;
    H()[14] = 0x0E;
    Apply(1);
    const timage& i0 = Image(1, 0);
    EXPECT_EQ(i0.OSDString[0], "A forty character name for the c");
    EXPECT_EQ(i0.I_LabelBytes[0], 0);
    EXPECT_EQ(i0.I_LabelDirty, 1);
    EXPECT_EQ(i0.I_MeterWordA, -16);
    EXPECT_EQ(i0.I_Meter.Bytes[4], 0x95);
    EXPECT_EQ(i0.I_Meter.Bytes[0], 0x97);
    EXPECT_EQ(i0.I_Meter.Bytes[6], 0xA6);
    EXPECT_EQ(i0.I_AspectX, 16);
    EXPECT_EQ(i0.I_Border, 0x84);
    EXPECT_EQ(Image(1, 4).OSDString[0], "DVI-I Input");
    EXPECT_EQ(Image(1, 4).I_Flags, 0);
    EXPECT_EQ(Image(1, 4).I_LabelDirty, 0);
    EXPECT_EQ(M().B_AudioSetting[1].H, 0x0A);
    EXPECT_EQ(M().B_AudioSetting[1].A, 0x0B);
    EXPECT_EQ(M().B_ImageFlags, 0xF3);
    EXPECT_EQ(M().B_PresetOutputByte[1], 0x0E);
}

TEST_F(OstrellPreset, FullScreenAndGroupLayoutFlags) {
    Module(18, 5, 4);
    H()[2] = 0x83;
    H()[4] = 1;
    H()[5] = 3;
    H()[8] = 1;
    Apply(2);
    EXPECT_EQ(Image(2, 3).I_IsFullScreen, 1);
    EXPECT_EQ(M().B_FullScreenImage[2], 3);
    EXPECT_EQ(G_GroupFullScreen[4], 1);
    EXPECT_EQ(G_GroupFullScreenCount[4], 1);
    EXPECT_EQ(G_GroupLayoutFlags[4], 1);
    // Applied on top of the first result, so the flag on image 3 has to be cleared, not just left
    // unset. The call also writes 99 over the image number 3 in header byte 5 of the work area.
    H()[4] = 0;
    Apply(2);
    EXPECT_EQ(H()[5], 99);
    EXPECT_EQ(M().B_FullScreenImage[2], 99);
    EXPECT_EQ(Image(2, 3).I_IsFullScreen, 0);
}

// RUV-8001 records differ from Ostrell ones in layout as well: the label switch is at 35 and the
// name at 37, not 36 and 38. Tests therefore write raw offsets here and don't share Record.
class RUV8001Preset : public PresetTest {
  protected:
    void SetUp() override {
        PresetTest::SetUp();
        Module(20, 5);
        G_PresetRUV8001.header[3] = 2;
        G_PresetRUV8001.header[5] = 99;
    }
    static BYTE* Rec(int i) { return G_PresetRUV8001.window[i]; }
    static void Apply(int sid = 0) { UpdataLoadIDImageData_RUV8001(kLink, kId, sid); }
};

TEST_F(RUV8001Preset, SafeAreaDefaultsAndBigEndianValues) {
    struct Row {
        BYTE sw;
        std::vector<BYTE> bytes; // the eight value bytes as stored
        std::vector<int> values;
    };
    // Four zero words are replaced by the full range 0 to 4095 unless the top bit of the switch
    // byte is set. One nonzero word is enough to keep all four as stored. The words are high byte
    // first, so 1, 2 reads 1 * 256 + 2 = 258.
    const Row rows[] = {
        {0x00, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 4095, 0, 4095}},
        {0x80, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0}},
        {0x00, {1, 2, 0, 10, 0, 20, 0, 30}, {258, 10, 20, 30}},
        {0x81, {0x0F, 0xFF, 0, 1, 0, 0, 0, 0}, {4095, 1, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.sw));
        Rec(0)[98] = row.sw;
        Rec(0)[99] = 0x11;
        std::memcpy(Rec(0) + 102, row.bytes.data(), 8);
        Apply();
        const tcropkey& k = Image(0, 0).I_CropKey;
        EXPECT_EQ(k.Bytes[0], row.sw);
        EXPECT_EQ(k.Bytes[1], 0x11);
        EXPECT_EQ(std::vector<int>(k.Values, k.Values + 4), row.values);
    }
}

TEST_F(RUV8001Preset, EveryImageFillsTheOutput) {
    std::memcpy(Rec(4) + 37, "Record name", 12);
    Rec(4)[35] = 1;
    Rec(1)[110] = 1;
    G_PresetRUV8001.header[10] = 0x10;
    G_PresetRUV8001.header[11] = 0x11;
    G_PresetRUV8001.header[12] = 0x12;
    G_PresetRUV8001.header[13] = 0x13;
    G_PresetRUV8001.header[14] = 0x14;
    G_PresetRUV8001.header[15] = 0x15;
    Apply(3);
    // The records hold no window size, yet each image opens over the whole output; an Ostrell
    // record with zero sides would stay closed.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Image(3, i).I_IsOpen, 1);
        EXPECT_EQ(Window(Image(3, i)), (std::vector<double>{0, 0, 1, 1}));
    }
    EXPECT_EQ(Image(3, 4).OSDString[0], "DVI-I Input");
    EXPECT_EQ(Image(3, 4).I_Flags, 1); // the switch stays
    EXPECT_EQ(Image(3, 1).I_SafeArea.I_Show43, 1);
    EXPECT_EQ(M().B_PresetOutputByte[3], 0x10);
    EXPECT_EQ(M().B_LabelValues[3][0], 0x11);
    EXPECT_EQ(M().B_LabelValues[3][1], 0x15);
    EXPECT_EQ(M().B_Alarm_SignalType[3], 0x12);
    EXPECT_EQ(M().B_Alarm_SignalTypeColor[3][1], 0x13) << "level byte 1: the background index";
    EXPECT_EQ(M().B_Alarm_SignalTypeColor[3][0], 0x14) << "level byte 2: the font index";
}

// One logical window (left 300, top 258, width 513, height 260) in each family's own byte order.
TEST_F(PresetTest, ByteOrdersOfTheFamiliesDecodeTheSameValues) {
    struct Family {
        int type;
        BYTE* header;
        BYTE* record;
        bool littleEndian;
        void (*apply)(int, int, int);
    };
    const Family families[] = {
        {17, G_PresetZOL8000.header, G_PresetZOL8000.window[0], false, UpdataLoadIDImageData_ZOL8000},
        {18, G_PresetOstrell.header, G_PresetOstrell.window[0], true, UpdataLoadIDImageData_Ostrell},
    };
    std::vector<std::vector<double>> windows;
    for (const Family& f : families) {
        SCOPED_TRACE(f.type);
        ClearPresetWorkAreas();
        Module(f.type, 1);
        f.header[3] = 16; // 1920 x 1080
        f.header[5] = 99;
        // 300 is 0x012C, so byte 2 is 0x2C in a little-endian record and 0x01 in a big-endian one.
        // The edges expected below are 300 + 513 = 813 and 258 + 260 = 518.
        const int values[4] = {300, 258, 513, 260};
        for (int k = 0; k < 4; ++k)
            SetPresetWord(f.record + 2 + 2 * k, values[k], f.littleEndian);
        // Sets the high byte of the word at offset 0 in either byte order; the resulting windows
        // must not depend on it.
        f.record[f.littleEndian ? 1 : 0] = 0x55; // the unread length word differs
        EXPECT_EQ(f.record[2], f.littleEndian ? 0x2C : 0x01);
        f.apply(kLink, kId, 0);
        windows.push_back(Window(Image(0, 0)));
    }
    EXPECT_EQ(windows[0], windows[1]);
    EXPECT_EQ(windows[0], (std::vector<double>{300 / 1920.0, 258 / 1080.0, 813 / 1920.0, 518 / 1080.0}));

    // RUV-8001 records: little-endian except the safe-area words, so 01 02 reads 258 there.
    Module(20, 1);
    G_PresetRUV8001.window[0][102] = 0x01;
    G_PresetRUV8001.window[0][103] = 0x02;
    UpdataLoadIDImageData_RUV8001(kLink, kId, 0);
    EXPECT_EQ(Image(0, 0).I_CropKey.Values[0], 258);
    // The same two bytes read low byte first give 0x0201 = 513, which shows that the safe-area
    // words need their own byte order.
    EXPECT_EQ(PresetFields(G_PresetRUV8001.window[0], true).U16(102), 513);
}

} // namespace
} // namespace preset_test::preset_little_endian_tests

namespace preset_test::preset_little_endian_tests {
namespace {

TEST_F(PresetTest, TargetsOutsideTheTableAreLeftAlone) {
    Module(17, 4);
    G_PresetZOL8000.header[3] = 16;
    G_PresetOstrell.header[3] = 16;
    G_PresetRUV8001.header[3] = 16;
    G_PresetTEQ8000.header[6] = 16;
    for (auto apply : {UpdataLoadIDImageData_ZOL8000, UpdataLoadIDImageData_Ostrell,
                       UpdataLoadIDImageData_RUV8001, UpdataLoadIDImageData_TEQ8000}) {
        apply(kLink, kId, 4);
        apply(kLink, kId, -1);
        apply(kLinkSlots, kId, 0);
        // Link 0 lies inside the array but is refused like the others, so its slot can be checked
        // for stray writes.
        apply(0, kId, 0);
        apply(kLink, kModuleIDs, 0);
    }
    EXPECT_EQ(M().B_OutputSize[0].width, 0);
    EXPECT_EQ(G_Module[0][kId].B_OutputSize[0].width, 0);
    // Shows that the headers above do set a size once the target is valid, so the zero widths come
    // from the refused targets. Output 3 is the last one accepted.
    UpdataLoadIDImageData_Ostrell(kLink, kId, 3);
    EXPECT_EQ(M().B_OutputSize[3].width, 1920);
}

} // namespace
} // namespace preset_test::preset_little_endian_tests
