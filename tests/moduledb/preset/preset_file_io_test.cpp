// Preset files on the PC: build -> save -> load -> apply gives back the record per family, and saving
// again gives the same bytes; the loader's CRC check by byte order, its cuts to the slots and the
// file-size limit; failures of the PC write and refused names; ConvertPresetToZOL4 on a family-15
// layout image.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ctrl_zol/host_hooks.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_build.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_zol4.h"
#include "preset_fixture.h"

namespace preset_file_io_tests {

namespace {

namespace fs = std::filesystem;
using namespace preset_test;

// Each message box raised since SetUp, as "caption|text". Tests use an empty list as proof that
// nothing was reported, and compare the whole list where a box is expected.
std::vector<std::string> g_boxes;
void RecordBox(const std::string& caption, const std::string& text, UINT) {
    g_boxes.push_back(caption + "|" + text);
}

// Fixture that gives each test an empty data folder on disk and records message boxes instead of
// showing them. A test first calls Module() to choose the type, because Path() and the save and
// load calls work on that module.
class PresetFileIO : public PresetTest {
  protected:
    void SetUp() override {
        PresetTest::SetUp();
        // The process id keeps test programs running at the same time out of each other's folder;
        // the remove_all clears what an aborted run with the same id may have left.
        root_ = fs::temp_directory_path() / ("preset_io_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        G_DataRoot = root_.string();
        g_boxes.clear();
        ctrl_zol::HostHooks hooks;
        hooks.messageBox = RecordBox;
        ctrl_zol::SetHostHooks(hooks);
    }
    // Undoes SetUp in reverse: the hook and the data root are released before the folder is
    // deleted, and the base fixture goes last.
    void TearDown() override {
        ctrl_zol::SetHostHooks({});
        G_DataRoot.clear();
        fs::remove_all(root_);
        PresetTest::TearDown();
    }
    // Full name of a file in the mirror folder of output sid. The link number G_nCom is set just
    // for the folder lookup and is 0 afterwards, whatever it was before. The name is appended
    // without a separator, so the folder must already end in one.
    std::string Path(int sid, const std::string& name) {
        G_V.G_nCom = kLink;
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(M().I_Style), kId, static_cast<BYTE>(sid), &folder);
        G_V.G_nCom = 0;
        return folder + name;
    }
    // Creates the parent folder first, since an ofstream does not. The stream is a temporary, so
    // the file is flushed and closed before the function returns and can be loaded at once.
    void Write(const std::string& path, const std::vector<BYTE>& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Window i of output sid on a 16-pixel grid of 1024 x 768, with settings every layout carries.
    static void Place(int sid, int i) {
        // The rates are edges, not sizes: window 1 runs from 192 to 512 across and from 96 to 336
        // down, which gives 0.1875 to 0.5 of 1024 for left and right.
        timage& m = Image(sid, i);
        m.I_IsOpen = 1;
        m.I_CropGoalLeftRate = (64.0 + 128 * i) / 1024;
        m.I_CropGoalTopRate = (32.0 + 64 * i) / 768;
        m.I_CropGoalRightRate = (64.0 + 128 * i + 320) / 1024;
        m.I_CropGoalBottomRate = (32.0 + 64 * i + 240) / 768;
        m.I_CropSourceLeftRate = 0;
        m.I_CropSourceTopRate = 0;
        m.I_CropSourceRightRate = 1;
        m.I_CropSourceBottomRate = 1;
        // Bases ten apart plus the window index keep the five values different within a window and
        // between windows 0 to 3, so a swapped slot or a swapped window shows up as a mismatch.
        m.I_Adjust[0] = 10 + i;
        m.I_Adjust[1] = 20 + i;
        m.I_Adjust[2] = 30 + i;
        m.I_Adjust[6] = 40 + i;
        m.I_Adjust[7] = 50 + i;
        m.I_Border = static_cast<BYTE>(3 + i);
        m.I_BorderColor[1][2] = static_cast<BYTE>(0x60 + i);
        m.I_Flags = 1;
        m.I_LabelSize = 2;
        std::snprintf(reinterpret_cast<char*>(m.I_LabelText), 32, "Input %d", i + 1);
        m.I_LabelColor[0] = 0x11;
        m.I_LabelColor[4] = 0x22;
        m.I_AspectMode = 1;
        m.I_InputArea[0] = 4;
        m.I_InputArea[1] = 3;
        m.I_InputArea[2] = 16;
        m.I_InputArea[3] = 9;
    }
    // What every family's apply gives back of window i.
    static void ExpectWindow(const timage& a, const timage& b, int i) {
        // All windows run through the same checks, so the trace is what tells which window a
        // failure belongs to.
        SCOPED_TRACE("window " + std::to_string(i));
        EXPECT_EQ(preset_test::Window(a), preset_test::Window(b));
        EXPECT_EQ(a.I_Adjust[0], b.I_Adjust[0]);
        EXPECT_EQ(a.I_Adjust[1], b.I_Adjust[1]);
        EXPECT_EQ(a.I_Adjust[2], b.I_Adjust[2]);
        EXPECT_EQ(a.I_Adjust[6], b.I_Adjust[6]);
        EXPECT_EQ(a.I_Adjust[7], b.I_Adjust[7]);
        EXPECT_EQ(a.I_Border, b.I_Border);
        EXPECT_EQ(a.I_BorderColor[1][2], b.I_BorderColor[1][2]);
        // Only bit 0 is compared; the other flag bits may differ between the families.
        EXPECT_EQ(a.I_Flags & 1, b.I_Flags & 1);
        EXPECT_EQ(a.I_LabelSize, b.I_LabelSize);
        EXPECT_STREQ(reinterpret_cast<const char*>(a.I_LabelText),
                     reinterpret_cast<const char*>(b.I_LabelText));
        // Compared with the original's I_LabelText, because Place never fills OSDString: the apply
        // has to derive the string from the label bytes.
        EXPECT_EQ(a.OSDString[0], reinterpret_cast<const char*>(b.I_LabelText));
        EXPECT_EQ(a.I_LabelColor[0], b.I_LabelColor[0]);
        EXPECT_EQ(a.I_LabelColor[4], b.I_LabelColor[4]);
        EXPECT_EQ(a.I_AspectMode, b.I_AspectMode);
        EXPECT_EQ(std::vector<int>(a.I_InputArea, a.I_InputArea + 4),
                  std::vector<int>(b.I_InputArea, b.I_InputArea + 4));
    }
    // Saves output sid, wipes the images, loads the mirror file and returns the original record.
    tmodule RoundTrip(int sid, void (*apply)(int, int, int)) {
        // The copy is taken before the save, so a save that altered the images would be noticed as
        // well.
        const tmodule before = M();
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(SavePresetFile(kLink, kId, sid, 0, "Latest"), 1);
        // With the images of this output reset, what comes back in them must come from the file.
        // The module's own fields and the other outputs keep their values.
        for (timage& image : M().B_Image[sid])
            image = timage{};
        EXPECT_EQ(LoadPresetFile(kLink, kId, sid, Path(sid, "Latest"), 1), 1);
        // The load only fills the family's work area; the apply passed in moves it into the module
        // record, so it has to match the type given to Module().
        apply(kLink, kId, sid);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
        return before;
    }
    // The offsets where two file images differ, for a readable failure.
    static std::string Differences(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
        std::string out = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ":";
        // Only the common length is compared byte by byte; a longer tail shows through the two
        // sizes in front.
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i])
                out += " [" + std::to_string(i) + "] " + std::to_string(a[i]) + "/" + std::to_string(b[i]);
        return out;
    }
    // A file that cannot be opened gives an empty vector, so callers check the size before they
    // index into the result.
    std::vector<BYTE> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path root_;
};

// Uses output 1 rather than 0, so that per-output fields are saved and applied by their index and
// not just from the first slot.
TEST_F(PresetFileIO, Family17RoundTrip) {
    tmodule& m = Module(17, 4);
    // The same size as the grid in Place, so each window edge is a whole pixel and the rates can
    // be compared exactly.
    m.B_OutputSize[1] = {1024, 768};
    for (int i = 0; i < 4; ++i) {
        Place(1, i);
        Image(1, i).I_MeterWordA = 0xA5;
        Image(1, i).I_MeterWordB = 0x8B;
        Image(1, i).I_Meter.Bytes[1] = static_cast<BYTE>(7 + i);
        Image(1, i).I_CropKey.LineLock() = 1;
    }
    m.B_FullScreen[1] = 1;
    m.B_FullScreenImage[1] = 2;
    m.B_SizeLimit[0] = 1;
    // Reversed order, 7 down to 0, which cannot be mistaken for a default 0 to 7.
    for (int k = 0; k < 8; ++k)
        m.B_LayerOrder[k] = static_cast<BYTE>(7 - k);
    tclock& c = m.B_Clock[1];
    c.ClockFlags = 1;
    // Halves and three quarters fall on whole pixels at 1024 x 768 (512, 384 and 768, 576) and are
    // exact in binary.
    c.ClockRate[0] = 0.5;
    c.ClockRate[1] = 0.5;
    c.ClockRate[2] = 0.75;
    c.ClockRate[3] = 0.75;
    // Six bytes: the five letters and the terminator that the string comparison below relies on.
    std::memcpy(c.ClockText, "Clock", 6);
    c.ClockFontColor[1] = 0x44;
    const tmodule before = RoundTrip(1, UpdataLoadIDImageData_ZOL8000);
    for (int i = 0; i < 4; ++i) {
        ExpectWindow(M().B_Image[1][i], before.B_Image[1][i], i);
        EXPECT_EQ(M().B_Image[1][i].I_MeterWordA, 0xA5);
        EXPECT_EQ(M().B_Image[1][i].I_MeterWordB, 0x8B);
        EXPECT_EQ(M().B_Image[1][i].I_Meter.Bytes[1], 7 + i);
        EXPECT_EQ(M().B_Image[1][i].I_CropKey.LineLock(), 1);
    }
    EXPECT_EQ(M().B_FullScreen[1], 1);
    EXPECT_EQ(M().B_FullScreenImage[1], 2);
    EXPECT_EQ(M().B_SizeLimit[0], 1);
    EXPECT_EQ(std::memcmp(M().B_LayerOrder, before.B_LayerOrder, 8), 0);
    const tclock& d = M().B_Clock[1];
    EXPECT_DOUBLE_EQ(d.ClockRate[0], 0.5);
    EXPECT_EQ(d.ClockFlags, 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(d.ClockText), "Clock");
    EXPECT_EQ(d.ClockFontColor[1], 0x44);
}

// Two families in one test, each with its own apply function; the fixture is set up again in
// between.
TEST_F(PresetFileIO, OstrellAndRUV8001RoundTrips) {
    tmodule& m = Module(18, 3);
    for (int i = 0; i < 3; ++i) {
        Place(0, i);
        Image(0, i).I_Meter.Bytes[6] = static_cast<BYTE>(i + 1);
    }
    m.B_AudioSetting[0].H = 5;
    m.B_ImageFlags = 0x30;
    tmodule before = RoundTrip(0, UpdataLoadIDImageData_Ostrell);
    for (int i = 0; i < 3; ++i) {
        ExpectWindow(M().B_Image[0][i], before.B_Image[0][i], i);
        EXPECT_EQ(M().B_Image[0][i].I_Meter.Bytes[6], i + 1);
    }
    EXPECT_EQ(M().B_AudioSetting[0].H, 5);
    EXPECT_EQ(M().B_ImageFlags, 0x30);

    // RUV-8001 windows always fill the output; everything else comes back.
    SetUp();
    // The second SetUp has emptied the folder and the list of boxes, so nothing saved for type 18
    // can be picked up here.
    tmodule& r = Module(20, 2);
    for (int i = 0; i < 2; ++i) {
        Place(3, i);
        // Replaces the grid position from Place by the full output, 0 to 1 on both axes, the only
        // position this family can give back.
        Image(3, i).I_CropGoalLeftRate = 0;
        Image(3, i).I_CropGoalTopRate = 0;
        Image(3, i).I_CropGoalRightRate = 1;
        Image(3, i).I_CropGoalBottomRate = 1;
        Image(3, i).I_CropKey.Bytes[0] = 0x80;
        // 300 is 0x012C and needs two bytes, so a value cut to one byte would come back as 44.
        Image(3, i).I_CropKey.Values[2] = 300;
    }
    r.B_Alarm_SignalTypeColor[3][0] = 9;
    r.B_LabelValues[3][1] = 4;
    before = RoundTrip(3, UpdataLoadIDImageData_RUV8001);
    for (int i = 0; i < 2; ++i) {
        ExpectWindow(M().B_Image[3][i], before.B_Image[3][i], i);
        EXPECT_EQ(M().B_Image[3][i].I_CropKey.Values[2], 300);
    }
    EXPECT_EQ(M().B_Alarm_SignalTypeColor[3][0], 9);
    EXPECT_EQ(M().B_LabelValues[3][1], 4);
}

// For this type the meter windows hold the data: the save reads them and the apply creates them
// again. The fakes record what is done to them in the log.
TEST_F(PresetFileIO, TeqRoundTripThroughTheMeterWindows) {
    HostLog log;
    FakeControlWnd wnd(log);
    tmodule& m = Module(19, 0);
    m.B_OutputMode[0] = 13;
    auto w = std::make_unique<FakeMeterWnd>(log, 0);
    PutBE(w->m_PresetHeader.data() + 2, 51);
    PutBE(w->m_PresetHeader.data() + 4, 17);
    PutBE(w->m_PresetHeader.data() + 9, 1);
    PutBE(w->m_PresetHeader.data() + 11, 2);
    PutBE(w->m_PresetHeader.data() + 13, 2);
    w->m_LabelInfo[0] = 0x80;
    w->m_LabelInfo[20] = 0x5A;
    // The 17 written into the preset header at byte 4 is the step used here: index 17 + 3 is byte
    // 3 of the second meter record, so restoring the first alone is not enough.
    w->m_MeterInfo[0] = 0x80;
    w->m_MeterInfo[17 + 3] = 0x33;
    // Ownership passes to the global table; w is empty from here on.
    G_pTEQMeterWnd[kLink][kId][0][0] = std::move(w);
    ASSERT_EQ(SavePresetFile(kLink, kId, 0, 0, "Latest"), 1);
    // The window is destroyed and the output mode cleared, so that the checks below see only what
    // the file brought back.
    G_pTEQMeterWnd[kLink][kId][0][0].reset();
    m.B_OutputMode[0] = 0;
    // Has to be in place before the apply, which gets its new meter window through these services.
    G_pControlWndServices = &wnd;
    ASSERT_EQ(LoadPresetFile(kLink, kId, 0, Path(0, "Latest"), 1), 1);
    UpdataLoadIDImageData_TEQ8000(kLink, kId, 0);
    EXPECT_EQ(m.B_OutputMode[0], 13);
    // This window was made by the apply; the reference is valid only until the reset below.
    AnalogMeterWindow& back = *G_pTEQMeterWnd[kLink][kId][0][0];
    EXPECT_EQ(back.m_LabelInfo[20], 0x5A);
    EXPECT_EQ(back.m_MeterInfo[17 + 3], 0x33);
    // Showing the window is the last event logged, after its contents have been set.
    EXPECT_EQ(log.events.back(), "show 0");
    // Both globals outlive the test while log and wnd are its locals, so the window and the
    // pointer must be dropped before it returns.
    G_pTEQMeterWnd[kLink][kId][0][0].reset();
    G_pControlWndServices = nullptr;
}

TEST_F(PresetFileIO, BrennicRoundTrip) {
    // The type stays 17; it is the product mode that makes save and load use the Brennic block
    // instead of the normal family-17 layout.
    G_ProductMode = 3;
    tmodule& m = Module(17, 1);
    timage& i = Image(0, 0);
    i.I_IsCrop = 1;
    // In this mode the crop source fields hold pixel numbers, unlike the 0 to 1 rates that Place
    // writes.
    i.I_CropSourceRightRate = 1900;
    i.I_CropSourceBottomRate = 1000;
    i.I_CropSourceLeftRate = 20;
    i.I_CropSourceTopRate = 10;
    std::memcpy(i.I_LabelText, "Brennic", 8);
    i.I_Flags = 1;
    i.I_MeterWordA = 0xFF;
    i.I_MeterWordB = 0xCF;
    i.I_ROI.on = 1;
    i.I_ROI.SetWord(3, 0x1234);
    i.I_Adjust[7] = 77;
    m.B_BrennicBytes[5] = 9;
    SetWordLE(m.B_BrennicBytes + 6, 0x0BCD);
    // The returned copy is not needed: the expected values are written out below.
    RoundTrip(0, UpdataLoadIDImageData_ZOL8000);
    const timage& b = Image(0, 0);
    EXPECT_EQ(b.I_IsCrop, 1);
    EXPECT_EQ(Crop(b), (std::vector<double>{20, 10, 1900, 1000}));
    EXPECT_STREQ(reinterpret_cast<const char*>(b.I_LabelText), "Brennic");
    EXPECT_EQ(b.I_MeterWordA, 0xFF);
    EXPECT_EQ(b.I_MeterWordB, 0xCF);
    EXPECT_EQ(b.I_ROI.Word(3), 0x1234);
    EXPECT_EQ(b.I_Adjust[7], 77);
    EXPECT_EQ(m.B_BrennicBytes[5], 9);
    EXPECT_EQ(GetWordLE(m.B_BrennicBytes + 6), 0x0BCD);
}

TEST_F(PresetFileIO, CrcCheckFollowsTheFamilysByteOrder) {
    // The same bytes: a CRC stored low byte first passes for type 20 and fails for type 17.
    Module(20, 1);
    // A 4-byte prefix with size and CRC, a 16-byte header and one 112-byte window record, 132
    // bytes in all. The header's length sits at byte 4 and the record's at 4 + 16 = 20.
    std::vector<BYTE> file(4 + 16 + 112, 0);
    PutLE(file.data() + 4, 16);
    PutLE(file.data() + 20, 112);
    file[24] = 0x42;
    PutLE(file.data(), static_cast<int>(file.size()));
    // Computed last, because it covers everything after the prefix: 128 bytes from byte 4 on,
    // including the two lengths and the marker.
    PutLE(file.data() + 2, CRC16(file.data() + 4, static_cast<int>(file.size()) - 4));
    const std::string path = (root_ / "crc.bin").string();
    Write(path, file);
    EXPECT_EQ(LoadPresetFile(kLink, kId, 0, path, 1), 1);
    EXPECT_TRUE(g_boxes.empty());

    // Read high byte first, the header length 16 becomes 0x1000 = 4096, more than the whole file.
    // The load reports the CRC, cuts the length and still returns 1.
    Module(17, 1);
    EXPECT_EQ(LoadPresetFile(kLink, kId, 0, path, 1), 1) << "read all the same";
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Error|" + path + " preset file data -- CRC 16 failure\n"}));
    // A missing file is the case that returns 0; a CRC failure is not.
    EXPECT_EQ(LoadPresetFile(kLink, kId, 0, (root_ / "none").string(), 1), 0);
}

// Over-long records: the copy stops at the slot's size, while the step to the next record follows
// the length stored in the file. Each marker byte equals its own offset in the record, such as
// 0x63 at byte 99.
TEST_F(PresetFileIO, LengthsAreCutToTheSlots) {
    Module(17, 2);
    std::vector<BYTE> file(4 + 120 + 130 + 112, 0);
    PutBE(file.data() + 4, 120);
    file[4 + 99] = 0x63;
    file[4 + 100] = 0x64; // beyond the work area's 100 bytes
    BYTE* r0 = file.data() + 124;
    // 130 bytes against a slot of 112: byte 111 is the last that fits and byte 112 the first that
    // is dropped.
    PutBE(r0, 130);
    r0[111] = 0x6F;
    r0[112] = 0x70;
    // Record 1 starts at 124 + 130 = 254. A loader stepping by the slot size would look at 236 and
    // miss it.
    BYTE* r1 = r0 + 130;
    PutBE(r1, 112);
    r1[23] = 0x17;
    PutBE(file.data(), static_cast<int>(file.size()));
    PutBE(file.data() + 2, CRC16(file.data() + 4, static_cast<int>(file.size()) - 4));
    const std::string path = (root_ / "long.bin").string();
    Write(path, file);
    ASSERT_EQ(LoadPresetFile(kLink, kId, 0, path, 1), 1);
    EXPECT_EQ(G_PresetZOL8000.header[99], 0x63);
    EXPECT_EQ(G_PresetZOL8000.window[0][111], 0x6F);
    EXPECT_EQ(G_PresetZOL8000.window[1][23], 0x17) << "the next record 130 bytes on";
    // The slot begins with the record's own length, 112 stored high byte first as 0 and 112.
    EXPECT_EQ(G_PresetZOL8000.window[1][0], 0x00);
    EXPECT_EQ(G_PresetZOL8000.window[1][1], 112);

    // A damaged TEQ header: counts beyond the work area and a length field past the file.
    Module(19, 0);
    // Filled with 0xEE so that count fields read as huge numbers too; 0xFFFF as header length is
    // 65535 against a file of 300 bytes.
    std::vector<BYTE> teq(300, 0xEE);
    PutBE(teq.data() + 4, 0xFFFF);
    Write(path, teq);
    ASSERT_EQ(LoadPresetFile(kLink, kId, 0, path, 1), 1);
    // The header is still filled up to this byte, although its stated length could not be used.
    EXPECT_EQ(G_PresetTEQ8000.header[155], 0xEE);
}

TEST_F(PresetFileIO, LargeFilesAreReadAsTheirFirst20480Bytes) {
    Module(17, 0);
    std::vector<BYTE> file(25000, 0);
    PutBE(file.data() + 4, 100);
    // Covers bytes 4 to 20479, the part of the 25000 bytes that is read.
    PutBE(file.data() + 2, CRC16(file.data() + 4, 20480 - 4));
    // Index 20480 is the first byte not read. If the check reached it, the CRC would differ and a
    // box would be recorded.
    file[20480] = 1; // past the read: not part of the check
    const std::string path = (root_ / "big.bin").string();
    Write(path, file);
    ASSERT_EQ(LoadPresetFile(kLink, kId, 0, path, 1), 1);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(PresetFileIO, SaveFailsWhenThePCFileCannotBeWritten) {
    Module(17, 1);
    Place(0, 0);
    EXPECT_EQ(SavePresetFile(kLink, kId, 0, 0, "Latest"), 1) << "target 0 on a module that is not connected";
    EXPECT_TRUE(fs::exists(Path(0, "Latest")));
    // Prefix, 100-byte header and one 112-byte window record: 216 bytes.
    EXPECT_EQ(fs::file_size(Path(0, "Latest")), 4u + 100 + 112);
    EXPECT_EQ(SavePresetFile(kLink, kId, 0, 0, "no/such/folder/Latest"), 0);
    // The failed save is reported by its return value alone, without a message box.
    EXPECT_TRUE(g_boxes.empty());
}

// Saves, loads, applies and saves again. For the two files to be equal byte by byte, the record
// must start out in the form the apply leaves it in, hence the exact values set first.
TEST_F(PresetFileIO, Family17WindowGroupFadeTimeAndOutputStateSurviveALoadAndASave) {
    tmodule& m = Module(17, 2, 3);
    m.B_OutputSize[0] = {1024, 768};
    Place(0, 0);
    Place(0, 1);
    // Swaps neighbours: 1, 0, 3, 2, 5, 4, 7, 6.
    for (int k = 0; k < 8; ++k)
        m.B_LayerOrder[k] = static_cast<BYTE>(k ^ 1); // as the apply keeps it
    m.B_FullScreenImage[0] = kNoFullScreenImage;
    m.B_DVISwitch = 3; // as the apply leaves them on firmware of no date
    m.B_PresetHeaderByte97 = 0xFF;
    m.B_FadeTime = 0x37;
    m.B_OutputState[0] = 2;
    // Index 3 is the third argument given to Module() above; the two must agree.
    G_GroupLayoutFullScreen[3] = 1; // a window group
    ASSERT_EQ(SavePresetFile(kLink, kId, 0, 0, "Latest"), 1);
    const std::vector<BYTE> first = Read(Path(0, "Latest"));
    // The highest offset read below is 4 + 10 = 14.
    ASSERT_GT(first.size(), 14u);
    // Header offsets are counted after the 4-byte prefix, so this is byte 6 of the file.
    EXPECT_EQ(first[4 + 2], 0x84);
    EXPECT_EQ(first[4 + 7], 0x37) << "the fade time";
    EXPECT_EQ(first[4 + 10], 2) << "the output state";

    // Cleared so that the values checked after the apply can only come from the file.
    m.B_FadeTime = 0;
    m.B_OutputState[0] = 0;
    G_GroupLayoutFullScreen[3] = 0;
    ASSERT_EQ(LoadPresetFile(kLink, kId, 0, Path(0, "Latest"), 1), 1);
    UpdataLoadIDImageData_ZOL8000(kLink, kId, 0);
    EXPECT_EQ(m.B_FadeTime, 0x37);
    EXPECT_EQ(m.B_OutputState[0], 2);
    EXPECT_EQ(G_GroupLayoutFullScreen[3], 1);
    ASSERT_EQ(SavePresetFile(kLink, kId, 0, 0, "Latest"), 1);
    const std::vector<BYTE> second = Read(Path(0, "Latest"));
    // Compared as one truth value, so a failure prints just the differing offsets and not both
    // files.
    EXPECT_TRUE(second == first) << Differences(second, first);
}

// Four outputs with four different values, 0x40 to 0x43, to show that loading one output leaves
// the value of the others alone.
TEST_F(PresetFileIO, RUV8016EveryOutputKeepsItsOwnSecondLabelValue) {
    tmodule& m = Module(16, 1);
    auto Name = [](int s) { return "P" + std::to_string(s) + ".GP1"; }; // one mirror folder for all four
    std::vector<std::vector<BYTE>> saved;
    for (int s = 0; s < 4; ++s) {
        m.B_OutputSize[s] = {1024, 768};
        Place(s, 0);
        Image(s, 0).I_AspectMode = 0; // firmware of no date keeps no aspect mode
        m.B_FullScreenImage[s] = kNoFullScreenImage;
        m.B_LabelValues[s][1] = static_cast<BYTE>(0x40 + s);
        ASSERT_EQ(SavePresetFile(kLink, kId, s, 0, Name(s)), 1);
        saved.push_back(Read(Path(s, Name(s))));
        ASSERT_GT(saved.back().size(), 110u);
        EXPECT_EQ(saved.back()[4 + 106], 0x40 + s);
    }
    // All four are cleared before the first load, and all four loads run before the first check,
    // so a load that wrote into another output's slot would be seen.
    for (int s = 0; s < 4; ++s)
        m.B_LabelValues[s][1] = 0;
    for (int s = 0; s < 4; ++s) {
        ASSERT_EQ(LoadPresetFile(kLink, kId, s, Path(s, Name(s)), 1), 1);
        UpdataLoadIDImageData_FileStruct(kLink, kId, s);
    }
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(m.B_LabelValues[s][1], 0x40 + s) << "output " << s;
        ASSERT_EQ(SavePresetFile(kLink, kId, s, 0, Name(s)), 1);
        const std::vector<BYTE> again = Read(Path(s, Name(s)));
        EXPECT_TRUE(again == saved[static_cast<size_t>(s)])
            << "output " << s << ": " << Differences(again, saved[static_cast<size_t>(s)]);
    }
}

TEST_F(PresetFileIO, BrennicBlockHoldsAll185Bytes) {
    G_ProductMode = 3;
    tmodule& m = Module(17, 1);
    ASSERT_EQ(SavePresetFile(kLink, kId, 0, 0, "Latest"), 1);
    EXPECT_EQ(Read(Path(0, "Latest")).size(), 184u) << "without a length of the module's own";

    // The module's own length now decides the size of the block: one byte more than the 184 used
    // without it.
    m.PresetHeaderLength = 185;
    Image(0, 0).I_Adjust[7] = 77;
    ASSERT_EQ(SavePresetFile(kLink, kId, 0, 0, "Latest"), 1);
    std::vector<BYTE> file = Read(Path(0, "Latest"));
    ASSERT_EQ(file.size(), 185u);
    ASSERT_EQ(sizeof G_PresetBrennic, 185u);
    // The CRC is present in the file but zero in the work block, so its two bytes are blanked
    // before the comparison.
    file[2] = file[3] = 0;
    EXPECT_EQ(std::vector<BYTE>(G_PresetBrennic, G_PresetBrennic + 185), file);

    // The loader keeps the block's last byte too.
    file[184] = 0xA7;
    // The last byte is part of the check, so the CRC has to be renewed after it changes; it covers
    // bytes 4 to 184.
    PutBE(file.data() + 2, CRC16(file.data() + 4, 185 - 4));
    Write(Path(0, "Latest"), file);
    // Without this the block would still hold the bytes of the save above.
    std::memset(G_PresetBrennic, 0, sizeof G_PresetBrennic);
    ASSERT_EQ(LoadPresetFile(kLink, kId, 0, Path(0, "Latest"), 1), 1);
    EXPECT_EQ(G_PresetBrennic[184], 0xA7);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(PresetFileIO, SaveRefusesANameThatIsNotOneFileName) {
    Module(17, 1);
    Place(0, 0);
    // Covers parent and current folder, the empty name, both kinds of slash, a drive prefix and a
    // control character. Backslash and colon are legal in a POSIX file name but are refused here
    // all the same.
    for (const char* name : {"../Latest", "..", ".", "", "a/b", "x\\y", "c:Latest", "tab\tname"}) {
        EXPECT_EQ(SavePresetFile(kLink, kId, 0, 0, name), 0) << name;
    }
    EXPECT_FALSE(fs::exists(root_ / "Korvane_ZOL/Temporary/Latest"));
    // "a/b" must not leave a new folder "a" behind in the mirror folder either.
    EXPECT_FALSE(fs::exists(fs::path(Path(0, "")) / "a"));
    // Spaces and an extension are allowed.
    EXPECT_EQ(SavePresetFile(kLink, kId, 0, 0, "Layout 1.GP1"), 1);
    EXPECT_TRUE(fs::exists(Path(0, "Layout 1.GP1")));
}

// Builds a family-15 image by hand, one 135-byte header and 184-byte window records, and follows
// single bytes into the older preset. It is converted directly first and then once more through
// the loader.
TEST_F(PresetFileIO, ConvertFamily15LayoutToTheOlderPreset) {
    tmodule& m = Module(13 | 0x80, 2);
    m.B_OutputMode[0] = 9; // a wide mode on output 0
    std::vector<BYTE> image(kConvertImageSize, 0);
    BYTE* h = image.data() + 4;
    PutBE(h, 135);
    h[4] = 77; // not a mode code among the first 33
    h[5] = 1;
    h[6] = 1;
    h[7] = 1;
    h[21] = 1;
    BYTE* w = h + 135;
    PutBE(w, 184);
    // Left, top, right and bottom edge in pixels. The unknown mode code falls back to index 0,
    // 1024 x 768, so 256 becomes 0.25 and 576 becomes 0.75.
    PutBE(w + 2, 256);
    PutBE(w + 4, 192);
    PutBE(w + 6, 768);
    PutBE(w + 8, 576);
    PutBE(w + 10, 512);
    w[23] = 3;
    std::memcpy(w + 37, "Label text", 11);
    w[131] = 2;
    BYTE* w1 = w + 184;
    // Window 1 gets nothing but its length; its other fields stay 0.
    PutBE(w1, 184);
    ConvertPresetToZOL4(kLink, kId, image.data());
    const tpresetzol4& z = G_PresetZOL4;
    EXPECT_EQ(z.IDData[2], 0) << "mode index 0";
    EXPECT_EQ(z.IDData[32], 1360) << "family 13 with output 0 at index 9";
    EXPECT_EQ(z.IDData[33], 768);
    // The window fields are 30 entries apart: 60 to 62 belong to window 0, 90 to 92 to window 1.
    EXPECT_EQ(z.IDData[60], 1);
    EXPECT_EQ(z.IDData[62], 0);
    EXPECT_EQ(z.IDData[62 + 30], 1) << "window 1 is the full-screen window";
    EXPECT_EQ(z.IDData[60 + 30], 0) << "and does not exist";
    EXPECT_EQ(z.IDData[61], 3);
    EXPECT_EQ(z.IDData[204], 4) << "position code 2 is index 4";
    EXPECT_EQ(z.IDData[227], 1);
    EXPECT_DOUBLE_EQ(z.ImageWndSideRate[0], 256.0 / 1024);
    EXPECT_DOUBLE_EQ(z.ImageWndSideRate[3], 576.0 / 768);
    EXPECT_DOUBLE_EQ(z.ImageWndCropSideRate[0], 512.0 / 1024);
    // 576 was written only as the window's bottom edge, so this entry comes from there and not
    // from the crop fields.
    EXPECT_DOUBLE_EQ(z.ImageWndCropSideRate[7], 576.0 / 768);
    EXPECT_DOUBLE_EQ(z.ImageWndCropSideRate[11], 1.0);
    EXPECT_EQ(z.OSDString[0][0], "Label text");
    // Length of "Label text" without the terminator.
    EXPECT_EQ(z.IDData[250 + 33], 10);

    // Through the loader with apply 0.
    const std::string path = (root_ / "conv.bin").string();
    // 4 + 135 + 2 * 184 = 507 bytes. Size and CRC are filled in for exactly this length, and the
    // image is then brought to it before it is written.
    PutBE(image.data(), 4 + 135 + 2 * 184);
    PutBE(image.data() + 2, CRC16(image.data() + 4, 135 + 2 * 184));
    image.resize(4 + 135 + 2 * 184);
    Write(path, image);
    // Reset, so that the 3 checked below shows that the load ran the conversion again.
    G_PresetZOL4.IDData[61] = 0;
    ASSERT_EQ(LoadPresetFile(kLink, kId, 0, path, 0), 1);
    EXPECT_EQ(G_PresetZOL4.IDData[61], 3);
}

// A family-13 board's preset in the module layout, applied: the box keeps the palette indices the PC
// gave it (the layout does not carry them), and only a window whose crop source is not the whole
// output is marked cropped.
TEST_F(PresetFileIO, ConvertKeepsTheBoxColoursAndMarksOnlyACroppedWindow) {
    tmodule& m = Module(13 | 0x80, 2);
    for (int v = 0; v < 4; ++v) {
        // Three different indices, so that a mixed-up pair would show; the image built below has
        // no place for them.
        m.B_Image[0][v].I_LabelPos[0] = 39;
        m.B_Image[0][v].I_LabelPos[1] = 13;
        m.B_Image[0][v].I_LabelPos[2] = 6;
        m.B_Image[0][v].I_IsCrop = 0;
    }
    std::vector<BYTE> image(kConvertImageSize, 0);
    BYTE* h = image.data() + 4;
    PutBE(h, 135);
    h[4] = G_OutputModeCode[0]; // 1024 x 768
    BYTE* w = h + 135;
    // Fills all four records, although Module() was given 2, because the checks below look at four
    // windows.
    for (int v = 0; v < 4; ++v, w += 184) {
        PutBE(w, 184);
        PutBE(w + 6, 512);
        PutBE(w + 8, 384);
        PutBE(w + 14, 1024); // crop source right and bottom: the whole output
        PutBE(w + 16, 768);
    }
    BYTE* w2 = h + 135 + 2 * 184;
    // Only the horizontal range is narrowed, to 100 up to 900 of 1024; top and bottom still span
    // the full 768. One axis is enough to count as cropped.
    PutBE(w2 + 10, 100); // window 2 shows a part of its source
    PutBE(w2 + 14, 900);
    ConvertPresetToZOL4(kLink, kId, image.data());
    UpdataLoadIDImageData_ZOL4(kLink, kId);
    for (int v = 0; v < 4; ++v) {
        const timage& im = m.B_Image[0][v];
        EXPECT_EQ(im.I_LabelFontColor(), 39) << v;
        EXPECT_EQ(im.I_LabelBackColor(), 13) << v;
        EXPECT_EQ(im.I_LabelPos[2], 6) << v;
        EXPECT_EQ(im.I_IsCrop, v == 2 ? 1 : 0) << v;
    }
}

// The older layout of a family-13 module keeps the box colours as well; a family-9 file brings its
// own in its label records.
TEST_F(PresetFileIO, OlderLayoutKeepsTheBoxColoursWhereItHasNone) {
    for (int family : {13, 9}) {
        tmodule& m = Module(family | 0x80, 0);
        for (int v = 0; v < 4; ++v) {
            m.B_Image[0][v].I_LabelPos[0] = 39;
            m.B_Image[0][v].I_LabelPos[1] = family == 9 ? 50 : 13;
        }
        ASSERT_GT(BuildPresetZOL4(kLink, kId, "round"), 0);
        // Overwrites the record after the preset was built, to tell the two sources apart. Family
        // 9 must get 39 and 50 back from the preset. Family 13 must keep what the record holds
        // now, so its back colour ends as 39 and not as the 13 it had when the preset was built.
        for (int v = 0; v < 4; ++v)
            m.B_Image[0][v].I_LabelPos[0] = m.B_Image[0][v].I_LabelPos[1] = family == 9 ? 0 : 39;
        DecodePresetZOL4(kLink, kId);
        UpdataLoadIDImageData_ZOL4(kLink, kId);
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(m.B_Image[0][v].I_LabelFontColor(), 39) << family << " " << v;
            EXPECT_EQ(m.B_Image[0][v].I_LabelBackColor(), family == 9 ? 50 : 39) << family << " " << v;
        }
    }
    // A record with no box colours yet (start-up, before its "Latest" is applied): the windows'
    // defaults, white on blue for the family-13 board.
    tmodule& m = Module(13 | 0x80, 0);
    ASSERT_GT(BuildPresetZOL4(kLink, kId, "round"), 0);
    // Index 0 in all label positions counts as "no colours yet" for this board, which makes the
    // apply use 39, 13 and 6.
    for (int v = 0; v < 4; ++v)
        std::fill(std::begin(m.B_Image[0][v].I_LabelPos), std::end(m.B_Image[0][v].I_LabelPos), 0);
    DecodePresetZOL4(kLink, kId);
    UpdataLoadIDImageData_ZOL4(kLink, kId);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(m.B_Image[0][v].I_LabelFontColor(), 39) << v;
        EXPECT_EQ(m.B_Image[0][v].I_LabelBackColor(), 13) << v;
        EXPECT_EQ(m.B_Image[0][v].I_LabelPos[2], 6) << v;
    }
}

