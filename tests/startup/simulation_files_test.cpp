// The files a simulated start-up leaves in the mirror: "Latest" of every family with its window
// defaults, the ZOL-8000 layout files, System.agi and the preset lists; and what the simulator
// program's board states decode to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "../moduledb/preset/preset_file_reader.h"
#include "ctrl_zol/outside_window.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/default_module_sys.h"
#include "simulation_fixture.h"
#include "startup/latest_presets.h"

namespace simulation_files_tests {

namespace {

// A missing file gives an empty vector and no error, so callers check for existence or size
// themselves.
std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mirror folder of a module on link 1 below the link folder COM_1.
std::string MirrorFolder(BYTE type, BYTE id, BYTE sid) {
    // The link part of the path comes from globals: G_TempFolder and G_V.G_nCom are set first, and
    // the folder test below uses this same function for COM_3.
    std::string folder;
    GetModuleTempFolder(type, id, sid, &folder);
    return folder;
}

// Window record k of the family-15 and family-17 work areas: its four geometry words.
std::vector<int> Geometry(const BYTE* record) {
    // The word at offset 0 is skipped. In family 15 the four words are left, top, right and
    // bottom; in type 17 they are left, top, width and height.
    const PresetFields f(record, false);
    return {f.U16(2), f.U16(4), f.U16(6), f.U16(8)};
}

class SimulatedFiles : public SimulatorConfig {
  protected:
    // Parses a mirror file into named text fields. `kind` picks the record format and has to match
    // the family of the module.
    std::map<std::string, std::string> Read(BYTE type, BYTE id, BYTE sid, const std::string& name,
                                            const std::string& kind) {
        const std::string path = MirrorFolder(type, id, sid) + name;
        // An ASSERT cannot be used in a function that returns a value, so a missing file is
        // reported here and the parsing goes on with no bytes.
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        return preset_file_reader::Read(ReadBytes(path), kind);
    }
};

TEST_F(SimulatedFiles, EveryFamilyGetsItsLatestAndLists) {
    // A preset already in the family-15 mirror folder is listed with the rest.
    G_TempFolder = "/Korvane_ZOL/Temporary/COM_1";
    G_V.G_nCom = 1;
    G_Module[1][0].I_Style = 0x8F;
    WriteFile(MirrorFolder(0x8F, 0, 0) + "Show.GP1", std::string(200, '\x01'));
    // The entries above served to place the preset. They are wiped and the link folder is taken
    // off again, so the start-up begins with empty tables and has to add COM_1 itself.
    G_TempFolder = "/Korvane_ZOL/Temporary";
    MarkAllModulesEmpty();

    // The third column is the ID, the address 1 selects link 1, and the number before the
    // resolution is the output mode. "Group4" becomes group index 3.
    ASSERT_TRUE(RunCsv("RUV-8004P,0,1,Group1,,,26 1920x1080\r\n"
                       "ZOL-8008c,1,1,Group2,,,09 1280x1024\r\n"
                       "ZOL-8004v,5,1,Group2,,,09 1280x1024\r\n"
                       "Ostrell-4,2,1,Group3,,,02 1024x768\r\n"
                       "TEQ-8032-2,3,1,Group4,,,02 1024x768\r\n"
                       "RUV-8001U,4,1,Group5,,,02 1024x768\r\n"));
    ASSERT_EQ(G_TempFolder, "/Korvane_ZOL/Temporary/COM_1");
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_EQ(G_ZOLNet[1].m_SendState, 1) << "nothing goes on the wire";

    // Family 15 at 1920 x 1080: a 2 x 2 grid held to 816 x 460 on the standard board.
    auto ruv = Read(0x8F, 0, 0, "Latest", "ruv8004");
    EXPECT_EQ(ruv["crc"], "ok");
    EXPECT_EQ(ruv["length"], ruv["size"]);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(ruv["header"].rfind("135 kind 5 mode 26 ", 0), 0u) << ruv["header"];
    // Each quarter of the picture is 960 x 540, but a window may be at most 816 x 460. Window 3
    // starts at 960, 540 and so ends at 960 + 816 = 1776 and 540 + 460 = 1000.
    const char* ruvGeometry[4] = {"0 0 816 460", "960 0 1776 460", "0 540 816 1000", "960 540 1776 1000"};
    // The text "len 184 geo " has 12 characters; adding the length of the geometry leaves the rest
    // of the record out of the comparison.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ruv["rec" + std::to_string(k)].substr(0, 12 + std::strlen(ruvGeometry[k])),
                  std::string("len 184 geo ") + ruvGeometry[k])
            << k;
    // Window 1 starts at 960 of 1920 pixels, which is a rate of 0.5.
    EXPECT_DOUBLE_EQ(G_Module[1][0].B_Image[0][1].I_CropGoalLeftRate, 0.5);

