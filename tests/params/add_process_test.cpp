// The Add Process dialog of the Briefing: the time fields' bounds as typed, the captions of its
// modes, and what OK writes into the play list (append, rewrite in place, insert with the shift).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"

#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "params/add_process.h"
#include "presets/group/open_save_group_file.h"
#include "presets/module/open_save_file.h"

namespace add_process_tests {
namespace {

// Drives the Add Process dialog through simulated typing and clicks, then checks the global play
// list it edits. Before each test, slots 0 to 2 of G_BriefProcess get entries that share no field
// value and the other slots are blanked, so a moved or overwritten slot shows. Each test builds
// the dialog with the entry count, an index and a mode, and runs a script inside RunModal whose
// last click is OK or Cancel. Field texts are copied out while the dialog is open; the slots are
// checked after it has closed.
class AddProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        for (tbriefprocess& e : G_BriefProcess)
            e = {};
        // Entry i gets the time i, i + 1, i + 2: entry 1 holds 1, 2, 3, so mixed-up time fields
        // would show.
        for (int i = 0; i < 3; ++i)
            G_BriefProcess[i] = {"entry" + std::to_string(i), "/p/" + std::to_string(i), i, i + 1, i + 2};
    }
    void TearDown() override {
        for (tbriefprocess& e : G_BriefProcess)
            e = {};
    }
};

