// The start-up load of a module's current preset: its name by family and date, the online and type
// gates, the apply by board class, what follows every apply, the older-family name check (a file
// that fails it stays), and the old TEQ group file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ctrl_zol/host_hooks.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/preset/preset_file_io.h"
#include "preset_fixture.h"

namespace latest_preset_tests {

namespace {

namespace fs = std::filesystem;
using namespace preset_test;

// Message boxes are collected here as "caption|text", so a test can check what the user would have
// seen, or that nothing was shown.
std::vector<std::string> g_boxes;
void RecordBox(const std::string& caption, const std::string& text, UINT) {
    g_boxes.push_back(caption + "|" + text);
}

// Puts the module on a link that counts as online without a real connection, with a data root of
// its own. The link state, board class, master id and simulation flag are globals outside the
// module, so TearDown resets them before the base class does its part.
class LatestPreset : public PresetTest {
  protected:
    void SetUp() override {
        PresetTest::SetUp();
        // The process id keeps test processes that run side by side out of each other's files.
        // Leftovers of an earlier run with the same id are removed first.
        root_ = fs::temp_directory_path() / ("latest_preset_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        G_DataRoot = root_.string();
        g_boxes.clear();
        ctrl_zol::HostHooks hooks;
        hooks.messageBox = RecordBox;
        ctrl_zol::SetHostHooks(hooks);
        // Without this the load would stop at its online gate and return 1 before it looked for a
        // file.
        G_ZOLNet[kLink].m_IsOnline = 1;
        G_ZOLNet[kLink].SendState(1); // the module commands go nowhere
        G_CurGroup = {};
        G_SimulationMode = 0;
    }
    void TearDown() override {
        G_ZOLNet[kLink].m_IsOnline = 0;
        G_ZOLNet[kLink].SendState(0);
        G_ZOLNet[kLink].m_BoardClass[kId] = 0;
        G_MasterID[kLink] = 0;
        G_SimulationMode = 0;
        // Empty hooks take RecordBox out again, so that later tests do not write to g_boxes.
        ctrl_zol::SetHostHooks({});
        G_DataRoot.clear();
        fs::remove_all(root_);
        PresetTest::TearDown();
    }
    // The folder function is given type, id and sid but no link, so the link is selected in G_V
    // just for the call and then set back to 0.
    std::string Path(const std::string& name, int sid = 0) {
        G_V.G_nCom = kLink;
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(M().I_Style), kId, static_cast<BYTE>(sid), &folder);
        G_V.G_nCom = 0;
        return folder + name;
    }
    void Write(const std::string& path, const std::vector<BYTE>& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Images 0 and 1 of output 0 open side by side on the top half, on sources 2 and 3.
    static void OpenTwoWindows() {
        for (int i = 0; i < 2; ++i) {
            timage& image = Image(0, i);
            image.I_IsOpen = 1;
            image.I_CropGoalLeftRate = 0.5 * i;
            image.I_CropGoalRightRate = 0.5 * i + 0.5;
            image.I_CropGoalBottomRate = 0.5;
            image.I_CropSourceRightRate = 1;
            image.I_CropSourceBottomRate = 1;
            image.I_Source = 2 + i;
        }
    }
    fs::path root_;
};

TEST_F(LatestPreset, NameByFamilyAndDate) {
    struct Case {
        int type;
        DWORD date;
        std::vector<int> groups;
        const char* name;
    };
    // Types 8, 9 and 11 with bit 7 carry their number in hex, so 11 gives "N0B". Type 19 changes
    // at 2008-01-01: on that date the name is plain, while the day before groups 3 and 1 give
    // "GP2" and an empty group list gives "GP256".
    for (const Case& c : {Case{8 | 0x80, 0, {}, "Latest.N08"}, Case{9 | 0x80, 0, {}, "Latest.N09"},
                          Case{11 | 0x80, 0, {}, "Latest.N0B"}, Case{13 | 0x80, 0, {}, "Latest"},
                          Case{15 | 0x80, 0, {}, "Latest"}, Case{17, 0, {}, "Latest"},
                          Case{18, 0, {}, "Latest"}, Case{20, 0, {}, "Latest"},
                          Case{19, 0x20080101, {3, 1}, "Latest"}, Case{19, 0x20071231, {3, 1}, "Latest.GP2"},
                          Case{19, 0x20071231, {}, "Latest.GP256"}, Case{3 | 0x80, 0, {}, "Latest.N04"}}) {
        tmodule& m = Module(c.type, 0);
        m.B_SubIdCount = static_cast<BYTE>(c.groups.size());
        for (size_t s = 0; s < c.groups.size(); ++s)
            m.B_GroupIndex[s] = static_cast<BYTE>(c.groups[s]);
        SetDates(c.date, 0);
        // The trace is in hex because the dates are coded that way: 0x20071231 prints as 20071231.
        EXPECT_EQ(LatestPresetName(kLink, kId), c.name) << std::hex << c.type << " " << c.date;
    }
}

// The result 1 does not prove that a file was read: an offline link gives it too. 0 stands both
// for a type that has no such preset and for a missing file.
TEST_F(LatestPreset, TypeAndOnlineGates) {
    Module(5, 0);
    EXPECT_EQ(LoadLatestPreset(kLink, kId, 0), 0) << "a type without bit 7 and not 17 to 20";
    Module(17, 0);
    // The type is a valid one here, so that the online gate alone decides.
    G_ZOLNet[kLink].m_IsOnline = 0;
    EXPECT_EQ(LoadLatestPreset(kLink, kId, 0), 1) << "offline: nothing to do";
    G_ZOLNet[kLink].m_IsOnline = 1;
    G_ZOLNet[kLink].m_BoardClass[kId] = 2;
    EXPECT_EQ(LoadLatestPreset(kLink, kId, 0), 0) << "no file";
}

// Saves a preset, changes the module in memory and loads it back, once without groups and once
// with groups in use, because the steps after the apply differ between the two.
TEST_F(LatestPreset, Family17LatestAppliedWithItsLengths) {
    tmodule& m = Module(17, 2);
    G_ZOLNet[kLink].m_BoardClass[kId] = 3;
    for (int i = 0; i < 2; ++i) {
        timage& image = Image(0, i);
        image.I_CropGoalRightRate = 0.5;
        image.I_CropGoalBottomRate = 0.5;
        image.I_CropSourceRightRate = 1;
        image.I_CropSourceBottomRate = 1;
        // Set so that the clearing after a load without groups can be seen.
        image.I_Underscan[4] = 7;
        // Six bytes are the five letters and the closing zero, which the string comparison below
        // relies on.
        std::memcpy(image.I_LabelText, "Saved", 6);
    }
    m.B_SerialAMode = 3;
    m.B_BaudRateIndex = 5;
    ASSERT_EQ(SavePresetFile(kLink, kId, 0, 0, "Latest"), 1);
    // Only the copy in memory is spoiled, so "Saved" can come back from nowhere but the file.
    Image(0, 1).I_LabelText[0] = 'X';
    ASSERT_EQ(LoadLatestPreset(kLink, kId, 0), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(Image(0, 1).I_LabelText), "Saved");
    EXPECT_EQ(m.PresetHeaderLength, 100);
    EXPECT_EQ(m.PresetWindowLength, 112);
    // The serial mode and baud index that were saved come back in places of their own, apart from
    // the fields they were set in.
    EXPECT_EQ(m.B_SerialAModeStored, 3);
    EXPECT_EQ(G_StartupBaudCode[kLink][kId], 5);
    EXPECT_EQ(m.SAA7115Flag, 1) << "groups not in use";
    EXPECT_EQ(Image(0, 0).I_Underscan[4], 0);

    // The flag and the underscan value are set to what the load above changed: it made the flag 1
    // and the underscan 0. With groups in use both must stay as they are.
    G_CurGroup.groupsInUse = 1;
    m.SAA7115Flag = 0;
    Image(0, 0).I_Underscan[4] = 7;
    ASSERT_EQ(LoadLatestPreset(kLink, kId, 0), 1);
    EXPECT_EQ(m.SAA7115Flag, 0);
    EXPECT_EQ(Image(0, 0).I_Underscan[4], 7);
}

TEST_F(LatestPreset, Family15LatestRoundTrip) {
    tmodule& m = Module(15 | 0x80, 2);
    G_ZOLNet[kLink].m_BoardClass[kId] = 2;
    SetDates(0x20090101, 0);
    m.B_OutputSize[0] = {1024, 768};
    OpenTwoWindows();
    for (int i = 0; i < 2; ++i) {
        timage& image = Image(0, i);
        image.I_Border = 0x84;
        std::memcpy(image.I_LabelText, "RUV", 4);
        image.I_MeterWordA = 0x21;
        image.I_MeterBytes[5] = 0x31;
        // A negative value shows that the sign survives the file.
        image.I_Underscan[1] = -3;
    }
    m.B_AudioSettingMore[0][2] = 0x42;
    m.B_YClamp = 0x55;
    m.B_ClockLayer[0] = 1;
    // In the family 17 test a load without groups clears an underscan value. Here groups are in
    // use, and the -3 is expected back.
    G_CurGroup.groupsInUse = 1;
    ASSERT_EQ(SavePresetFile(kLink, kId, 0, 0, "Latest"), 1);
    // Copied after the save and before the images are wiped, so the windows compared below are the
    // ones that went into the file.
    const tmodule before = m;
    for (timage& image : m.B_Image[0])
        image = timage{};
    m.B_AudioSettingMore[0][2] = 0;
    m.B_ClockLayer[0] = 0;
    ASSERT_EQ(LoadLatestPreset(kLink, kId, 0), 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Window(Image(0, i)), Window(before.B_Image[0][i]));
        EXPECT_EQ(Image(0, i).I_Source, 2 + i);
        EXPECT_EQ(Image(0, i).I_Border, 0x84);
        EXPECT_STREQ(reinterpret_cast<const char*>(Image(0, i).I_LabelText), "RUV");
        EXPECT_EQ(Image(0, i).I_MeterWordA, 0x21);
        EXPECT_EQ(Image(0, i).I_MeterBytes[5], 0x31);
        EXPECT_EQ(Image(0, i).I_Underscan[1], -3);
    }
    EXPECT_EQ(m.B_AudioSettingMore[0][2], 0x42);
    EXPECT_EQ(m.B_YClamp, 0x55);
    EXPECT_EQ(m.B_ClockLayer[0], 1);
}

TEST_F(LatestPreset, OlderFamilyFileIsCheckedByItsNameAndNeverDeleted) {
    Module(8 | 0x80, 0);
    // Makes this module the connected one of its link. The load hands its rate index on to the
    // link, which is checked further down.
    G_MasterID[kLink] = kId;
    std::vector<BYTE> file(420, 0);
    // The preset name inside the image starts at byte 1. "Backup" does not fit the file's own
    // name, so the load gives 0 and must leave the file in place.
    std::memcpy(file.data() + 1, "Backup", 6);
    file[376] = 0x35;
    const std::string path = Path("Latest.N08");
    Write(path, file);
    EXPECT_EQ(LoadLatestPreset(kLink, kId, 0), 0);
    EXPECT_TRUE(fs::exists(path)) << "a file that fails the name check stays";

    // Lower case on purpose: the name check ignores case, as the file itself is called
    // "Latest.N08".
    std::memcpy(file.data() + 1, "latest", 6);
    Write(path, file);
    // Cleared so that the 5 must come from the load, which takes it from the 0x35 at byte 376.
    G_LinkBaudIndex[kLink] = 0;
    EXPECT_EQ(LoadLatestPreset(kLink, kId, 0), 1);
    EXPECT_EQ(G_LinkBaudIndex[kLink], 5) << "the link's connected module gives its rate index";
    // The file was written for output 0 alone, and asking for output 1 gives 1 as well.
    EXPECT_EQ(LoadLatestPreset(kLink, kId, 1), 1);
}

// An older-family module on a flash board: the close saves its "Latest.N0x" in the file-struct form;
// the next start-up loads it back. A file in the older form still loads as one there; a board of
// class 1 takes only the older form.
TEST_F(LatestPreset, OlderFamilyOnAFlashBoardLoadsWhatItsCloseSaved) {
    for (const int type : {8 | 0x80, 9 | 0x80, 11 | 0x80})
        for (const BYTE boardClass : {BYTE{2}, BYTE{3}}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " class " << int(boardClass));
            // Each of the six combinations starts from an empty table, so that values from the
            // round before cannot satisfy the checks.
            ClearModuleTable();
            tmodule& m = Module(type, 2);
            G_ZOLNet[kLink].m_BoardClass[kId] = boardClass;
            OpenTwoWindows();
            m.B_SerialAMode = 2;
            m.B_BaudRateIndex = 4;
            const std::string name = LatestPresetName(kLink, kId);
            ASSERT_EQ(SavePresetFile(kLink, kId, 0, 0, name), 1);
            // Holds the saved windows for comparison, since the images are wiped before the load.
            const tmodule before = m;
            for (timage& image : m.B_Image[0])
                image = timage{};
            ASSERT_EQ(LoadLatestPreset(kLink, kId, 0), 1);
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(Window(Image(0, i)), Window(before.B_Image[0][i]));
                EXPECT_EQ(Image(0, i).I_Source, 2 + i);
            }
            EXPECT_EQ(m.B_SerialAModeStored, 2);
            EXPECT_EQ(G_StartupBaudCode[kLink][kId], 4);