    // Type 17 with eight images: a 4 x 4 grid of 320 x 256; with four: 2 x 2 of 640 x 512.
    auto zol = Read(17, 1, 0, "Latest", "zol8000");
    EXPECT_EQ(zol["crc"], "ok");
    EXPECT_NE(zol["header"].find("mode 9 "), std::string::npos) << zol["header"];
    EXPECT_EQ(zol["records"], "8");
    for (int k = 0; k < 8; ++k) {
        // The remainder gives the column and the quotient the row: window 5 lies in column 1, row
        // 1, and so starts at 320, 256.
        const std::string geo = std::to_string(k % 4 * 320) + " " + std::to_string(k / 4 * 256) + " 320 256";
        EXPECT_EQ(zol["rec" + std::to_string(k)].substr(0, 12 + geo.size()), "len 112 geo " + geo) << k;
    }
    auto quad = Read(17, 5, 0, "Latest", "zol8000");
    EXPECT_EQ(quad["records"], "4");
    // The last of the four windows is the lower right one; the 24 characters end just before its
    // height.
    EXPECT_EQ(quad["rec3"].substr(0, 24), "len 112 geo 640 512 640 ");
    EXPECT_EQ(G_Module[1][1].PresetHeaderLength, 100);
    EXPECT_EQ(G_Module[1][1].PresetWindowLength, 112);
    EXPECT_EQ(G_Module[1][1].ModuleSysLength, 164);

    // The three layouts: the large window at the left (1), then at the right edge (2, 3).
    for (int i = 1; i <= 3; ++i) {
        auto layout = Read(17, 1, 0, "layout" + std::to_string(i) + ".GP1", "zol8000");
        EXPECT_EQ(layout["crc"], "ok") << i;
        EXPECT_EQ(layout["records"], "8") << i;
        // Thirteen characters reach just the first digit of the left edge, which is enough to tell
        // a window at 0 from one further right.
        EXPECT_EQ(layout["rec0"].substr(0, 13), i == 1 ? "len 112 geo 0" : "len 112 geo 3") << i;
    }

    // Ostrell and RUV-8001: their little-endian defaults.
    auto ostrell = Read(18, 2, 0, "Latest", "ostrell");
    EXPECT_EQ(ostrell["crc"], "ok");
    EXPECT_EQ(ostrell["records"], "4");
    auto ruv8001 = Read(20, 4, 0, "Latest", "ruv8001");
    EXPECT_EQ(ruv8001["crc"], "ok");
    EXPECT_EQ(ruv8001["records"], "1");

    // TEQ: one "Latest" per output, length and CRC-16/ARC big-endian before the header and items.
    for (BYTE sid = 0; sid < 2; ++sid) {
        const std::vector<unsigned char> teqBytes = ReadBytes(MirrorFolder(19, 3, sid) + "Latest");
        // Four bytes of length and CRC, a header of 156, one meter of 51 and four labels of 17
        // make 279 bytes.
        ASSERT_EQ(teqBytes.size(), 4u + 156 + 51 + 4 * 17) << int(sid);
        EXPECT_EQ((teqBytes[0] << 8) | teqBytes[1], static_cast<int>(teqBytes.size()));
        auto teq = preset_file_reader::Read(teqBytes, "teq");
        EXPECT_EQ(teq["crc"], "ok");
        EXPECT_EQ(teq["header"], "156 meter_size 51 label_size 17 mode 2 byte7 25");
        EXPECT_EQ(teq["meters"], "1 labels 4");
        // The mask has one bit per output: 1 for output 0 and 2 for output 1.
        EXPECT_EQ(teq["mask"], std::to_string(1 << sid));
        EXPECT_EQ(teq["end"], std::to_string(teqBytes.size()));
        EXPECT_EQ(G_Module[1][3].B_GroupIndex[sid], 3) << "each output keeps its group";
    }

