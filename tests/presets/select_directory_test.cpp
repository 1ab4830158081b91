// The program's folder browser and the Folder Name dialog on temporary folders below the data root:
// listing and order, navigation, the result of OK, new and deleted folders.
#include <QCoreApplication>
#include <QListView>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "guikit/gui_kit.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/tables/globals.h"
#include "platform/data_root.h"
#include "presets/folder_name.h"
#include "presets/select_directory.h"

namespace select_directory_tests {

namespace {

namespace fs = std::filesystem;
using D = D_SelectDirectory;

// Each test gets its own temporary folder as the data root, so a dialog path below "C:\" stands
// for a path below dir_. A test builds the dialog, passes Run a script that acts as the user while
// the dialog is modal, and afterwards checks the path left in the dialog, the disk and the
// recorded questions.
class SelectDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        // The data root is process-wide, so the old one is kept here for TearDown to put back.
        saved_ = GetDataRoot();
        SetDataRoot(dir_.path());
        G_DataRoot = dir_.path();
        ClearApprovedFolders();
        // "Alpha" and "alpha" differ only in case, so these tests need a file system that tells
        // them apart.
        for (const char* f : {"Data/Alpha/inner", "Data/Beta", "Data/alpha", "Data/.hidden", "Other"})
            fs::create_directories(dir_.path() + "/" + f);
        // A file at each of two levels shows that the listings leave files out.
        std::ofstream(dir_.path() + "/Data/file.txt") << "x";
        std::ofstream(dir_.path() + "/root.txt") << "x";
    }
    void TearDown() override {
        G_DataRoot.clear();
        SetDataRoot(saved_);
        ClearApprovedFolders();
    }

    static std::vector<std::string> Items(D& d) {
        std::vector<std::string> out;
        for (int i = 0; i < d.m_FolderList.GetItemCount(); ++i)
            out.push_back(d.m_FolderList.GetItemText(i, 0));
        return out;
    }
    // The match is exact, so "Alpha" and "alpha" give different rows. The result is -1 when no row
    // has the name.
    static int Row(D& d, const std::string& name) {
        for (int i = 0; i < d.m_FolderList.GetItemCount(); ++i)
            if (d.m_FolderList.GetItemText(i, 0) == name) return i;
        return -1;
    }
    // A missing name fails the test, but ASSERT_GE returns only from this helper. The calling
    // script goes on with the selection it had.
    static void Select(D& d, const std::string& name) {
        const int row = Row(d, name);
        ASSERT_GE(row, 0) << name;
        d.m_FolderList.SetItemState(row, TRUE);
    }
    // The dialog opens with its first row already selected, so a script that needs no selection
    // has to clear it first.
    static void Deselect(D& d) {
        for (int i = 0; i < d.m_FolderList.GetItemCount(); ++i)
            d.m_FolderList.SetItemState(i, FALSE);
    }
    // A real double click on a row of the list.
    static void DoubleClick(D& d, const std::string& name) {
        const int row = Row(d, name);
        ASSERT_GE(row, 0) << name;
        auto* view = d.GetDlgItem(D::IDC_FOLDERS)->GetWidget()->findChild<QListView*>();
        ASSERT_NE(view, nullptr);
        // The row's centre is in viewport coordinates. The hand-made event below also needs the
        // same point in screen coordinates.
        const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        // The events follow the order of a real double click: press and release, the double-click
        // event, then the last release. sendEvent delivers at once, so the handler has run before
        // that release.
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &twice);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        // Work still queued by the click is run here, so the caller can check the new path and
        // list straight away.
        guikit::ProcessEvents();
    }
    // The Folder Name dialog that New Folder opens next: types the name and ends with `button`.
    static void NameNextFolder(const std::string& name, int button = IDOK, const char* screenshot = nullptr) {
        // Call this before the click on New Folder, because it acts on the next modal dialog to
        // open. It serves one dialog only, so each further New Folder needs a call of its own.
        CDialog::SetModalObserver([name, button, screenshot](CDialog& opened) {
            CDialog::SetModalObserver(nullptr);
            ASSERT_NE(dynamic_cast<D_FolderName*>(&opened), nullptr);
            EXPECT_EQ(opened.GetWindowText(), "Folder Name");
            EXPECT_EQ(opened.GetParent(), nullptr);
            guikit::TypeText(&opened, D_FolderName::IDC_NAME, name);
            if (screenshot) guikit::SaveScreenshot(&opened, screenshot);
            guikit::Click(&opened, button);
        });
    }

    // The cast is valid because the dialog handed to the script is d itself. The return value is
    // the modal result, such as IDOK.
    INT_PTR Run(D& d, const std::function<void(D&)>& script) {
        return guikit::RunModal(d, [&](CDialog& dlg) { script(static_cast<D&>(dlg)); });
    }

    TempDir dir_;
    std::string saved_;
    // Stands in for the user at message boxes: pushed answers are used in order, and Asked() keeps
    // each request with its text, caption and flags.
    guikit::DialogAnswers answers_;
};