TEST_F(PresetFileIO, ConvertCopiesEachWindowRecordUpToItsOwnLength) {
    Module(13 | 0x80, 2);
    std::vector<BYTE> image(kConvertImageSize, 0);
    BYTE* h = image.data() + 4;
    PutBE(h, 135);
    BYTE* w0 = h + 135;
    PutBE(w0, 120); // a short record: its slot's tail is not the next record's bytes
    w0[23] = 3;
    BYTE* w1 = w0 + 120;
    // The fill comes first and the length second; the other way round the length would read
    // 0x5A5A.
    std::memset(w1, 0x5A, 184);
    PutBE(w1, 184);
    ConvertPresetToZOL4(kLink, kId, image.data());
    const int* d = G_PresetZOL4.IDData;
    EXPECT_EQ(d[61], 3);
    // A fixed copy of 184 bytes would take byte 146 from window 1, at its byte 146 - 120 = 26, and
    // give 0x5A. Byte 136 would likewise come from byte 16.
    EXPECT_EQ(d[71], 0) << "byte 146 of window 0 lies past its record";
    EXPECT_EQ(d[87], 0) << "byte 136 of window 0 lies past its record";
    // Window 1 is full length and filled with 0x5A, so its bytes 23 and 146 both arrive, 30
    // entries after those of window 0.
    EXPECT_EQ(d[61 + 30], 0x5A) << "window 1 starts 120 bytes on";
    EXPECT_EQ(d[71 + 30], 0x5A);
}

} // namespace

} // namespace preset_file_io_tests
