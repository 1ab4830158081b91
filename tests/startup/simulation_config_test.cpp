// The simulation table from "simulatorcfg.csv" rows and from a folder's "Simulator.ini".
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "simulation_fixture.h"

namespace simulation_config_tests {

namespace {

struct RowCase {
    const char* row;
    BYTE type, subType, outputCount, imageCount, id;
    DWORD address;
    BYTE group, outputMode, serial, signal;
};

TEST(SimulatorCfgRow, ColumnsBecomeTheRowFields) {
    const RowCase cases[] = {
        {"ZOL-8004v,1,192.168.0.10,Group1,Yes,no,02 1024x768,YES,TSL,digital", 17, 1, 1, 4, 1, 0xC0A8000A, 0,
         2, 2, 0},
        {"ZOL_8008c,C,5,Group12,,,short,,RUV-SCP,Analog", 17, 5, 1, 8, 12, 5, 11, 0, 1, 1},
        {"TEQ-8032-3,0,7,G,,,,,DRP Serial,", 19, 0, 3, 0, 0, 7, 0, 0, 0, 255},
        {"RUV-8004P,e,10.0.0.1,Group2,,,45 1280x1024,,DTP Serial,other", 0x8F, 5, 1, 4, 14, 0x0A000001, 1, 45,
         0, 255},
        {"RUV-8001U4,,3,,,,,,serial,", 20, 2, 4, 1, 255, 3, 0, 0, 255, 255},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.row);
        tsimmodule m;
        ASSERT_TRUE(ParseSimulatorCfg(&m, c.row));
        EXPECT_EQ(m.type, c.type);
        EXPECT_EQ(m.subType, c.subType);
        EXPECT_EQ(m.outputCount, c.outputCount);
        EXPECT_EQ(m.imageCount, c.imageCount);
        EXPECT_EQ(m.moduleID, c.id);
        EXPECT_EQ(m.Address(), c.address);
        EXPECT_EQ(m.groupIndex, c.group);
        EXPECT_EQ(m.outputMode, c.outputMode);
        EXPECT_EQ(m.serialProtocol, c.serial);
        EXPECT_EQ(m.signalKind, c.signal);
        EXPECT_EQ(m.length[0] | m.length[1], 0);
    }
}

TEST(SimulatorCfgRow, FlagsAndTheLastColumn) {
    tsimmodule m;
    ASSERT_TRUE(ParseSimulatorCfg(&m, "Hlv-4H,0,1,Group1,yes,YES,,Yes,TSL,ANALOG,extra,columns"));
    EXPECT_EQ(m.flagA, 1);
    EXPECT_EQ(m.flagB, 1);
    EXPECT_EQ(m.flagC, 1);
    // The tenth column takes the rest of the row: "ANALOG,extra,columns" is no signal word.
    EXPECT_EQ(m.signalKind, 255);
    // The address bytes lie low byte first, as the binary file stores them.
    ASSERT_TRUE(ParseSimulatorCfg(&m, "ZOL-8004v,1,192.168.0.10"));
    EXPECT_EQ(m.address[0], 0x0A);
    EXPECT_EQ(m.address[3], 0xC0);
}

TEST(SimulatorCfgRow, RowsThatNameNoModelAreRefused) {
    tsimmodule m;
    for (const char* row :
         {"", "ABC-8004,0,1", "zol-8004v,0,1", "ZOL-9999,0,1", "TEQ-8032-5x,0,1", "Model,ID,Address"})
        EXPECT_FALSE(ParseSimulatorCfg(&m, row)) << row;
}

class SimulatorCsv : public StartupTables {};

TEST_F(SimulatorCsv, OneGroupFromTheRowWithModuleIDZero) {
    const std::string text = "Model,ID,Address,Group\r\n"
                             "ZOL-8004v,0,3,Group1\r\n"
                             "ZOL-8004c,1,3,Group1\r\n"
                             "RUV-8004P,2,3,Group2\r\n"
                             "ZOL-8002v,4,3,Group1"; // not ended by CR LF: not read
    ASSERT_TRUE(LoadSimulatorCsv(text, "simulatorcfg.csv"));
    EXPECT_EQ(G_SimHeader[kSimHeaderGroups], 1);
    EXPECT_EQ(G_SimHeader[kSimHeaderRows], 3);
    EXPECT_EQ(G_SimHeader[kSimHeaderFirstRow], 0);
    EXPECT_EQ(G_SimModule[2].type, 0x8F);
    EXPECT_EQ(G_SimModule[2].groupIndex, 1);
    EXPECT_EQ(G_SimModule[3].type, 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SimulatorCsv, RowsBeforeTheGroupAreKeptButNotCounted) {
    ASSERT_TRUE(
        LoadSimulatorCsv("ZOL-8004v,3,3,Group1\r\nZOL-8004v,0,3,Group1\r\nZOL-8004v,1,3,Group1\r\n", "f"));
    EXPECT_EQ(G_SimHeader[kSimHeaderFirstRow], 1);
    EXPECT_EQ(G_SimHeader[kSimHeaderRows], 2);
}

TEST_F(SimulatorCsv, ASecondGroupFails) {
    EXPECT_FALSE(LoadSimulatorCsv("ZOL-8004v,0,3\r\nZOL-8004v,1,3\r\nZOL-8004v,0,3\r\n", "f"));
}

TEST_F(SimulatorCsv, ABlankRowIsSkippedWithAWarning) {
    ASSERT_TRUE(LoadSimulatorCsv("ZOL-8004v,0,3\r\n\r\nZOL-8004v,1,3\r\n", "/x/simulatorcfg.csv"));
    EXPECT_EQ(G_SimHeader[kSimHeaderRows], 2);
    EXPECT_EQ(G_SimModule[1].moduleID, 1);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].caption, "WARNING");
    EXPECT_EQ(answers.Asked()[0].text, "Blank row 2 of /x/simulatorcfg.csv is skipped!!");
}