    // Every member's System.agi; the preset lists without "Latest".
    for (auto [type, id, sid] :
         {std::tuple<BYTE, BYTE, BYTE>{0x8F, 0, 0}, {17, 1, 0}, {18, 2, 0}, {19, 3, 1}, {20, 4, 0}})
        EXPECT_TRUE(std::filesystem::exists(MirrorFolder(type, id, sid) + "System.agi")) << int(id);
    // "Latest" is not counted. Module 0 has the preset laid down before the start-up, module 1 its
    // three layouts, and the Ostrell and TEQ members have nothing to list.
    EXPECT_EQ(Imbeded_nFile[1][0][0], 1);
    EXPECT_EQ(G_PresetFileNames[1][0][0][0], "Show.GP1");
    EXPECT_EQ(Imbeded_nFile[1][1][0], 3);
    EXPECT_EQ(G_PresetFileNames[1][1][0][2], "layout3.GP1");
    EXPECT_EQ(Imbeded_nFile[1][2][0], 0);
    EXPECT_EQ(Imbeded_nFile[1][3][1], 0);

    // The link answers at the first module's COM A rate; types 18 and 20 follow it at 57600.
    BYTE block[kModuleSysSizeRUV] = {};
    // The expected rate is taken from byte 78 of the factory block, so the test follows the block
    // if its default changes.
    SetDefaultModuleBlock_RUV8004(block);
    EXPECT_EQ(G_LinkBaudIndex[1], block[78]);
    for (int id : {2, 4}) {
        EXPECT_EQ(G_Module[1][id].B_BaudRateIndex, 9) << id;
        EXPECT_EQ(G_Module[1][id].B_SerialMode & 0x0F, 0) << id;
    }
    EXPECT_EQ(G_Module[1][0].SystemInfoLoaded, 1);

