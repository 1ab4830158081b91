// The simulated start-ups: module tables, groups, links and mirror folders from "ZOL4_SIM.SET"
// with its model files, and from the simulation table of a text or folder configuration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_work_areas.h"
#include "simulation_fixture.h"

namespace simulation_startup_tests {

namespace {

// ---- Mode 1 -------------------------------------------------------------------------------

class SimulatorProgram : public StartupTables {
  protected:
    // The base SetUp runs first because it sets G_DataRoot, which the model file paths below are
    // built from.
    void SetUp() override {
        StartupTables::SetUp();
        G_SimulationMode = 1;
        // These are the only model files present, so a type and sub-type that needs another one
        // makes start-up fail. Each is 16 bytes: 0x00, 0x10, then fourteen bytes of 0x01.
        for (const char* model : {"ZOL8004v.sys", "RUV8004P.sys", "TEQ8032.sys"})
            WriteFile(G_DataRoot + "/Korvane_ZOL/" + model,
                      std::string("\x00\x10", 2) + std::string(14, '\x01'));
    }
    BOOL Run(const SimSet& set) {
        WriteFile(G_DataRoot + "/Korvane_ZOL/ZOL4_SIM.SET", set.Bytes());
        // The answer is queued before the call because the "Simulation Mode!!" box is asked while
        // start-up runs. A second Run in the same test overwrites the set file and queues its own
        // answer.
        answers.Push(IDOK);
        return app.RunSimulationStartup();
    }
    CGlimmerlyApp app;
};

TEST_F(SimulatorProgram, ModulesOfTheFlaggedLinks) {
    SimSet set;
    set.Link(1);
    set.Module(1, 0, 17, 1);
    // 0x8F has 15 in its low four bits, the family that the model file test below names with its
    // sub-type.
    set.Module(1, 2, 0x8F, 5);
    set.Module(1, 3, 17, 1, -1); // not present
    set.Module(1, 4, 19, 0);
    set.Module(2, 0, 17, 1); // link 2 is not flagged
    ASSERT_TRUE(Run(set));

    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Simulation Mode!!");
    EXPECT_EQ(answers.Asked()[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
    // Five modules are described but three count: IDs 0, 2 and 4 of link 1. ID 3 has presence -1,
    // and link 2 has no flag.
    EXPECT_EQ(G_ModuleCount, 3);
    EXPECT_EQ(G_LinkCount, 1);
    EXPECT_EQ(G_LinkList[0], 1);
    EXPECT_EQ(G_LinkScanCount, 10);
    EXPECT_EQ(G_FoundCount[1], 3);
    // Found IDs are packed without gaps, so the position is not the ID: ID 4 sits at position 2
    // because ID 3 is absent.
    EXPECT_EQ(G_FoundID[1][0], 0);
    EXPECT_EQ(G_FoundID[1][1], 2);
    EXPECT_EQ(G_FoundID[1][2], 4);
    EXPECT_EQ(G_FoundCount[2], 0);
    EXPECT_EQ(G_LinkAddressText[1], "01");
    EXPECT_EQ(G_CommMode, 0);
    EXPECT_EQ(G_IsSystem_agi, 1);
    EXPECT_EQ(G_CurGroup.singleGroup, 1);
    EXPECT_EQ(G_Module[1][3].I_Style, 255);
    EXPECT_EQ(G_Module[1][2].B_SubType, 5);
    EXPECT_EQ(G_Module[1][4].B_SubIdCount, 4);
    // One bit per output: four outputs set bits 0 to 3, which is 0x0F.
    EXPECT_EQ(G_Module[1][4].B_SubIdMask, 0x0F);

    // Every link object is in its no-input/output state; only the flagged link is open.
    for (int link = 1; link <= 10; ++link)
        EXPECT_EQ(G_ZOLNet[link].m_SendState, 1) << link;
    EXPECT_TRUE(G_ZOLNet[1].IsOnline());
    EXPECT_FALSE(G_ZOLNet[2].IsOnline());
    EXPECT_EQ(G_ZOLNet[1].PLOX_GetZOLStyle(0), 17);

    // One group takes the outputs in order; the TEQ module's four outputs are four members.
    EXPECT_EQ(G_GroupHeader.memberCount[0], 6);
    // The six members are one for ID 0, one for ID 2 and four for ID 4. Index 3 is the last of
    // those four outputs, and it too lies in group 0.
    EXPECT_EQ(G_Module[1][4].B_GroupIndex[3], 0);

    // The mirror lives below the link folder.
    EXPECT_EQ(G_TempFolder, "/Korvane_ZOL/Temporary/COM_1");
    // GetModuleTempFolder is given no link number, so the link is selected here first; SetUp had
    // cleared the selection.
    G_V.G_nCom = 1;
    std::string folder;
    GetModuleTempFolder(17, 0, 0, &folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    // The folder name ends in the ID and the ID plus one, so ID 4 gives "4_5".
    EXPECT_TRUE(std::filesystem::is_directory(G_DataRoot + G_TempFolder + "/TEQJ1_4_5"));
}

// The module entry is valid, but without its link's flag it is ignored. Finding nothing still
// counts as a successful start-up here.
TEST_F(SimulatorProgram, NoFlaggedLinkFindsNoModule) {
    SimSet set;
    set.Module(1, 0, 17, 1);
    ASSERT_TRUE(Run(set));
    EXPECT_EQ(G_ModuleCount, 0);
    EXPECT_EQ(G_LinkCount, 0);
}

TEST_F(SimulatorProgram, AnUnreadableSetFindsNoModule) {
    // No set file is written, so Run is bypassed and the OK has to be queued by hand.
    answers.Push(IDOK);
    ASSERT_TRUE(app.RunSimulationStartup());
    EXPECT_EQ(G_ModuleCount, 0);
}

TEST_F(SimulatorProgram, AModelWithoutItsFileEndsStartUp) {
    SimSet set;
    set.Link(1);
    set.Module(1, 0, 0x8F, 2); // family 15 sub-type 2 has no model file
    EXPECT_FALSE(Run(set));
    // The first test loads 0x8F with sub-type 5 successfully, so once this file is removed its
    // absence is what ends start-up.
    std::filesystem::remove(G_DataRoot + "/Korvane_ZOL/RUV8004P.sys");
    SimSet other;
    other.Link(1);
    other.Module(1, 0, 0x8F, 5);
    EXPECT_FALSE(Run(other));
}

TEST_F(SimulatorProgram, CancelEndsStartUp) {
    // The set file is missing here too, but the test above shows that this alone returns TRUE; the
    // FALSE comes from the cancel.
    answers.Push(IDCANCEL);
    EXPECT_FALSE(app.RunSimulationStartup());
}

// ---- Mode 2 -------------------------------------------------------------------------------

TEST_F(SimulatorConfig, RowsBecomeModulesOnTheirComLink) {
    // The columns used are model, physical ID, COM number, group and, after two empty ones, the
    // resolution. The TEQ row stops at its group, so its resolution is missing, and its "-2" gives
    // two outputs.
    ASSERT_TRUE(RunCsv("ZOL-8004v,0,7,Group1,,,02 1024x768\r\n"
                       "RUV-8004P,1,7,Group2,,,05 five\r\n"
                       "TEQ-8032-2,2,7,Group1\r\n"
                       "ZOL-8008c,3,7,Group1,,,09 1280x1024\r\n"));
    EXPECT_EQ(G_CommMode, 0);
    EXPECT_EQ(G_LinkList[0], 7);
    EXPECT_EQ(G_LinkCount, 1);
    EXPECT_EQ(G_LinkScanCount, 10);
    EXPECT_EQ(G_ModuleCount, 4);
    EXPECT_EQ(G_FoundCount[7], 4);
    EXPECT_EQ(G_FoundID[7][3], 3);
    EXPECT_EQ(G_ConnectToPcID[7], 0);
    EXPECT_EQ(G_LinkAddressText[7], "07");
    EXPECT_EQ(G_ZOLNet[7].m_SendState, 1);
    EXPECT_TRUE(G_ZOLNet[7].IsOnline());

    EXPECT_EQ(G_Module[7][0].I_Style, 17);
    EXPECT_EQ(G_Module[7][0].B_ImageCount[0], 4);
    EXPECT_EQ(G_Module[7][1].I_Style, 0x8F);
    // Group indexes start at 0, so "Group2" is index 1.
    EXPECT_EQ(G_Module[7][1].B_GroupIndex[0], 1);
    EXPECT_EQ(G_Module[7][2].B_SubIdCount, 2);
    EXPECT_EQ(G_Module[7][2].B_SubIdMask, 3);
    EXPECT_EQ(G_Module[7][0].B_SimRow[2], 17);

    // Resolutions: family 15 with 5 (not allowed) and the group's 2 for a differing member.
    EXPECT_EQ(app.m_SimOutputMode[0], 2);
    // The index is the module ID. ID 1 asked for 05, ID 2 for nothing and ID 3 for 09, yet all end
    // at 2 like ID 0, the first member of Group1.
    EXPECT_EQ(app.m_SimOutputMode[1], 2);
    EXPECT_EQ(app.m_SimOutputMode[3], 2);
    const std::vector<std::string> expected = {
        "Physical ID:1 resolution will be setting 1024x768 (60Hz)  ",
        "Physical ID:2 resolution is empty, it will be setting 1024x768 (60Hz)  ",
        "Physical ID:3 resolution will be setting 1024x768 (60Hz)  ",
    };
    // Comparing the whole list also proves that ID 0, whose 02 is kept, causes no box and that the
    // boxes come in ID order.
    EXPECT_EQ(Texts(), expected);

    // Groups by the rows' group column: TEQ outputs are members of their own.
    EXPECT_EQ(G_GroupHeader.memberCount[0], 4);
    // Group1 has four members: ID 0, the two outputs of ID 2, and ID 3. ID 1 is alone in Group2.
    EXPECT_EQ(G_GroupHeader.memberCount[1], 1);
    EXPECT_EQ(G_GroupMember[1][0].id, 1);
    // Members follow row order, so position 2 is the second output of ID 2, after ID 0 and that
    // module's first output.
    EXPECT_EQ(G_GroupMember[0][2].sid, 1);

    // The mirror below the backup folder name, each member's folder with its System.agi.
    EXPECT_EQ(G_TempFolder, "/Korvane_ZOL/Temporary/COM_7");
    std::string folder;
    GetModuleTempFolder(0x8F, 1, 0, &folder);
    EXPECT_TRUE(std::filesystem::exists(folder + "System.agi")) << folder;
    EXPECT_TRUE(std::filesystem::is_directory(G_DataRoot + G_TempFolder + "/TEQJ1_2_3"));
}

TEST_F(SimulatorConfig, AnAddressRowRunsOnLinkOne) {
    ASSERT_TRUE(RunCsv("Hlv-2SA,0,127.0.0.9,Group1,,,02 1024x768\r\n"));
    EXPECT_EQ(G_CommMode, 1);
    EXPECT_EQ(G_LinkList[0], 1);
    // The first octet goes into the highest byte: 127 is 0x7F and the final 9 is the lowest byte.
    EXPECT_EQ(G_LinkIP[1], 0x7F000009u);
    EXPECT_EQ(G_LinkAddressText[1], "127.0.0.9");
    EXPECT_EQ(G_TempFolder, "/Korvane_ZOL/Temporary/IP127.0.0.9");
    EXPECT_EQ(G_ProductMode, 1);
    EXPECT_TRUE(G_ZOLNet[1].IsOnline());
}

TEST_F(SimulatorConfig, AnEmptyResolutionTakesTheDefault) {
    ASSERT_TRUE(RunCsv("ZOL-8004v,0,2,Group1\r\nZOL-8004v,1,2,Group1\r\n"));
    EXPECT_EQ(app.m_SimOutputMode[1], 2);
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts()[0], "Physical ID:0 resolution is empty, it will be setting 1024x768 (60Hz)  ");
    // Both rows lack a resolution, but just ID 0 is reported; ID 1 reaches the same mode 2 without
    // a box of its own.
    EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(SimulatorConfig, RowsThatEndStartUp) {
    struct Case {
        const char* rows;
        const char* message;
    } cases[] = {
        {"ZOL-8004v,0,0\r\n", "IP address error!! Check again!!"},
        {"RUV-8001U,0,127.0.0.9\r\n", "COM# error!!  Check again!!"},
        {"ZOL-8004v,0,7\r\nZOL-8004v,,7\r\n", "Please check the \"Physical ID\" settings!!"},
        {"ZOL-8004v,0,7\r\nZOL-8004v,3,7\r\nZOL-8004c,3,7\r\n",
         "There is an Physical ID:3 conflict with another module on the system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // The cases share one test, so each needs its own SetUp and TearDown, or the modules and
        // links of the previous case would still be in the tables.
        SetUp();
        EXPECT_FALSE(RunCsv(c.rows));
        ASSERT_FALSE(answers.Asked().empty());
        // The recorded boxes belong to the fixture and last for the whole test, so the latest one
        // is read.
        EXPECT_EQ(answers.Asked().back().text, c.message);
        EXPECT_EQ(answers.Asked().back().caption, "Error");
        TearDown();
    }
}

// A folder configuration: "Simulator.ini" with its rows, and the backup of the link below it.
class SimulatorFolder : public SimulatorConfig {
  protected:
    void SetUp() override {
        SimulatorConfig::SetUp();
        folder = dir.file("sim");
        // The header is 203 bytes long and holds that length in its first byte. The two module
        // rows follow it directly as raw structs.
        std::string ini(203, '\0');
        ini[0] = static_cast<char>(203);
        ini[kSimHeaderGroups] = 1;
        ini[kSimHeaderRows] = 2;
        for (int id = 0; id < 2; ++id) {
            tsimmodule row{};
            row.length[0] = 19;
            row.type = 17;
            row.subType = 1;
            row.imageCount = 4;
            row.moduleID = static_cast<BYTE>(id);
            row.SetAddress(3);
            // Both rows carry 9 so that the restore test can tell an untouched mode from one
            // levelled to 2.
            row.outputMode = 9;
            ini.append(reinterpret_cast<const char*>(&row), sizeof row);
        }
        WriteFile(folder + "/Simulator.ini", ini);
        // Backup folders are numbered from 1: ID 0 uses ZOLH3_1 and ID 1 uses ZOLH3_2. No other ID
        // has a Module.sys.
        for (const char* model : {"/ZOLH3_1/", "/ZOLH3_2/"})
            WriteFile(folder + "/COM_3" + model + "Module.sys", std::string(164, '\x01'));
        const std::string vmode(324, '\x07');
        WriteFile(folder + "/COM_3/ZOLH3_1/ManualVMode.inf", vmode);
        // This must come after the base SetUp, which installs a csv choice; the call replaces both
        // the saved path and the dialog observer.
        ChooseInSimulationDialog(false, folder);
    }
    // A System.agi of one group (index 2) holding the given IDs, from the group table's own builder.
    void WriteSystemAgi(const std::vector<int>& ids) {
        // The builder works from the live tables, so they are filled just for this image.
        G_CommMode = 0;
        G_Module[3][0].I_Style = 17;
        for (int id : ids) {
            G_Module[3][id].I_Style = 17;
            SetGroupMember(2, static_cast<BYTE>(id), 0, 3);
        }
        std::vector<BYTE> image;
        const int n = BuildSystemAgiImage(3, 0, image);
        // Only the first n bytes, the length the builder returned, are written.
        WriteFile(folder + "/COM_3/ZOLH3_1/System.agi", std::string(image.begin(), image.begin() + n));
        // The tables are emptied again so that groups seen after start-up can only come from the
        // restored file.
        ResetGroupTable();
        MarkAllModulesEmpty();
    }
    std::string folder;
};

TEST_F(SimulatorFolder, TheBackupIsRestoredAndItsGroupsHold) {
    WriteSystemAgi({0, 1});
    ASSERT_TRUE(app.RunSimulationStartup());
    EXPECT_EQ(G_TempFolder, "/Korvane_ZOL/Temporary/COM_3");
    EXPECT_TRUE(std::filesystem::exists(G_DataRoot + G_TempFolder + "/ZOLH3_2/Module.sys"));
    // The count reaches up to the highest index in use: with members only in group 2 it is 3, and
    // group 0 is empty.
    EXPECT_EQ(G_GroupHeader.groupCount, 3);
    EXPECT_EQ(G_GroupHeader.memberCount[0], 0);
    EXPECT_EQ(G_GroupHeader.memberCount[2], 2);
    EXPECT_EQ(G_Module[3][1].SystemInfoLoaded, 1);
    // The 7 comes from the ManualVMode.inf of ID 0, which SetUp filled with that byte.
    EXPECT_EQ(G_ManualVModeImage[0][100], 7);
    // Resolutions are not levelled by group in a folder configuration.
    EXPECT_EQ(app.m_SimOutputMode[1], 9);
    EXPECT_TRUE(answers.Asked().empty());
}

TEST_F(SimulatorFolder, AMemberWithoutModuleSysEndsStartUp) {
    // ID 5 is in the group but has neither a row in Simulator.ini nor a backup folder.
    WriteSystemAgi({0, 1, 5});
    EXPECT_FALSE(app.RunSimulationStartup());
}

TEST_F(SimulatorFolder, AnEmptySystemAgiEndsStartUp) {
    // The copy skips empty files: a stale empty copy in the mirror is what stays unreadable.
    WriteFile(G_DataRoot + "/Korvane_ZOL/Temporary/COM_3/ZOLH3_1/System.agi", "");
    // WriteSystemAgi is not called here, so the backup has no System.agi that could replace the
    // empty one.
    EXPECT_FALSE(app.RunSimulationStartup());
    EXPECT_EQ(answers.Asked().back().text, "Read Backup System.agi file error!!");
}

TEST_F(SimulatorFolder, AMissingBackupEndsStartUpAfterTheRetry) {
    // Simulator.ini lies above this folder and stays, so the configuration is still there and the
    // copy is what fails.
    std::filesystem::remove_all(folder + "/COM_3");
    EXPECT_FALSE(app.RunSimulationStartup());
    EXPECT_EQ(answers.Asked().back().text, "Restore Information Error!! Copy File Error");
}

} // namespace

} // namespace simulation_startup_tests
