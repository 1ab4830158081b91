// The Briefing list files: saved and read back, read by Python's configparser and from a file it
// wrote, the bounds a file's count and times get; the list kind by group mode, family and audio-board
// flags; the remembered list file per kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "command_output.h"
#include "common/temp_dir.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "params/brief_list.h"
#include "platform/profile_ini.h"

namespace brief_list_tests {
namespace {

// Checks Briefing list files through the global table G_BriefProcess: WriteBriefListFile saves its
// slots and ReadBriefListFile fills them back and returns the entry count. Python's configparser
// serves as an independent reader and writer, so the format is not judged by the project's own
// profile code alone. Other tests put a module style, option bytes and the link flag into the
// globals, then compare what CurrentBriefListKind derives from them. The last test passes such a
// kind to RememberedBriefList and RememberBriefList to follow the remembered path. The globals
// must be set before these calls, since they are not passed as arguments.
constexpr int kLink = 3;

// The table and the module live in globals that outlast a test, so they are reset both before and
// after each one. The link flag is cleared only in SetUp.
class BriefList : public ::testing::Test {
  protected:
    void SetUp() override {
        for (tbriefprocess& e : G_BriefProcess)
            e = {};
        // CurrentBriefListKind is given no module, so the current link and ID set here must match
        // the G_Module[kLink][2] entry that the tests edit.
        G_V.G_nCom = kLink;
        G_V.G_nID = 2;
        G_V.G_nSID = 0;
        // Zero means no group mode; left at 1, the kind would be the group one whatever style the
        // module has.
        G_LinkInUse[kLink] = 0;
        G_Module[kLink][2] = tmodule{};
    }
    void TearDown() override {
        for (tbriefprocess& e : G_BriefProcess)
            e = {};
        G_Module[kLink][2] = tmodule{};
    }
    // configparser's reading of the file: "section/key=value" lines.
    std::map<std::string, std::string> ReadWithConfigparser(const std::string& file) const {
        // Interpolation is turned off so that a % in a name stays literal, and optionxform = str
        // keeps the case of keys, which configparser would otherwise lower.
        const std::string script = dir.file("read.py");
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before Python runs it.
        std::ofstream(script) << "import configparser, sys\n"
                                 "c = configparser.ConfigParser(interpolation=None)\n"
                                 "c.optionxform = str\n"
                                 "c.read(sys.argv[1])\n"
                                 "for s in c.sections():\n"
                                 "    for k, v in c[s].items():\n"
                                 "        print(s + '/' + k + '=' + v)\n";
        std::map<std::string, std::string> keys;
        std::istringstream lines(Output(std::string(DEBIAN_PYTHON) + " " + script + " '" + file + "'"));
        // Splits at the first '=', so a value may hold more of them:
        // "BriefOrder0/FilePath=/data/presets/a b\c=1.pre" gives the key "BriefOrder0/FilePath"
        // and keeps "c=1.pre" whole.
        for (std::string line; std::getline(lines, line);)
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        return keys;
    }
    TempDir dir;
};

TEST_F(BriefList, ThreeEntriesSavedAndReadBack) {
    const std::string file = dir.file("list.ZOLB");
    // The values strain the format: ';', '%' and '=' in a name, a blank, a backslash and '=' in a
    // path, spaces around a name, and 24:59:59 as the highest time.
    const tbriefprocess entries[3] = {{"Morning; 100% = on", "/data/presets/a b\\c=1.pre", 1, 2, 3},
                                      {"Noon", "/data/presets/noon.pre", 0, 0, 0},
                                      {" Evening ", "/data/presets/e.pre", 24, 59, 59}};
    for (int i = 0; i < 3; ++i)
        G_BriefProcess[i] = entries[i];
    // Slot 7 lies past the count of 3, which shows that saving covers the whole table while
    // reading stops at the count.
    G_BriefProcess[7] = {"leftover", "/x", 5, 5, 5};
    WriteBriefListFile(file, 3);

    const auto keys = ReadWithConfigparser(file);
    EXPECT_EQ(keys.at("Brief/Order Total"), "3");
    // A section is expected for each of the 100 slots, also the empty ones, whatever the saved
    // count is.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(keys.count("BriefOrder" + std::to_string(i) + "/FilePath")) << i;
    EXPECT_EQ(keys.at("BriefOrder0/ProcessName"), "Morning; 100% = on");
    EXPECT_EQ(keys.at("BriefOrder0/FilePath"), "/data/presets/a b\\c=1.pre");
    EXPECT_EQ(keys.at("BriefOrder2/h"), "24");
    EXPECT_EQ(keys.at("BriefOrder7/ProcessName"), "leftover") << "the slots past the count are written too";

    // Emptied so that the values compared below can come only from the file.
    for (tbriefprocess& e : G_BriefProcess)
        e = {};
    ASSERT_EQ(ReadBriefListFile(file), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(G_BriefProcess[i].name, i == 2 ? "Evening" : entries[i].name) << i; // profile trims
        EXPECT_EQ(G_BriefProcess[i].path, entries[i].path) << i;
        EXPECT_EQ(G_BriefProcess[i].hours, entries[i].hours) << i;
        EXPECT_EQ(G_BriefProcess[i].minutes, entries[i].minutes) << i;
        EXPECT_EQ(G_BriefProcess[i].seconds, entries[i].seconds) << i;
    }
    EXPECT_EQ(G_BriefProcess[7].name, "") << "past the count nothing is read";
}

TEST_F(BriefList, AFileConfigparserWroteReadsAsTheProfileReadsIt) {
    const std::string file = dir.file("py.Group");
    // configparser writes "key = value" with blanks around the '=', unlike a plain "key=value"
    // line, so the reader must drop them. The second entry has no h, m or s.
    ASSERT_EQ(std::system((std::string(DEBIAN_PYTHON) +
                           " -c \"import configparser\n"
                           "c = configparser.ConfigParser(interpolation=None)\n"
                           "c.optionxform = str\n"
                           "c['Brief'] = {'Order Total': '2'}\n"
                           "c['BriefOrder0'] = {'FilePath': '/p/one.Group', 'ProcessName': 'One', 'h': '0', "
                           "'m': '1', 's': '30'}\n"
                           "c['BriefOrder1'] = {'FilePath': '/p/two.Group', 'ProcessName': 'Two'}\n"
                           "c.write(open('" +
                           file + "', 'w'))\"")
                              .c_str()),
              0);
    ASSERT_EQ(ReadBriefListFile(file), 2);
    EXPECT_EQ(G_BriefProcess[0].path, "/p/one.Group");
    EXPECT_EQ(G_BriefProcess[0].minutes, 1);
    EXPECT_EQ(G_BriefProcess[0].seconds, 30);
    EXPECT_EQ(G_BriefProcess[1].name, "Two");
    EXPECT_EQ(G_BriefProcess[1].hours, 0) << "a missing time reads 0";
}

// The count and the times of a file are taken within the table and within what Add Process accepts.
TEST_F(BriefList, CountAndTimesFromAFileAreBounded) {
    struct Case {
        const char* total;
        int count;
    };
    // A missing, empty, non-numeric or negative total counts as 0, and 1000 is cut to the 100
    // slots of the table.
    for (const Case& c :
         {Case{nullptr, 0}, Case{"", 0}, Case{"abc", 0}, Case{"-3", 0}, Case{"1000", 100}, Case{"2", 2}}) {
        const std::string file = dir.file("count.ZOLB");
        std::remove(file.c_str());
        std::ofstream(file) << "[BriefOrder0]\nFilePath=/a\nh=30\nm=75\ns=-4\n";
        // A null total leaves the key out of the file, which differs from the empty value of the
        // next case.
        if (c.total) WritePrivateProfileString("Brief", "Order Total", c.total, file.c_str());
        EXPECT_EQ(ReadBriefListFile(file), c.count) << (c.total ? c.total : "no key");
    }
    // The last case has a count of 2, so slot 0 was read: 30 hours become 24, 75 minutes 59 and -4
    // seconds 0.
    EXPECT_EQ(G_BriefProcess[0].hours, 24);
    EXPECT_EQ(G_BriefProcess[0].minutes, 59);
    EXPECT_EQ(G_BriefProcess[0].seconds, 0);
    EXPECT_EQ(ReadBriefListFile(dir.file("missing.ZOLB")), 0);
}

// The list kind: group mode, then the family, then for family 13 the audio-board flags
// (k0 board, k1 outputs, k4-k7 options D, A, H and the variant).
struct KindCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only characters that
    // googletest accepts there.
    const char* name;
    int type;
    bool group;
    BYTE k0, k1, k4, k5, k6, k7;
    const char* openExtension;
    const char* openKey;
    // Kept apart from openExtension because the two code forms can disagree: the FormsDiffer row
    // expects .ZOLBGD for open and .ZOLBCD for load.
    const char* loadExtension;
};

// BriefList already brings the googletest base class, so only the parameter interface is added;
// TestWithParam would bring that base in twice.
class BriefKind : public BriefList, public ::testing::WithParamInterface<KindCase> {};

TEST_P(BriefKind, ExtensionFilterKeyAndDefault) {
    const KindCase& c = GetParam();
    tmodule& m = G_Module[kLink][2];
    m.I_Style = c.type;
    // Points into the module itself, so the writes below are what CurrentBriefListKind sees.
    BYTE* k = m.BoardOptions(0);
    k[kSlotBoard] = c.k0;
    k[kSlotDigital] = c.k1;
    k[kSlotOptD] = c.k4;
    k[kSlotOptA] = c.k5;
    k[kSlotOptH] = c.k6;
    k[kBoardVariant] = c.k7;
    G_LinkInUse[kLink] = c.group ? 1 : 0;
    const BriefListKind open = CurrentBriefListKind(BriefCodeForm::OpenClose);
    EXPECT_EQ(open.extension, c.openExtension);
    EXPECT_EQ(open.key, c.openKey);
    // Starts with a slash because it is appended to a folder path.
    EXPECT_EQ(open.defaultFile, std::string("/Default") + c.openExtension);
    const BriefListKind load = CurrentBriefListKind(BriefCodeForm::LoadSave);
    EXPECT_EQ(load.extension, c.loadExtension);
    // The MFC filter form: a label, '|', the pattern, then "||" as the end, as in "Pos
    // File(*.ZOLB8)|*.ZOLB8||".
    EXPECT_EQ(load.filter, std::string("Pos File(*") + c.loadExtension + ")|*" + c.loadExtension + "||");
    // TearDown does not reset this flag, so the group case would otherwise leave it set.
    G_LinkInUse[kLink] = 0;
}

// The group row sets audio-board flags too, to show that group mode wins over them. A key does not
// identify an extension: NoRule and VariantNoBoard share S_Brief_FilePath_RUV but expect .ZOLB and
// .ZOLBAD.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BriefKind,
    ::testing::Values(
        KindCase{"GroupWhateverTheFamily", 13, true, 1, 1, 0, 1, 0, 0, ".Group", "S_Brief_FilePath_Group",
                 ".Group"},
        KindCase{"Family8", 8, false, 0, 0, 0, 0, 0, 0, ".ZOLB8", "S_Brief_FilePath_ZOLDuxel", ".ZOLB8"},
        KindCase{"Family9", 9, false, 0, 0, 0, 0, 0, 0, ".ZOLB9", "S_Brief_FilePath_ZOLPravo", ".ZOLB9"},
        KindCase{"Family11", 11, false, 0, 0, 0, 0, 0, 0, ".ZOLBB", "S_Brief_FilePath_ZOLMarcato", ".ZOLBB"},
        KindCase{"Family15", 0x8F, false, 1, 4, 1, 1, 0, 0, ".ZOLB", "S_Brief_FilePath_ZOLLumbo", ".ZOLB"},
        KindCase{"NoAudioBoard", 13, false, 0, 0, 0, 0, 0, 0, ".ZOLB0D", "S_Brief_FilePath_RUVNoAudio",
                 ".ZOLB0D"},
        KindCase{"InputsOptionA", 13, false, 1, 6, 0, 1, 0, 0, ".ZOLB2D", "S_Brief_FilePath_RUVAudioA",
                 ".ZOLB2D"},
        KindCase{"InputsOnly", 13, false, 1, 2, 0, 0, 0, 0, ".ZOLB1D", "S_Brief_FilePath_RUVAudio",
                 ".ZOLB1D"},
        KindCase{"NoInputsOptionH", 13, false, 1, 0, 0, 0, 1, 0, ".ZOLB6D", "S_Brief_FilePath_RUVOptH",
                 ".ZOLB6D"},
        KindCase{"NoRule", 13, false, 1, 0, 0, 0, 0, 0, ".ZOLB", "S_Brief_FilePath_RUV", ".ZOLB"},
        KindCase{"VariantNoBoard", 13, false, 0, 0, 0, 0, 0, 1, ".ZOLBAD", "S_Brief_FilePath_RUV", ".ZOLBAD"},
        KindCase{"VariantInputs", 13, false, 1, 2, 0, 0, 0, 1, ".ZOLBBD", "S_Brief_FilePath_RUVV2Audio",
                 ".ZOLBBD"},
        KindCase{"FormsDiffer", 13, false, 1, 2, 0, 1, 1, 1, ".ZOLBGD", "S_Brief_FilePath_RUVV2OptH",
                 ".ZOLBCD"},
        KindCase{"VariantOptionHD", 13, false, 1, 0, 1, 0, 1, 1, ".ZOLBHD", "S_Brief_FilePath_RUVV2OptHD",
                 ".ZOLBHD"}),
    [](const ::testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

TEST_F(BriefList, RememberedFilePerKind) {
    G_InitialDataIni = dir.file("JRPInitialdata.ini");
    G_DataRoot = dir.path();
    G_Module[kLink][2].I_Style = 8;
    const BriefListKind kind = CurrentBriefListKind(BriefCodeForm::OpenClose);
    // Nothing is remembered yet in the new INI, so the answer is the kind's default file under the
    // data root.
    EXPECT_EQ(RememberedBriefList(kind), dir.path() + "/Korvane_ZOL/Default.ZOLB8");
    RememberBriefList(kind, "/lists/day.ZOLB8");
    EXPECT_EQ(GetProfileText(G_InitialDataIni, "Brief", "S_Brief_FilePath_ZOLDuxel"), "/lists/day.ZOLB8");
    EXPECT_EQ(RememberedBriefList(kind), "/lists/day.ZOLB8");
    // Style 9 has its own key, still unset, so the path remembered for style 8 must not show up
    // here.
    G_Module[kLink][2].I_Style = 9;
    EXPECT_EQ(RememberedBriefList(CurrentBriefListKind(BriefCodeForm::OpenClose)),
              dir.path() + "/Korvane_ZOL/Default.ZOLB9");
}

} // namespace
} // namespace brief_list_tests
