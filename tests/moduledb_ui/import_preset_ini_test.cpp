// Which text preset files a module takes, with the messages for a missing file and a name that does
// not fit, answered by script.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "common/temp_dir.h"
#include "guikit/gui_kit.h"
#include "import_preset_ini.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

namespace import_preset_ini_tests {

namespace {

// The one slot of the module and board class tables that these tests fill.
constexpr int kLink = 3;
constexpr int kId = 4;

class ImportPreset : public ::testing::Test {
  protected:
    // The tables are global, so both the module entries and the board class are reset before and
    // after each test.
    void SetUp() override {
        ClearModuleTable();
        G_ZOLNet[kLink].m_BoardClass[kId] = 0;
    }
    void TearDown() override {
        ClearModuleTable();
        G_ZOLNet[kLink].m_BoardClass[kId] = 0;
    }
    // Sets the type and the first options from the list. Options beyond the list keep their
    // earlier values, so a second call in the same test doesn't start from zeros.
    static tmodule& Module(int type, std::initializer_list<int> flags = {}) {
        tmodule& m = G_Module[kLink][kId];
        m.I_Style = type;
        int k = 0;
        for (int f : flags)
            m.B_BoardOption[k++] = static_cast<BYTE>(f);
        return m;
    }
    // A file of that name in the test folder; its path.
    std::string File(const std::string& name) {
        // The file must really exist, or ImportPresetINI would report it as not found before the
        // name matters.
        const std::string path = dir.file(name);
        std::ofstream(path) << "[IDData]\n";
        return path;
    }
    // The result for each name, with the messages shown.
    struct Case {
        std::string name;
        int result;
    };
    // Result 1 must come without a message and any other with exactly one. The answers object is
    // made anew per case, so each count starts at zero.
    void Expect(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            guikit::DialogAnswers answers;
            const std::string path = File(c.name);
            EXPECT_EQ(ImportPresetINI(kLink, kId, path), c.result) << c.name;
            if (c.result == 1) {
                EXPECT_TRUE(answers.Asked().empty()) << c.name;
                continue;
            }
            ASSERT_EQ(answers.Asked().size(), 1u) << c.name;
            EXPECT_EQ(answers.Asked()[0].caption, "Error");
            EXPECT_EQ(answers.Asked()[0].text, path + "\nFile can not open.");
            EXPECT_EQ(answers.Asked()[0].flags, UINT(MB_OK | MB_ICONEXCLAMATION));
        }
    }
    TempDir dir;
};

TEST_F(ImportPreset, Family13TakesTheExtensionOfItsOptionFlags) {
    Module(13, {1, 1, 0, 0, 0, 1, 0, 0});
    // The match is case-sensitive: N2D fits and n2d does not.
    Expect({{"a.N04", 1}, {"a.N2D", 1}, {"a.n2d", 0}, {"a.NCD", 0}, {"a.ZOL4", 0}});
    Module(13, {1, 0, 0, 0, 1, 0, 1, 1}); // line 8 with k7 = 1: the letter H
    Expect({{"b.NHD", 1}, {"b.N7D", 0}});
    // 0x8D is 0x80 + 13.
    Module(0x8D, {0, 0, 0, 0, 0, 0, 0, 5}); // high bit: still family 13; k7 not 0 or 1
    Expect({{"c.ZOL4", 1}, {"c.N0D", 0}});
    Module(13, {1, 0, 0, 0, 0, 0, 2, 0}); // no line of the rule matches: only the generic name
    Expect({{"d.N04", 1}, {"d.ZOL4", 0}, {"d.N0D", 0}});
}

TEST_F(ImportPreset, FamiliesWithTheirOwnNames) {
    // Types 8, 9 and 11 each take a name of their own and also N with the type as two hex digits:
    // N08, N09, N0B.
    Module(8);
    Expect({{"x.ZOL2V", 1}, {"x.N08", 1}, {"x.N04", 0}});
    Module(0x89);
    Expect({{"x.ZOL4P", 1}, {"x.N09", 1}});
    Module(11);
    Expect({{"x.ZOLMcto", 1}, {"x.N0B", 1}, {"x.ZOLMCTO", 0}});
    Module(18, {1, 0, 0, 0, 0, 1, 0, 1}); // line 5 without the k7 distinction
    Expect({{"x.N4I", 1}, {"x.NEI", 0}, {"x.N04", 1}});
    Module(5);
    Expect({{"x.ZOL4", 1}, {"x.N04", 1}, {"x.GP3", 0}});
}

TEST_F(ImportPreset, BoardClassGivesTheLinkNumber) {
    Module(13);
    G_ZOLNet[kLink].m_BoardClass[kId] = 2;
    // The digit after GP is the link: kLink is 3, so GP3 fits and GP4 does not. The board class
    // replaces the family's own names, so N0D fails.
    Expect({{"p.GP3", 1}, {"p.GP4", 0}, {"p.N0D", 0}});
    Module(15);
    // Type 15 still takes ZOL4 at class 2 and changes to GP3 at class 3.
    Expect({{"p.ZOL4", 1}, {"p.GP3", 0}});
    G_ZOLNet[kLink].m_BoardClass[kId] = 3;
    Expect({{"q.GP3", 1}, {"q.ZOL4", 0}});
}

TEST_F(ImportPreset, NoModuleNoPathOrNoFile) {
    guikit::DialogAnswers answers;
    // Type 255, an empty path and an id without a module all give 0 silently, whereas a missing
    // file below is reported.
    Module(255);
    EXPECT_EQ(ImportPresetINI(kLink, kId, File("e.N04")), 0);
    Module(13);
    EXPECT_EQ(ImportPresetINI(kLink, kId, ""), 0);
    EXPECT_EQ(ImportPresetINI(kLink, 15, File("f.N04")), 0);
    EXPECT_TRUE(answers.Asked().empty());

    const std::string missing = dir.file("none.N04");
    EXPECT_EQ(ImportPresetINI(kLink, kId, missing), 0);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    EXPECT_EQ(answers.Asked()[0].text, missing + "\nFile not found.");
}

TEST_F(ImportPreset, PathShorterThanTheExtensionNeverMatches) {
    Module(11);
    // The name has to be passed as a relative path, because a full path would be longer than the
    // extension. "OLMcto" is "ZOLMcto" without its first letter, so a comparison from the end
    // would run out of characters.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    { std::ofstream("OLMcto") << "x"; }
    guikit::DialogAnswers answers;
    EXPECT_EQ(ImportPresetINI(kLink, kId, "OLMcto"), 0);
    // Restored before the ASSERT, which would leave the test early on failure and keep the folder
    // changed for later tests.
    std::filesystem::current_path(previous);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "OLMcto\nFile can not open.");
}

} // namespace

} // namespace import_preset_ini_tests