TEST_F(AddProcess, TimeFieldsKeepTheirBounds) {
    D_AddProcess d(nullptr, 3, 3, D_AddProcess::kAdd);
    std::string hour, minute, second, caption;
    guikit::RunModal(d, [&](CDialog&) {
        guikit::TypeText(&d, 1257, "30");
        guikit::TypeText(&d, 1105, "75");
        guikit::TypeText(&d, 1106, "75");
        // Read back before OK, so the limits are seen to act while typing and not only when the
        // entry is stored.
        hour = d.GetDlgItemText(1257);
        minute = d.GetDlgItemText(1105);
        second = d.GetDlgItemText(1106);
        caption = d.GetWindowText();
        guikit::TypeText(&d, 1250, "Night");
        guikit::SaveScreenshot(&d, "add_process");
        guikit::TypeText(&d, 1106, ""); // an emptied field stores 0
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(hour, "24");
    EXPECT_EQ(minute, "59");
    EXPECT_EQ(second, "59");
    EXPECT_EQ(caption, "Add Process");
    const tbriefprocess& e = G_BriefProcess[3];
    EXPECT_EQ(e.name, "Night");
    EXPECT_EQ(e.path, "");
    EXPECT_EQ(e.hours, 24);
    EXPECT_EQ(e.minutes, 59);
    EXPECT_EQ(e.seconds, 0);
    // The entry before the new one must not move or change.
    EXPECT_EQ(G_BriefProcess[2].name, "entry2");
}

TEST_F(AddProcess, InsertShiftsTheEntriesFromTheIndex) {
    // Index 0 with three entries moves all of them: slots 0, 1, 2 end up in 1, 2, 3.
    D_AddProcess d(nullptr, 3, 0, D_AddProcess::kInsert);
    std::string caption;
    guikit::RunModal(d, [&](CDialog&) {
        caption = d.GetWindowText();
        guikit::TypeText(&d, 1250, "first");
        guikit::TypeText(&d, 1252, "/p/first");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(caption, "Insert Process");
    EXPECT_EQ(G_BriefProcess[0].name, "first");
    EXPECT_EQ(G_BriefProcess[0].path, "/p/first");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(G_BriefProcess[i].name, "entry" + std::to_string(i - 1)) << i;
        // The old entry i - 1 had minutes (i - 1) + 1 = i, so this shows that the time moved along
        // with the name.
        EXPECT_EQ(G_BriefProcess[i].minutes, i) << i;
    }
}

TEST_F(AddProcess, InsertAtTheCountAppends) {
    // Index 3 equals the count, so no entry stands at or after it and nothing may shift.
    D_AddProcess d(nullptr, 3, 3, D_AddProcess::kInsert);
    guikit::RunModal(d, [&](CDialog&) { guikit::Click(&d, IDOK); });
    EXPECT_EQ(G_BriefProcess[2].name, "entry2");
    EXPECT_EQ(G_BriefProcess[3].name, "");
    EXPECT_EQ(G_BriefProcess[4].name, "");
}

TEST_F(AddProcess, AlterationOpensWithTheEntryAndKeepsItsPlace) {
    D_AddProcess d(nullptr, 3, 1, D_AddProcess::kAlteration);
    std::string caption, name, file, hour, minute, second;
    guikit::RunModal(d, [&](CDialog&) {
        caption = d.GetWindowText();
        name = d.GetDlgItemText(1250);
        file = d.GetDlgItemText(1252);
        hour = d.GetDlgItemText(1257);
        minute = d.GetDlgItemText(1105);
        second = d.GetDlgItemText(1106);
        // Only the minutes are edited; the name and the seconds checked below must survive the
        // trip through the fields.
        guikit::TypeText(&d, 1105, "7");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(caption, "Alteration");
    EXPECT_EQ(name, "entry1");
    EXPECT_EQ(file, "/p/1");
    EXPECT_EQ(hour + " " + minute + " " + second, "1 2 3");
    EXPECT_EQ(G_BriefProcess[1].name, "entry1");
    EXPECT_EQ(G_BriefProcess[1].minutes, 7);
    EXPECT_EQ(G_BriefProcess[1].seconds, 3);
    EXPECT_EQ(G_BriefProcess[2].name, "entry2");
}

TEST_F(AddProcess, CancelChangesNoSlot) {
    D_AddProcess d(nullptr, 3, 0, D_AddProcess::kInsert);
    guikit::RunModal(d, [&](CDialog&) {
        guikit::TypeText(&d, 1250, "gone");
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(G_BriefProcess[0].name, "entry0");
    // A shift done before Cancel would have left entry2 here.
    EXPECT_EQ(G_BriefProcess[3].name, "");
}

// Browse takes the path the picker of the list kind chose when the file opens; else it tells and the
// field keeps its text.
TEST_F(AddProcess, BrowseTakesAReadablePick) {
    TempDir dir;
    const std::string there = dir.file("day.pre"), missing = dir.file("gone.pre");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Browse looks for it.
    std::ofstream(there) << "x";
    G_V.G_nCom = 2;
    G_V.G_nID = 0;
    // The in-use flag of the current link, here 2, decides the picker: 0 opens the module one, 1
    // the group one.
    G_LinkInUse[2] = 0;
    std::vector<std::string> pickers;
    std::string afterThere, afterMissing, afterGroup;
    guikit::DialogAnswers answers;
    D_AddProcess d(nullptr, 3, 3, D_AddProcess::kAdd);
    guikit::RunModal(d, [&](CDialog&) {
        std::string pick = there;
        // The observer plays the user in each picker: it sets the chosen path and closes with OK.
        // It holds pick by reference, so the script can change the choice between clicks.
        CDialog::SetModalObserver([&](CDialog& p) {
            if (auto* f = dynamic_cast<D_OpenSaveFile*>(&p)) {
                pickers.push_back("module");
                f->m_strSelectedPath = pick;
            } else if (auto* g = dynamic_cast<D_OpenSaveGroupFile*>(&p)) {
                pickers.push_back("group");
                g->m_strResultPath = pick;
            }
            p.EndDialog(IDOK);
        });
        guikit::Click(&d, 1035);
        afterThere = d.GetDlgItemText(1252);
        pick = missing;
        guikit::Click(&d, 1035);
        afterMissing = d.GetDlgItemText(1252);
        G_LinkInUse[2] = 1;
        // No file has this name, so the group picker is seen to open while the field still keeps
        // the first path.
        pick = there + "x";
        guikit::Click(&d, 1035);
        afterGroup = d.GetDlgItemText(1252);
        // The observer refers to pick, which ends with this script, so it has to be removed before
        // the script returns.
        CDialog::SetModalObserver(nullptr);
        guikit::Click(&d, IDCANCEL);
    });
    // TearDown resets only the play list, so the flag is put back here.
    G_LinkInUse[2] = 0;
    EXPECT_EQ(pickers, (std::vector<std::string>{"module", "module", "group"}));
    EXPECT_EQ(afterThere, there);
    EXPECT_EQ(afterMissing, there);
    EXPECT_EQ(afterGroup, there);
    // The readable pick raises no message; each of the two others raises one.
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[0].text, missing + "\nFile not found.");
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    EXPECT_EQ(answers.Asked()[1].text, there + "x\nFile not found.");
}

} // namespace
} // namespace add_process_tests
