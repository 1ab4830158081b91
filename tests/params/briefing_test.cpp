// The Briefing dialog's list editing and files on a real control window: Add, Insert, Remove, Clear,
// Load and Save by their buttons, the full table, the title, and what closing writes and clears.
#include <gtest/gtest.h>

#include <fstream>

#include "briefing_fixture.h"
#include "platform/profile_ini.h"

namespace briefing_tests {
namespace {

using namespace briefing_test;

class Briefing : public BriefingTest {
  protected:
    void SetUp() override {
        BriefingTest::SetUp();
        Add(0, 8);
        Make();
    }
    std::string DefaultList() const { return dir.path() + "/Korvane_ZOL/Default.ZOLB8"; }
    static UserDialogAnswer Pick(const std::string& path) {
        UserDialogAnswer a;
        a.result = IDOK;
        a.path = path;
        return a;
    }
};

TEST_F(Briefing, AddRemoveAndInsertWithoutACurrentRow) {
    std::string titleAtOpen, titleAfterAdd, order, time, titleAfterSave, titleAfterIdleRemove;
    bool selected = false;
    int currentAfterRemove = 0, countAfterRemove = 1, modifiedAfterIdleRemove = 1;
    std::vector<std::string> afterInsert;
    const std::string saved = dir.file("saved.ZOLB8");
    Run([&](D_Briefing& d) {
        titleAtOpen = d.GetWindowText();
        EXPECT_TRUE(Enter(d, kAdd, {"Morning", "/p/morning", 0, 1, 2}));
        titleAfterAdd = d.GetWindowText();
        order = d.PlayList().GetItemText(0, 0);
        time = d.PlayList().GetItemText(0, 2);
        selected = Selected(d, 0);
        guikit::Click(&d, kRemove);
        currentAfterRemove = d.m_nCurrent;
        countAfterRemove = d.PlayList().GetItemCount();
        answers.Push(Pick(saved));
        guikit::Click(&d, kSave);
        titleAfterSave = d.GetWindowText();
        guikit::Click(&d, kRemove); // no current row: nothing at all
        titleAfterIdleRemove = d.GetWindowText();
        modifiedAfterIdleRemove = d.m_bModified;
        EXPECT_TRUE(Enter(d, kInsert, {"a", "/p/a"})); // no current row: at the top
        EXPECT_TRUE(Enter(d, kInsert, {"z", "/p/z"}));
        for (int i = 0; i < d.PlayList().GetItemCount(); ++i)
            afterInsert.push_back(d.PlayList().GetItemText(i, 0) + "|" + d.PlayList().GetItemText(i, 1));
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(titleAtOpen, "Briefing - " + DefaultList());
    EXPECT_EQ(titleAfterAdd, "Briefing - *" + DefaultList());
    EXPECT_EQ(order, "    1");
    EXPECT_EQ(time, "H:0_M:1_S:2");
    EXPECT_TRUE(selected);
    EXPECT_EQ(currentAfterRemove, -1);
    EXPECT_EQ(countAfterRemove, 0);
    EXPECT_EQ(titleAfterSave, "Briefing - " + saved);
    EXPECT_EQ(titleAfterIdleRemove, titleAfterSave);
    EXPECT_EQ(modifiedAfterIdleRemove, 0);
    EXPECT_EQ(afterInsert, (std::vector<std::string>{"    1|z", "    2|a"}));
}

TEST_F(Briefing, ClearAsksOnlyWhenTheListHoldsEntries) {
    RememberList({{"a", "/p/a"}, {"b", "/p/b"}});
    int countAfterCancel = -1, countAfterEmptyClear = -1;
    Run([&](D_Briefing& d) {
        answers.Push(IDCANCEL); // clear without saving
        guikit::Click(&d, kClear);
        countAfterCancel = d.PlayList().GetItemCount();
        EXPECT_EQ(d.m_nCurrent, -1);
        guikit::Click(&d, kClear);
        countAfterEmptyClear = d.PlayList().GetItemCount();
        EXPECT_EQ(d.m_bModified, 1);
        d.m_bModified = 0; // close without the save question
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(countAfterCancel, 0);
    EXPECT_EQ(countAfterEmptyClear, 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Save changes to the file?"});
}

// Load of a modified list: OK to save and the save dialog cancelled loads nothing; going on without
// saving and picking a file that is not there keeps the list, its path and its unsaved state.
TEST_F(Briefing, LoadKeepsAnUnsavedListWhenItLoadsNothing) {
    RememberList({{"a", "/p/a"}});
    const std::string other = dir.file("other.ZOLB8"), missing = dir.file("gone.ZOLB8");
    for (tbriefprocess& e : G_BriefProcess)
        e = {};
    G_BriefProcess[0] = {"x", "/p/x", 0, 0, 9};
    G_BriefProcess[1] = {"y", "/p/y", 0, 0, 9};
    WriteBriefListFile(other, 2);
    std::vector<std::string> steps;
    Run([&](D_Briefing& d) {
        Enter(d, kAdd, {"b", "/p/b"});
        const auto state = [&] {
            return std::to_string(d.PlayList().GetItemCount()) + " " + d.m_strFilePath + " " +
                   std::to_string(d.m_bModified) + " " + d.GetWindowText();
        };
        const std::string before = state();
        answers.Push(IDOK);     // save first
        answers.Push(IDCANCEL); // the save dialog
        guikit::Click(&d, kLoad);
        steps.push_back(state() == before ? "kept" : state());
        answers.Push(IDCANCEL); // go on without saving
        answers.Push(Pick(missing));
        guikit::Click(&d, kLoad);
        steps.push_back(state() == before ? "kept" : state());
        answers.Push(IDCANCEL);
        answers.Push(Pick(other));
        guikit::Click(&d, kLoad);
        steps.push_back(state());
        steps.push_back(d.PlayList().GetItemText(1, 1) + " " + d.PlayList().GetItemText(1, 2));
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"kept", "kept", "2 " + other + " 0 Briefing - " + other,
                                               "y H:0_M:0_S:9"}));
    const std::vector<UserDialogRequest>& asked = answers.Asked();
    ASSERT_GE(asked.size(), 6u);
    EXPECT_EQ(asked[1].kind, UserDialogRequest::FileSave);
    EXPECT_EQ(asked[1].filter, "Pos File(*.ZOLB8)|*.ZOLB8||");
    EXPECT_EQ(asked[4].text, missing + "\nFile not found.");
    EXPECT_EQ(asked[4].caption, "Error");
    EXPECT_EQ(asked[3].kind, UserDialogRequest::FileOpen);
    EXPECT_EQ(GetProfileText(G_InitialDataIni, "Brief", "S_Brief_FilePath_ZOLDuxel"), other);
}

// A full table: Add and Insert tell and open no Add Process dialog.
TEST_F(Briefing, AFullTableRefusesAddAndInsert) {
    std::vector<Entry> hundred(100, Entry{"e", "/p/e"});
    RememberList(hundred);
    bool addOpened = true, insertOpened = true;
    int count = 0;
    Run([&](D_Briefing& d) {
        addOpened = Enter(d, kAdd, {"x", "/p/x"});
        insertOpened = Enter(d, kInsert, {"x", "/p/x"});
        count = d.PlayList().GetItemCount();
        guikit::Click(&d, IDOK);
    });
    EXPECT_FALSE(addOpened);
    EXPECT_FALSE(insertOpened);
    EXPECT_EQ(count, 100);
    ASSERT_EQ(answers.Asked().size(), 2u);
    for (const UserDialogRequest& r : answers.Asked()) {
        EXPECT_EQ(r.text, "Can't Add Process (Max = 100).");
        EXPECT_EQ(r.caption, "Warning");
        EXPECT_EQ(r.flags & MB_ICONEXCLAMATION, UINT(MB_ICONEXCLAMATION));
    }
}

// Closing an unchanged list asks nothing and remembers its path; a changed one asks and OK writes it.
// Either way the module leaves the Briefing layout and the panel loses its pointer.
TEST_F(Briefing, ClosingRemembersThePathAndWritesAChangedList) {
    const std::string list = RememberList({{"a", "/p/a", 0, 0, 4}});
    for (const bool change : {false, true}) {
        G_Module[kLink][0].I_IsBriefingLayout() = 1;
        CWnd* pointerWhileOpen = nullptr;
        const size_t asked = answers.Asked().size();
        const INT_PTR result = Run([&](D_Briefing& d) {
            pointerWhileOpen = Panel().m_pBriefing;
            if (change) Enter(d, kAdd, {"b", "/p/b", 0, 0, 5});
            answers.Push(IDOK);
            guikit::Click(&d, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_NE(pointerWhileOpen, nullptr);
        EXPECT_EQ(Panel().m_pBriefing, nullptr);
        EXPECT_EQ(G_Module[kLink][0].I_IsBriefingLayout(), 0);
        EXPECT_EQ(GetProfileText(G_InitialDataIni, "Brief", "S_Brief_FilePath_ZOLDuxel"), list);
        EXPECT_EQ(answers.Asked().size() - asked, change ? 1u : 0u);
        if (change) {
            EXPECT_EQ(answers.Asked().back().text, "Save changes to " + list);
        }
    }
    EXPECT_EQ(ReadBriefListFile(list), 2);
    EXPECT_EQ(G_BriefProcess[1].name, "b");
    EXPECT_EQ(G_BriefProcess[1].seconds, 5);
}

// A remembered file that is gone: the kind's default file, without a message.
TEST_F(Briefing, AMissingRememberedFileOpensTheDefaultList) {
    RememberBriefList(CurrentBriefListKind(BriefCodeForm::OpenClose), dir.file("gone.ZOLB8"));
    std::string path;
    Run([&](D_Briefing& d) {
        path = d.m_strFilePath;
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(path, DefaultList());
    EXPECT_TRUE(answers.Asked().empty());
}

} // namespace
} // namespace briefing_tests