TEST_F(SelectDirectory, ARootHasNoUpItemABelowFolderStartsWithIt) {
    D box(nullptr);
    EXPECT_EQ(box.m_szPath, "C:\\");
    Run(box, [](D& d) {
        EXPECT_EQ(d.GetWindowText(), "Select directory");
        EXPECT_EQ(d.m_DriveBox.GetCount(), 1);
        EXPECT_EQ(d.m_DriveBox.GetLBText(0), "(C:)");
        EXPECT_EQ(d.m_DriveBox.GetCurSel(), 0);
        EXPECT_EQ(d.m_nCurrentDrive, 0);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_PATH), "C:\\");
        EXPECT_EQ(Items(d), (std::vector<std::string>{"Data", "Other"})) << "no \"..\", no files";
        EXPECT_EQ(d.m_FolderList.GetItemState(0, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
        guikit::SaveScreenshot(&d, "select_directory_root");

        // Going down a level keeps the closing backslash on the path, so a folder name can be
        // appended directly.
        DoubleClick(d, "Data");
        EXPECT_EQ(d.m_szPath, "C:\\Data\\");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_PATH), "C:\\Data\\");
        // Byte order (LC_ALL=C sort): the hidden folder first, capitals before small letters.
        EXPECT_EQ(Items(d), (std::vector<std::string>{"..", ".hidden", "Alpha", "Beta", "alpha"}));
        // The ".." row carries -1, the folder rows their file attributes. All bits are set in -1,
        // so a test of the directory bit alone would take ".." for a folder.
        EXPECT_EQ(d.m_FolderList.GetItemData(0), DWORD_PTR(-1));
        EXPECT_TRUE(d.m_FolderList.GetItemData(2) & FILE_ATTRIBUTE_DIRECTORY);
        Select(d, "Beta");
        guikit::SaveScreenshot(&d, "select_directory_below");

        DoubleClick(d, "Alpha");
        EXPECT_EQ(Items(d), (std::vector<std::string>{"..", "inner"}));
        // Two steps up lead from "C:\Data\Alpha\" over "C:\Data\" to the root, where the ".." row
        // is gone again.
        DoubleClick(d, "..");
        DoubleClick(d, "..");
        EXPECT_EQ(d.m_szPath, "C:\\");
        EXPECT_EQ(Items(d), (std::vector<std::string>{"Data", "Other"}));
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(SelectDirectory, OKReturnsTheSelectedFolderOrTheCurrentOne) {
    // A selected folder is appended to the path without a closing backslash. With no selection, or
    // with ".." selected, the current path comes back unchanged, closing backslash included.
    struct Case {
        const char* start;
        const char* select; // nullptr: no selection
        const char* result;
    } cases[] = {
        {"C:\\Data\\", "Beta", "C:\\Data\\Beta"},
        {"C:\\Data\\", nullptr, "C:\\Data\\"},
        {"C:\\Data\\", "..", "C:\\Data\\"},
        {"C:\\", nullptr, "C:\\"},
        {"C:\\Data\\Alpha\\inner\\", nullptr, "C:\\Data\\Alpha\\inner\\"}, // empty: nothing to select
    };
    for (const Case& c : cases) {
        D box(nullptr);
        box.m_szPath = c.start;
        ASSERT_EQ(Run(box,
                      [&](D& d) {
                          // Without this the row selected on opening would count: at "C:\" that is
                          // "Data", and OK would return "C:\Data" instead of "C:\".
                          Deselect(d);
                          if (c.select) Select(d, c.select);
                          guikit::Click(&d, IDOK);
                      }),
                  IDOK)
            << c.start;
        EXPECT_EQ(box.m_szPath, c.result) << c.start << " " << (c.select ? c.select : "-");
    }
    // The opener's name to select after the listing.
    D box(nullptr);
    box.m_szPath = "C:\\Data\\";
    // The rows are "..", ".hidden", "Alpha", "Beta", "alpha", so the exact name is row 4. A search
    // that ignored case would stop at row 2.
    box.m_szSelectName = "alpha";
    Run(box, [](D& d) {
        EXPECT_EQ(d.m_nSelectItem, 4);
        EXPECT_EQ(d.m_FolderList.GetItemState(4, LVIS_SELECTED), LVIS_SELECTED);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(box.m_szPath, "C:\\Data\\alpha");
    EXPECT_EQ(DataPath(box.m_szPath), dir_.path() + "/Data/alpha");
}

TEST_F(SelectDirectory, NewFolderChecksTheNameCreatesAndSelectsIt) {
    D box(nullptr);
    box.m_szPath = "C:\\Data\\";
    Run(box, [](D& d) {
        // Three attempts that must create nothing. Only the first, with a forbidden character,
        // brings up a message; cancelling and an empty name end silently, which is why one request
        // is expected at the end.
        NameNextFolder("a*b");
        guikit::Click(&d, D::IDC_NEW);
        NameNextFolder("Zeta", IDCANCEL);
        guikit::Click(&d, D::IDC_NEW);
        NameNextFolder("");
        guikit::Click(&d, D::IDC_NEW);
        EXPECT_EQ(Items(d).size(), 5u) << "refused, cancelled and empty names make nothing";

        NameNextFolder("New", IDOK, "folder_name");
        guikit::Click(&d, D::IDC_NEW);
        // The new folder is sorted in, not appended: "New" comes after "Beta" and before "alpha",
        // which moves from row 4 to row 5.
        EXPECT_EQ(Items(d), (std::vector<std::string>{"..", ".hidden", "Alpha", "Beta", "New", "alpha"}));
        EXPECT_EQ(d.m_nSelectItem, 4);
        EXPECT_EQ(d.m_FolderList.GetItemState(4, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
        guikit::SaveScreenshot(&d, "select_directory_new_folder");
        // No row is picked by hand here, so the returned path depends on the selection that
        // creating the folder made.
        guikit::Click(&d, IDOK);
    });
    EXPECT_TRUE(fs::is_directory(dir_.path() + "/Data/New"));
    EXPECT_FALSE(fs::exists(dir_.path() + "/Data/Zeta"));
    EXPECT_EQ(box.m_szPath, "C:\\Data\\New");
    ASSERT_EQ(answers_.Asked().size(), 1u);
    const UserDialogRequest& refused = answers_.Asked()[0];
    EXPECT_EQ(refused.text, "Folder name cannot contain any of the following characters: \n"
                            "         \\ / : * ? \" < > |");
    EXPECT_EQ(refused.caption, "WARNING");
    EXPECT_EQ(refused.flags, UINT(MB_OK | MB_ICONEXCLAMATION));
}

TEST_F(SelectDirectory, DeleteFolderAsksOnceAndRemovesTheWholeTree) {
    std::ofstream(dir_.path() + "/Data/Alpha/inner/deep.txt") << "x";
    // The link inside the doomed tree points to a folder outside it. Deleting must remove the link
    // and leave its target alone.
    fs::create_symlink(dir_.path() + "/Other", dir_.path() + "/Data/Alpha/link");
    D box(nullptr);
    box.m_szPath = "C:\\Data\\";
    // The answers are used in this order, No and then Yes. The first two clicks on Delete must ask
    // nothing, or they would use these answers up.
    answers_.Push(IDNO);
    answers_.Push(IDYES);
    Run(box, [](D& d) {
        Deselect(d);
        guikit::Click(&d, D::IDC_DELETE); // nothing selected: nothing asked
        Select(d, "..");
        guikit::Click(&d, D::IDC_DELETE); // not a folder of its own
        Select(d, "Alpha");
        // Row 0 is "..", selected just before. It must have lost its selection to "Alpha", as the
        // list holds one selected row at a time.
        ASSERT_EQ(d.m_FolderList.GetItemState(1 - 1, LVIS_SELECTED), 0u) << "one row selected";
        guikit::Click(&d, D::IDC_DELETE); // No
        EXPECT_EQ(Row(d, "Alpha"), 2);
        Select(d, "Alpha");
        guikit::Click(&d, D::IDC_DELETE); // Yes
        // Only the exact name goes: "alpha" stays in the list and on disk.
        EXPECT_EQ(Items(d), (std::vector<std::string>{"..", ".hidden", "Beta", "alpha"}));
        guikit::Click(&d, IDCANCEL);
    });
    ASSERT_EQ(answers_.Asked().size(), 2u);
    for (const UserDialogRequest& r : answers_.Asked()) {
        EXPECT_EQ(r.text, "Are you sure?");
        EXPECT_EQ(r.caption, "Warning");
        EXPECT_EQ(r.flags, UINT(MB_YESNO | MB_ICONEXCLAMATION));
    }
    EXPECT_FALSE(fs::exists(dir_.path() + "/Data/Alpha"));
    EXPECT_TRUE(fs::is_directory(dir_.path() + "/Data/alpha"));
    EXPECT_TRUE(fs::is_directory(dir_.path() + "/Other")) << "the link was removed, not followed";
}

} // namespace

} // namespace select_directory_tests