    // The start-up's own "Latest" load takes every file made here.
    ASSERT_TRUE(app.LoadLatestPresets());
    // These are all the IDs in the rows above; a zero means that the file was found and loaded.
    for (int id : {0, 1, 2, 3, 4, 5})
        EXPECT_EQ(G_LatestMissing[1][id], 0) << id;
    EXPECT_EQ(G_Module[1][1].B_OutputSize[0].width, 1280);
    // Image 5 starts at 320 of 1280 pixels, hence 0.25.
    EXPECT_DOUBLE_EQ(G_Module[1][1].B_Image[0][5].I_CropGoalLeftRate, 0.25);
}

// One family-15 member filled directly: window limits by board variant and the audio-source mode.
class FamilyFifteenMember : public SimulatedFiles {
  protected:
    // Enters a single member by hand and calls the file step alone, without a CSV or a dialog. The
    // type, sub-type, image count, group and output mode must be in place before that call, and
    // the mirror folder must exist.
    void Fill(BYTE subTypeByte, int code) {
        G_TempFolder = "/Korvane_ZOL/Temporary/COM_1";
        G_V.G_nCom = 1;
        // The same send state that a simulated start-up leaves, in which nothing goes on the wire.
        G_ZOLNet[1].SendState(1);
        tmodule& m = G_Module[1][0];
        m.I_Style = 0x8F;
        m.B_SubType = subTypeByte;
        m.B_ImageCount[0] = 4;
        SetGroupMember(0, 0, 0, 1);
        app.m_SimOutputMode[0] = code;
        std::filesystem::create_directories(MirrorFolder(0x8F, 0, 0));
        app.LoadSimulatedModuleFiles(0, 0, 0, 0, 0);
    }
};

// Bit 7 of the sub-type byte is the board variant: 0x05 gives 0 and 0x85 gives 1. Mode 26 makes
// quarters of 960 x 540, which the standard board cuts to 816 x 460; mode 2 makes 512 x 384, which
// fits on it uncut.
TEST_F(FamilyFifteenMember, WindowLimitsFollowTheBoardVariant) {
    struct Case {
        BYTE subTypeByte;
        int code;
        std::vector<int> window3; // left, top, right, bottom
    } cases[] = {
        {0x05, 26, {960, 540, 1776, 1000}}, // standard board: 816 x 460 at most
        {0x85, 26, {960, 540, 1920, 1080}}, // second variant: the whole quarter
        {0x05, 2, {512, 384, 1024, 768}},   // below the limits
        {0x05, 99, {512, 384, 1024, 768}},  // a code outside the table: entry 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case gets a fresh fixture by hand. The framework also calls SetUp before the body
        // and TearDown after it, so both must bear being called twice in a row.
        SetUp();
        Fill(c.subTypeByte, c.code);
        EXPECT_EQ(G_Module[1][0].BoardVariant, c.subTypeByte >> 7);
        // Loading the file fills the work area G_PresetRUV8004, where the windows are then read;
        // without it the area would not hold this case's file.
        ASSERT_TRUE(LoadPresetFile(1, 0, 0, MirrorFolder(0x8F, 0, 0) + "Latest", 1));
        EXPECT_EQ(Geometry(G_PresetRUV8004.window[3]), c.window3);
        EXPECT_EQ(Geometry(G_PresetRUV8004.window[0]).at(0), 0);
        TearDown();
    }
}

// Bit 6 gives mode 2 whatever the other bits are. Without it, bit 3 gives mode 1 when the low
// three bits are not zero, as in 0x0C and 0x09, and mode 0 when they are, as in 0x08.
TEST_F(FamilyFifteenMember, TheSdiFlagAndHBoardGiveTheAudioSourceMode) {
    struct Case {
        BYTE subTypeByte;
        int mode;
    } cases[] = {{0x08, 0}, {0x0C, 1}, {0x09, 1}, {0x48, 2}, {0x40, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.subTypeByte));
        SetUp();
        // No case expects 7, so a mode that was never written would fail the test.
        G_Module[1][0].UBMode = 7;
        Fill(c.subTypeByte, 2);
        EXPECT_EQ(G_Module[1][0].UBMode, c.mode);
        EXPECT_EQ(G_Module[1][0].B_BoardOption[kUBFlag3], (c.subTypeByte >> 3) & 1);
        TearDown();
    }
}

// ---- Folder configuration ------------------------------------------------------------------

