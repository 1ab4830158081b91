// The group preset dialog's checks: the extension a module's member file must bear, and the replace
// question when every member already holds the name.
#include <gtest/gtest.h>

#include <string>

#include "group_preset_fixture.h"
#include "guikit/gui_kit.h"
#include "moduledb/mirror/module_file_lists.h"
#include "presets/group/open_save_group_file.h"
#include "startup/startup_state.h"

namespace group_save_checks_tests {

namespace {

using namespace group_preset_test;
using D = D_OpenSaveGroupFile;

// One case for FileFitsModule: the state to set up, the file name to test and the expected return
// value.
struct FitRow {
    // Becomes the gtest parameter name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    int boardClass;
    int type;
    int group; // B_GroupIndex of the sub-ID
    int useFtp;
    // Copied whole into the module's B_BoardOption; rows written with {} leave all eight bytes
    // zero.
    BYTE options[8];
    std::string file;
    int fits;
};

class FileFits : public GroupPresetFixture, public ::testing::WithParamInterface<FitRow> {};

TEST_P(FileFits, ByTheModulesExtensionOrGroupTag) {
    const FitRow& row = GetParam();
    SetBoardClass(row.boardClass);
    tmodule& m = Module(3, row.type);
    // Set on sub-ID 1, the same sub-ID that is passed to FileFitsModule below.
    m.B_GroupIndex[1] = static_cast<BYTE>(row.group);
    std::copy(row.options, row.options + 8, m.B_BoardOption);
    D d(nullptr, 1);
    // The dialog is never run here, so the field is set by hand before the call.
    d.m_isUseFtp = row.useFtp;
    EXPECT_EQ(d.FileFitsModule(3, 1, row.file), row.fits);
}

// Near-identical rows isolate one rule each. With group index 1, type 17 takes Show.GP2 and not
// Show.GP1, so the tag number is the index plus one. Show_3.N08 fits while Show_3.n08 does not, so
// the extension is compared with case. Type 15 takes Show.N04 with useFtp 0 but not with useFtp 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, FileFits,
    ::testing::Values(FitRow{"Zol8000_GroupIndex1_GP2", 2, 17, 1, 1, {}, "Show.GP2", 1},
                      FitRow{"Zol8000_GroupIndex1_GP1", 2, 17, 1, 1, {}, "Show.GP1", 0},
                      FitRow{"Ruv8001_GroupTag", 3, 20, 0, 1, {}, "Show.GP1", 1},
                      FitRow{"Duxel_Class0_N08", 0, 8, 0, 0, {}, "Show_3.N08", 1},
                      FitRow{"Duxel_Class1_GP1", 1, 8, 0, 0, {}, "Show.GP1", 0},
                      FitRow{"Duxel_Class2_GP1", 2, 8, 0, 1, {}, "Show.GP1", 1},
                      FitRow{"Duxel_Class3_N08", 3, 8, 0, 1, {}, "Show.N08", 1},
                      FitRow{"Duxel_LowerCase", 0, 8, 0, 0, {}, "Show_3.n08", 0},
                      FitRow{"Pravo_N09", 0, 9, 0, 0, {}, "Show_3.N09", 1},
                      FitRow{"Ruv_AudioBoard0_NAD", 0, 13, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}, "Show.NAD", 1},
                      FitRow{"Ruv_AudioBoard0_N0D", 0, 13, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}, "Show.N0D", 0},
                      FitRow{"Ruv_NoModelExtension", 0, 13, 0, 0, {1, 0, 0, 0, 0, 0, 0, 0}, "Show.N04", 0},
                      FitRow{
                          "Ruv_ModuleFiles_GroupTag", 0, 13, 0, 1, {1, 0, 0, 0, 0, 0, 0, 0}, "Show.GP1", 1},
                      FitRow{"Ostrell_N0I", 0, 18, 0, 0, {}, "Show.N0I", 1},
                      FitRow{"Ruv8004_N04", 0, 15, 0, 0, {}, "Show.N04", 1},
                      FitRow{"Ruv8004_ModuleFiles_N04", 0, 15, 0, 1, {}, "Show.N04", 0},
                      FitRow{"Halvard_N04", 0, 4, 0, 0, {}, "Show.N04", 1}),
    [](const ::testing::TestParamInfo<FitRow>& p) { return p.param.name; });

