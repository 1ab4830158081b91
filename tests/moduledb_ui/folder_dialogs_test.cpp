// The folder prompt and the folder browser, answered by script.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "ask_create_folder.h"
#include "common/temp_dir.h"
#include "folder_browser.h"
#include "guikit/gui_kit.h"
#include "moduledb/mirror/pc_folders.h"

namespace folder_dialogs_tests {

namespace fs = std::filesystem;

namespace {

// The approved folders are shared by the whole program, so they are cleared on both sides of a
// test to keep one test's approvals out of the next.
class FolderDialogs : public ::testing::Test {
  protected:
    void SetUp() override { ClearApprovedFolders(); }
    void TearDown() override { ClearApprovedFolders(); }
    TempDir m_dir;
};

TEST_F(FolderDialogs, MissingFolderIsCreatedOnlyWhenTheUserSaysYes) {
    // Neither "new" nor "folder" exists yet, so a Yes has to create the parent as well.
    const std::string path = m_dir.path() + "/new/folder";
    {
        guikit::DialogAnswers answers;
        answers.Push(IDNO);
        // AskCreateFolder returns -1 when the user declines, 0 when the folder exists or was
        // created, 1 for an invalid name and 2 when creation fails.
        EXPECT_EQ(AskCreateFolder(path, false), -1);
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].caption, "WARNING");
        EXPECT_EQ(answers.Asked()[0].text,
                  "The folder:\n " + path + "\n does not exist. Do you want the folder to be created?");
        EXPECT_EQ(answers.Asked()[0].flags, UINT(MB_YESNO | MB_ICONQUESTION));
        EXPECT_FALSE(fs::exists(path));
        EXPECT_FALSE(IsApprovedDestination(path));
    }
    guikit::DialogAnswers answers;
    answers.Push(IDYES);
    EXPECT_EQ(AskCreateFolder(path, false), 0);
    EXPECT_TRUE(fs::is_directory(path));
    // Creating the folder also approves it as a destination, and a trailing slash makes no
    // difference to the lookup. After the No above it was neither created nor approved.
    EXPECT_TRUE(IsApprovedDestination(path + "/"));
}

TEST_F(FolderDialogs, QuietCreatesWithoutAskingAndAnExistingFolderNeedsNothing) {
    // No answer is queued: neither call may ask anything, and the list of requests must stay
    // empty.
    guikit::DialogAnswers answers;
    const std::string path = m_dir.path() + "/quiet";
    EXPECT_EQ(AskCreateFolder(path, true), 0);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(AskCreateFolder(m_dir.path(), false), 0);
    EXPECT_TRUE(answers.Asked().empty());
}

TEST_F(FolderDialogs, InvalidAndUncreatablePathsAreReported) {
    guikit::DialogAnswers answers;
    // Quiet mode drops the question but not the error messages; both failures here still show one.
    EXPECT_EQ(AskCreateFolder(m_dir.path() + "/bad?name", true), 1);
    std::filesystem::create_directories(m_dir.path() + "/x");
    { std::ofstream(m_dir.path() + "/x/file") << "x"; }
    // "file" is a regular file, so no folder can be made beneath it whatever the permissions are.
    const std::string blocked = m_dir.path() + "/x/file/sub";
    EXPECT_EQ(AskCreateFolder(blocked, true), 2);
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[0].text,
              "The folder:\n" + m_dir.path() + "/bad?name\n\n is invalid. Please reenter.");
    EXPECT_EQ(answers.Asked()[1].text,
              "The folder:\n" + blocked + "\n\ncan not be created. Please double check.");
    EXPECT_EQ(answers.Asked()[1].flags, UINT(MB_OK | MB_ICONEXCLAMATION));
}

// Refuses a path that contains "refused", to show that Browse obeys an overridden SelectionCheck.
class RefusingBrowser : public CFolderBrowser {
  public:
    BOOL SelectionCheck(const std::string& path, std::string* status) override {
        *status = "no";
        return path.find("refused") == std::string::npos;
    }
};

TEST_F(FolderDialogs, BrowserStartsAtTheInitialFolderAndReturnsTheChoice) {
    // The choice must exist on disk, since Browse rejects a missing folder.
    fs::create_directories(m_dir.path() + "/pick/me");
    guikit::DialogAnswers answers;
    UserDialogAnswer ok;
    ok.result = IDOK;
    ok.path = m_dir.path() + "/pick/me";
    answers.Push(ok);
    CFolderBrowser browser;
    browser.m_szInitial = m_dir.path() + "/pick/  ";
    browser.m_szTitle = "Select the backup folder";
    ASSERT_EQ(browser.Browse(nullptr), 1);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::Folder);
    EXPECT_EQ(answers.Asked()[0].folder, m_dir.path() + "/pick"); // trailing blanks and '/' dropped
    EXPECT_EQ(answers.Asked()[0].caption, "Select the backup folder");
    EXPECT_EQ(browser.m_szPath, m_dir.path() + "/pick/me");
    // The display name is the last part of the chosen path.
    EXPECT_EQ(browser.m_szDisplayName, "me");
    EXPECT_TRUE(IsApprovedDestination(browser.m_szPath));
}

TEST_F(FolderDialogs, BrowserRefusals) {
    // "refused" exists and lies inside the root, so the selection check is the one reason left to
    // reject it.
    fs::create_directories(m_dir.path() + "/root/inside");
    fs::create_directories(m_dir.path() + "/outside");
    fs::create_directories(m_dir.path() + "/root/refused");
    auto pick = [](const std::string& path, int result = IDOK) {
        UserDialogAnswer a;
        a.result = result;
        a.path = path;
        return a;
    };
    // The answers are used in the order they are pushed, one for each Browse call below, so the
    // two lists must be kept in step.
    guikit::DialogAnswers answers;
    // The cancelled answer carries a valid path, which proves that the result code decides and not
    // the path.
    answers.Push(pick(m_dir.path() + "/root/inside", IDCANCEL));
    answers.Push(pick(m_dir.path() + "/outside"));
    answers.Push(pick(m_dir.path() + "/root/missing"));
    answers.Push(pick(m_dir.path() + "/root/refused"));
    answers.Push(pick(m_dir.path() + "/root/inside"));
    RefusingBrowser browser;
    browser.m_szRoot = m_dir.path() + "/root";
    EXPECT_EQ(browser.Browse(nullptr), 0); // cancelled
    EXPECT_EQ(browser.Browse(nullptr), 0); // outside the root
    EXPECT_EQ(browser.Browse(nullptr), 0); // no such folder
    EXPECT_EQ(browser.Browse(nullptr), 0); // the check refuses
    EXPECT_EQ(browser.Browse(nullptr), 1);
    // With m_szInitial left empty the dialog starts at the root.
    EXPECT_EQ(answers.Asked()[0].folder, m_dir.path() + "/root");
    CFolderBrowser noRoot;
    noRoot.m_szRoot = m_dir.path() + "/nowhere";
    EXPECT_EQ(noRoot.Browse(nullptr), 0);
    // A root that doesn't exist fails before any dialog opens, so the count stays at the five
    // earlier requests.
    EXPECT_EQ(answers.Asked().size(), 5u);
}

} // namespace

} // namespace folder_dialogs_tests