TEST_F(SimulatedFiles, AFolderModuleListsItsPresetsAndKeepsTheDefaultTail) {
    const std::string folder = dir.file("sim");
    std::string ini(203, '\0');
    // The low byte of the header length; the high byte is already zero, since 203 fits in one
    // byte.
    ini[0] = static_cast<char>(203);
    ini[kSimHeaderGroups] = 1;
    ini[kSimHeaderRows] = 2;
    tsimmodule rows[2] = {};
    rows[0].type = 17;
    rows[0].subType = 1;
    rows[0].imageCount = 4;
    rows[1].type = 20;
    rows[1].outputCount = 1;
    rows[1].imageCount = 1;
    rows[1].moduleID = 1;
    for (tsimmodule& row : rows) {
        // The first record's length is the stride to the next, so it must equal the bytes appended
        // for each row: 203 + 2 * 19 = 241 bytes in all.
        row.length[0] = 19;
        // Address 3 selects link 3, so the module files are looked for under COM_3 in the chosen
        // folder.
        row.SetAddress(3);
        row.outputMode = 2;
        ini.append(reinterpret_cast<const char*>(&row), sizeof row);
    }
    WriteFile(folder + "/Simulator.ini", ini);
    std::string zolSys(164, '\0');
    zolSys[18] = 1; // group 2: its presets end in ".GP2"
    WriteFile(folder + "/COM_3/ZOLH3_1/Module.sys", zolSys);
    // One preset of the module's own group and two files that must stay off the list: "Latest",
    // and a preset of another group.
    WriteFile(folder + "/COM_3/ZOLH3_1/Evening.GP2", std::string(50, '\x02'));
    WriteFile(folder + "/COM_3/ZOLH3_1/Latest", std::string(50, '\x02'));
    WriteFile(folder + "/COM_3/ZOLH3_1/Other.GP1", std::string(50, '\x02'));
    // A short RUV-8001 file: the factory block supplies the rest.
    std::string ruvSys(30, '\0');
    // Byte 25 is the baud rate index, the one value that this file sets itself.
    ruvSys[25] = 5;
    G_TempFolder = "/Korvane_ZOL/Temporary/COM_3";
    // Module 1 is entered on link 3 as type 20 for the moment, so that its mirror folder can be
    // named before any start-up has run.
    G_V.G_nCom = 3;
    G_Module[3][1].I_Style = 20;
    G_Module[3][1].B_SubIdCount = 1;
    unsigned char text[128] = {};
    G_ZOLNet[3].SendState(1);
    G_ZOLNet[3].SetStyle_OnSimulation(1, 20, 0);
    G_ZOLNet[3].PLOX_Get_BIOSVersion(1, 0, text);
    const std::string ruvFolder = MirrorFolder(20, 1, 0);
    // Cutting off the data root and the temporary folder leaves the part below COM_3. Put behind
    // the chosen folder, it gives the source path that matches the mirror.
    const std::string relative = ruvFolder.substr((G_DataRoot + G_TempFolder).size());
    WriteFile(folder + "/COM_3" + relative + "module.sys", ruvSys);
    // Undoes the temporary entry, so that what is checked below comes from the start-up and not
    // from this preparation.
    G_TempFolder = "/Korvane_ZOL/Temporary";
    MarkAllModulesEmpty();
    ChooseInSimulationDialog(false, folder);

    ASSERT_TRUE(app.RunSimulationStartup());
    EXPECT_EQ(Imbeded_nFile[3][0][0], 1);
    EXPECT_EQ(G_PresetFileNames[3][0][0][0], "Evening.GP2");
    // The file ends after 30 bytes. Byte 25 lies inside it and wins over the factory value, while
    // bytes 108 and 141 lie beyond it and come from the factory block.
    const tmodule& ruv8001 = G_Module[3][1];
    EXPECT_EQ(ruv8001.SystemInfoLoaded, 1);
    EXPECT_EQ(ruv8001.B_BaudRateIndex, 5) << "from the file";
    EXPECT_EQ(ruv8001.B_OutputTiming[0], 8) << "the factory byte 141, not the bare 12";
    EXPECT_EQ(ruv8001.B_GPI[0], 0xFF) << "the factory byte 108";
}