TEST_F(SimulatorCsv, RowsBeyondTheTableAreSkipped) {
    std::string text = "ZOL-8004v,0,3\r\n";
    for (int i = 1; i < 105; ++i)
        text += "ZOL-8004v,1,3\r\n";
    ASSERT_TRUE(LoadSimulatorCsv(text, "f"));
    EXPECT_EQ(G_SimHeader[kSimHeaderRows], kSimModuleRows);
    EXPECT_EQ(answers.Asked().size(), 5u);
}

// A "Simulator.ini": header of headerLength bytes (count rows from row `first`), then records of
// `stride` bytes whose first byte after the length is the type and whose ID is the row number.
std::string SimulatorIni(int headerLength, int first, int count, int stride, int records) {
    std::string b(static_cast<size_t>(headerLength), '\0');
    b[0] = static_cast<char>(headerLength & 0xFF);
    b[1] = static_cast<char>(headerLength >> 8);
    if (headerLength > kSimHeaderFirstRow) b[kSimHeaderFirstRow] = static_cast<char>(first);
    b[kSimHeaderGroups] = 1;
    b[kSimHeaderRows] = static_cast<char>(count);
    for (int r = 0; r < records; ++r) {
        std::string rec(static_cast<size_t>(stride), '\x55');
        rec[0] = static_cast<char>(stride & 0xFF);
        if (stride > 1) rec[1] = static_cast<char>(stride >> 8);
        if (stride > 7) {
            rec[2] = 17;
            rec[7] = static_cast<char>(r);
        }
        b += rec;
    }
    return b;
}

TEST_F(SimulatorCsv, SimulatorIniRecordsByTheirStride) {
    ASSERT_TRUE(LoadSimulatorIni(SimulatorIni(203, 2, 3, 24, 3)));
    EXPECT_EQ(G_SimHeader[kSimHeaderRows], 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(G_SimModule[2 + r].type, 17);
        EXPECT_EQ(G_SimModule[2 + r].moduleID, r);
        EXPECT_EQ(G_SimModule[2 + r].signalKind, 0x55); // 19 bytes of each 24-byte record
    }
    EXPECT_EQ(G_SimModule[5].type, 0);
    // A shorter stride copies only its own bytes.
    ASSERT_TRUE(LoadSimulatorIni(SimulatorIni(203, 0, 2, 10, 2)));
    EXPECT_EQ(G_SimModule[1].moduleID, 1);
    EXPECT_EQ(G_SimModule[1].groupIndex, 0);
}

TEST_F(SimulatorCsv, SimulatorIniLayoutsThatDoNotHoldAreRefused) {
    EXPECT_FALSE(LoadSimulatorIni(""));
    EXPECT_FALSE(LoadSimulatorIni(SimulatorIni(203, 0, 3, 19, 2)));    // rows beyond the file
    EXPECT_FALSE(LoadSimulatorIni(SimulatorIni(203, 0, 3, 0, 3)));     // a zero stride
    EXPECT_FALSE(LoadSimulatorIni(SimulatorIni(203, 90, 20, 19, 20))); // rows beyond the table
    EXPECT_FALSE(LoadSimulatorIni(SimulatorIni(203, 0, 2, 19, 0)));    // nothing after the header
    // A header length beyond the file: the header is what there is, and no record follows.
    std::string shortFile = SimulatorIni(203, 0, 1, 19, 0);
    shortFile[0] = static_cast<char>(0xFF);
    shortFile[1] = 0x7F;
    EXPECT_FALSE(LoadSimulatorIni(shortFile));
    // No rows: an empty table.
    EXPECT_TRUE(LoadSimulatorIni(SimulatorIni(203, 0, 0, 19, 0)));
}

TEST_F(SimulatorCsv, ConfigurationFromTheFileOrFolderChosenInTheDialog) {
    CGlimmerlyApp app;
    // The program folder's "simulatorcfg.csv", shown in the dialog's path.
    WriteFile(dir.file("simulatorcfg.csv"), "ZOL-8004v,0,3\r\n");
    EXPECT_TRUE(app.LoadSimulatorConfig());
    EXPECT_EQ(app.m_SimFromFolder, 0);
    EXPECT_EQ(G_SimHeader[kSimHeaderRows], 1);

    ChooseInSimulationDialog(true, "/nonexistent/cfg.csv");
    EXPECT_FALSE(app.LoadSimulatorConfig());
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_EQ(answers.Asked().back().text, "Can not open /nonexistent/cfg.csv file.");
    EXPECT_EQ(answers.Asked().back().caption, "Error");

    const std::string folder = dir.file("sim");
    ChooseInSimulationDialog(false, folder);
    EXPECT_FALSE(app.LoadSimulatorConfig());
    EXPECT_EQ(answers.Asked().back().text, "Not found " + folder + "/Simulator.ini!! ");
    WriteFile(folder + "/Simulator.ini", SimulatorIni(203, 0, 2, 19, 2));
    EXPECT_TRUE(app.LoadSimulatorConfig());
    EXPECT_EQ(app.m_SimFromFolder, 1);
    EXPECT_EQ(app.m_SimFolder, folder);

    // Cancel in the dialog: nothing is loaded and nothing is said.
    const size_t asked = answers.Asked().size();
    ChooseInSimulationDialog(true, "");
    EXPECT_FALSE(app.LoadSimulatorConfig());
    EXPECT_EQ(answers.Asked().size(), asked);
}

} // namespace

} // namespace simulation_config_tests