class ConfirmReplace : public GroupPresetFixture {
  protected:
    void SetUp() override {
        GroupPresetFixture::SetUp();
        G_BMPLabelWritten = 0;
        G_BMPLabelChanged = 0;
    }
    // These globals outlive the test, so they go back to zero before the base fixture tears down.
    void TearDown() override {
        for (int id : {0, 4})
            Imbeded_nFile[kLink][id][0] = 0;
        G_BMPLabelWritten = 0;
        G_BMPLabelChanged = 0;
        G_ZOLNet[kLink].m_BIOSver[0] = 0;
        GroupPresetFixture::TearDown();
    }
    // Modules 0 (current) and 4 of this type in group 0; each listed file name goes to those given.
    void Group(int type, const std::vector<int>& holders, const std::string& file = "show.GP1") {
        Module(0, type);
        Module(4, type);
        // Both members start with one unrelated name, so a member that is not a holder still has a
        // list to search.
        for (int id : {0, 4}) {
            G_PresetFileNames[kLink][id][0][0] = "Other.GP1";
            Imbeded_nFile[kLink][id][0] = 1;
        }
        for (int id : holders) {
            G_PresetFileNames[kLink][id][0][1] = file;
            // The count bounds the search: lowering it to 1 hides the name in row 1 without
            // erasing it.
            Imbeded_nFile[kLink][id][0] = 2;
        }
    }
    // Return values seen in these tests: 0 when useFtp is 0 or no member holds the name, 2 when
    // only some do, 1 after OK and 3 after Cancel.
    int Ask(int useFtp, const std::string& title = "Show") {
        D d(nullptr, 1);
        d.m_isUseFtp = useFtp;
        // The title comes without an extension while the list rows carry one, and the pattern
        // supplies it. "Show" matches the row "show.GP1", so case is ignored here.
        d.m_strPattern = "*.GP1";
        return d.ConfirmReplace(title);
    }
    // Replies must be pushed before Ask, which returns only once its question has been answered.
    guikit::DialogAnswers answers_;
};

TEST_F(ConfirmReplace, NoQuestionUnlessEveryMemberHoldsTheName) {
    Group(17, {0, 4});
    EXPECT_EQ(Ask(0), 0) << "PC files are never asked about";
    Imbeded_nFile[kLink][4][0] = 1; // module 4 no longer holds it
    EXPECT_EQ(Ask(1), 2);
    EXPECT_EQ(Ask(1, "Nothing"), 0);
    // Covers all three calls above, including the one that returned 2.
    EXPECT_TRUE(answers_.Asked().empty());
}

TEST_F(ConfirmReplace, TheQuestionByFirmwareDateLabelsAndType) {
    // The texts are compared whole, so spacing counts: this one and plain have a space before the
    // first line break, other does not.
    const std::string bmp =
        " already exists. \nAnd BMP Label will be writing to flash, can't restore!!\nDo you "
        "want to replace it?";
    const std::string plain = " already exists. \nDo you want to replace it?";
    const std::string other =
        " already exists.\nAnd BMP Label will be writing to flash!! \nDo you want to replace it?";
    // The date boundary shows in the two type 17 rows: 0x20060102 gives the bmp text and sets the
    // changed flag, 0x20060101 gives plain and leaves it 0. For type 15 at one date, labels 1
    // gives bmp and labels 0 gives other.
    struct Case {
        int type;
        DWORD date;
        BYTE labels;
        std::string text;
        BYTE changed;
    } const cases[] = {
        {17, 0x20060102, 1, bmp, 1},   {15, 0x20090101, 1, bmp, 1},   {17, 0x20060101, 1, plain, 0},
        {18, 0x20090101, 0, plain, 0}, {20, 0x20090101, 0, plain, 0}, {15, 0x20090101, 0, other, 0},
        {19, 0x20060101, 1, other, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.date));
        // SetUp runs once for the whole loop, so each case clears the tables itself before Group
        // fills them again.
        ClearModuleTable();
        ResetGroupTable();
        G_FoundCount[kLink] = 0;
        Group(c.type, {0, 4});
        G_ZOLNet[kLink].m_BIOSver[0] = c.date;
        G_BMPLabelWritten = c.labels;
        // The second case leaves this at 1 and the third expects 0, so it must be cleared each
        // time.
        G_BMPLabelChanged = 0;
        // Asked() keeps growing across the cases, so growth by one is checked rather than a total.
        const std::size_t before = answers_.Asked().size();
        answers_.Push(IDOK);
        EXPECT_EQ(Ask(1), 1);
        // Fatal on purpose: back() below needs an entry, and it must be the one from this case.
        ASSERT_EQ(answers_.Asked().size(), before + 1);
        const UserDialogRequest& r = answers_.Asked().back();
        EXPECT_EQ(r.text, "show.GP1" + c.text) << "the name as the member's list holds it";
        EXPECT_EQ(r.caption, "WARNING");
        EXPECT_EQ(r.flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
        EXPECT_EQ(G_BMPLabelChanged, c.changed);
    }
}

// Same type, date and labels as the second case of the test above, where OK sets the changed flag
// to 1; only the Cancel reply differs.
TEST_F(ConfirmReplace, CancelGivesThreeAndLeavesTheLabelsAlone) {
    Group(15, {0, 4});
    G_ZOLNet[kLink].m_BIOSver[0] = 0x20090101;
    G_BMPLabelWritten = 1;
    answers_.Push(IDCANCEL);
    EXPECT_EQ(Ask(1), 3);
    EXPECT_EQ(G_BMPLabelChanged, 0);
}

} // namespace

} // namespace group_save_checks_tests