// The Ostrell 4-series under the names that their board options give.
TEST(SimulationModels, OstrellNamesCarryTheirBoardOptions) {
    // "U" sets 0x40, while "1v" sets 0x80 and adds a fifth image, so "4U1v" gives 0xC0 with five.
    // An underscore after the name counts as a hyphen.
    struct Case {
        const char* name;
        BYTE subType;
        BYTE images;
    } cases[] = {{"Ostrell-4a", 0x00, 4},
                 {"Ostrell-4U", 0x40, 4},
                 {"Ostrell-4a1v", 0x80, 5},
                 {"Ostrell-4U1v", 0xC0, 5},
                 {"Ostrell_4U1v", 0xC0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tsimmodule row{};
        ASSERT_TRUE(ParseSimulatorCfg(&row, std::string(c.name) + ",2,1,Group1"));
        EXPECT_EQ(row.type, 18);
        EXPECT_EQ(row.subType, c.subType);
        EXPECT_EQ(row.outputCount, 1);
        EXPECT_EQ(row.imageCount, c.images);
    }
}

// ---- Simulator program -----------------------------------------------------------------------

class SimulatorBoards : public StartupTables {
  protected:
    void SetUp() override {
        StartupTables::SetUp();
        // Makes the start-up take its modules from the simulator program's ZOL4_SIM.SET.
        G_SimulationMode = 1;
        // Each model file is 16 bytes long: the length 00 10 and 14 bytes of filler. The count 2
        // has to be passed because the text starts with a zero byte, at which a plain C string
        // would end.
        for (const char* model : {"ZOL8004v.sys", "RUV8004aa.sys", "RUV8004dE.sys", "RUV8004UE.sys",
                                  "RUV8004P.sys", "RUV8004a.sys"})
            WriteFile(G_DataRoot + "/Korvane_ZOL/" + model,
                      std::string("\x00\x10", 2) + std::string(14, '\x01'));
    }
    CGlimmerlyApp app;
};

TEST_F(SimulatorBoards, BoardStatesDecodeAsDetectionDoesAndNameTheGroup) {
    // The simulated RUV-8004 states: sub-type 0 gives 0x28, 1 0x04, 4 0xCC, 5 0x84, 7 nothing.
    SimSet set;
    set.Link(1);
    for (auto [id, type, subType] :
         {std::tuple{0, 17, 1}, {2, 0x8F, 0}, {3, 0x8F, 1}, {6, 0x8F, 4}, {7, 0x8F, 5}, {9, 0x8F, 7}})
        set.Module(1, id, type, subType);
    WriteFile(G_DataRoot + "/Korvane_ZOL/ZOL4_SIM.SET", set.Bytes());

    TempDir runtime;
    // Set before the listener is created and removed once it is gone, so the traces of this test
    // stay in a folder of their own.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // The listener may call back on another thread, so `traces` is touched under this lock.
    std::mutex mutex;
    std::vector<std::string> traces;
    {
        // The inner block ends the listener before the traces are examined.
        ctrl_zol::OutsideWindowListener viewer(
            "TRACE  DATA  COMMAND", [&](uint32_t, const std::vector<uint8_t>& data) {
                // A message is a four-byte length followed by that many characters; the text is
                // not taken to end in a zero.
                int32_t n = 0;
                std::memcpy(&n, data.data(), 4);
                std::lock_guard<std::mutex> lock(mutex);
                traces.emplace_back(reinterpret_cast<const char*>(data.data() + 4), static_cast<size_t>(n));
                return 1;
            });
        ASSERT_TRUE(viewer.IsListening());
        // Queued beforehand, because a dialog in the start-up would otherwise have no answer
        // waiting.
        answers.Push(IDOK);
        ASSERT_TRUE(app.RunSimulationStartup());
    }
    unsetenv("XDG_RUNTIME_DIR");

    // The state byte is split into its low three bits and one flag for each higher bit. In 0xCC
    // the low bits are 4 and bits 3, 6 and 7 are set, so slots 3, 6 and 7 are 1; bit 6 gives mode
    // 2 and bit 7 variant 1.
    struct Expected {
        int id;
        BYTE slot[8]; // board, outputs, low bits, flags 3 to 7
        BYTE mode;
        BYTE variant;
    } expected[] = {
        {2, {1, 0, 0, 1, 0, 1, 0, 0}, 0, 0}, // 0x28
        {3, {1, 4, 4, 0, 0, 0, 0, 0}, 0, 0}, // 0x04
        {6, {1, 4, 4, 1, 0, 0, 1, 1}, 2, 1}, // 0xCC
        {7, {1, 4, 4, 0, 0, 0, 0, 1}, 0, 1}, // 0x84
        {9, {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0}, // 0: no upper board
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        const tmodule& m = G_Module[1][e.id];
        EXPECT_EQ(std::vector<BYTE>(m.B_BoardOption, m.B_BoardOption + 8),
                  std::vector<BYTE>(e.slot, e.slot + 8));
        EXPECT_EQ(m.UBMode, e.mode);
        EXPECT_EQ(m.BoardVariant, e.variant);
    }
    EXPECT_EQ(G_Module[1][2].B_SubType, 0) << "the model's sub-type stays";

    std::lock_guard<std::mutex> lock(mutex);
    // Other traces may arrive too, so the line is searched for and its position does not matter.
    EXPECT_NE(std::find(traces.begin(), traces.end(), "Nport 1 ID 0 GetUBData 1"), traces.end());

    // The found IDs as the first group name, packed into the group-name table.
    const std::vector<char> ids = {0, 2, 3, 6, 7, 9};
    EXPECT_EQ(G_GroupNameLen[0], ids.size());
    EXPECT_EQ(std::vector<char>(G_GroupName[0], G_GroupName[0] + ids.size()), ids);
    EXPECT_EQ(G_GroupNameTable[0], 1);
    EXPECT_EQ(G_GroupNameTable[23], ids.size());
    EXPECT_EQ(std::memcmp(G_GroupNameTable + kGroupNameTextOffset, ids.data(), ids.size()), 0);
}

} // namespace

} // namespace simulation_files_tests