            // The same file is now read on a class 1 board. It is in the file-struct form, so the
            // load gives 0, and the file has to survive that too.
            G_ZOLNet[kLink].m_BoardClass[kId] = 1;
            EXPECT_EQ(LoadLatestPreset(kLink, kId, 0), 0) << "not the older form";
            EXPECT_TRUE(fs::exists(Path(name)));
        }

    // The other direction: an image in the older form on a class 2 board. The rate index reaches
    // the link as in the name check test, which shows that the older decoder ran.
    Module(8 | 0x80, 0);
    G_ZOLNet[kLink].m_BoardClass[kId] = 2;
    G_MasterID[kLink] = kId;
    std::vector<BYTE> file(420, 0);
    std::memcpy(file.data() + 1, "Latest", 6);
    file[376] = 0x35;
    Write(Path("Latest.N08"), file);
    G_LinkBaudIndex[kLink] = 0;
    EXPECT_EQ(LoadLatestPreset(kLink, kId, 0), 1);
    EXPECT_EQ(G_LinkBaudIndex[kLink], 5) << "decoded as the older form";
}

TEST_F(LatestPreset, OldTeqGroupFile) {
    tmodule& m = Module(19, 0);
    // A date before 2008 sends type 19 to the group file instead of the plain "Latest".
    SetDates(0x20070101, 0);
    m.B_SubIdCount = 2;
    m.B_GroupIndex[0] = 4;
    m.B_GroupIndex[1] = 2;
    // No file was written, so the load fails and tells the user in exactly one box.
    EXPECT_EQ(LoadLatestPreset(kLink, kId, 0), 0);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Error|ID 6  File not found."}));

    g_boxes.clear();
    // In simulation an empty group list counts as success and shows no box, so g_boxes is cleared
    // first to prove it.
    G_SimulationMode = 1;
    m.B_SubIdCount = 0;
    EXPECT_EQ(LoadLatestPreset(kLink, kId, 0), 1) << "no group in simulation: nothing to load";
    EXPECT_TRUE(g_boxes.empty());
}

} // namespace

} // namespace latest_preset_tests
