// Folder tree deletion inside the data root: read-only entries, links not followed, names with spaces
// and non-ASCII, refusals outside the root, roots that are "/" or hold the home folder, backup folders
// outside the data root, and the per-module folders of a backup link folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/temp_dir.h"
#include "moduledb/mirror/folder_delete.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/data_root.h"

namespace folder_delete_tests {

namespace fs = std::filesystem;

namespace {

// Builds a data root and, beside it, a read-only sentinel folder, then checks what the delete
// functions remove and what they refuse. The permitted area comes from the globals G_DataRoot,
// G_BackupPath and G_DefaultBackupPath, which tests change as they go and TearDown clears. Links
// inside the root point at the sentinel, so a deletion or a mode change that followed one would
// show up in SentinelIntact. The home folder limits are tested by pointing HOME into the temporary
// folder and putting it back afterwards.
class FolderDelete : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = base_.path() + "/data";
        sentinel_ = base_.path() + "/sentinel";
        fs::create_directories(root_);
        fs::create_directories(sentinel_);
        Put(sentinel_ + "/keep.txt");
        // Done after keep.txt is written, because a folder without write permission takes no new
        // files. The mode also serves as a mark that SentinelIntact checks.
        chmod(sentinel_.c_str(), 0555);
        G_DataRoot = root_;
    }
    void TearDown() override {
        G_DataRoot.clear();
        G_BackupPath.clear();
        G_DefaultBackupPath.clear();
        G_V = {};
        ClearModuleTable();
        chmod(sentinel_.c_str(), 0755);
        // Leave nothing read-only behind for the temporary folder's own removal.
        std::error_code ec;
        // Folders need write permission before their entries can be removed. Links are skipped
        // because chmod acts on the target, and one test links to "/".
        for (auto it = fs::recursive_directory_iterator(base_.path(), ec);
             it != fs::recursive_directory_iterator(); it.increment(ec))
            if (!it->is_symlink()) chmod(it->path().c_str(), 0755);
    }
    static void Put(const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "x";
    }
    // The file alone is not enough: code that made the folder writable through a link and then
    // stopped would leave keep.txt in place but change the mode from 0555.
    bool SentinelIntact() const {
        struct stat st {};
        return fs::exists(sentinel_ + "/keep.txt") && stat(sentinel_.c_str(), &st) == 0 &&
               (st.st_mode & 0777) == 0555;
    }
    TempDir base_;
    std::string root_, sentinel_;
};

TEST_F(FolderDelete, DeletesATreeWithReadOnlyEntriesLinksSpacesAndNonAscii) {
    const std::string tree = root_ + "/Korvane_ZOL/Temporary";
    Put(tree + "/ZOL81_1/Latest");
    Put(tree + "/ZOL81_1/A file with spaces.N08");
    Put(tree + "/Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac/Pr\xc3\xa9set.GP1");
    Put(tree + "/locked/deep/readonly.bin");
    chmod((tree + "/locked/deep/readonly.bin").c_str(), 0444);
    // Removing a file needs write permission on its folder, not on the file, so the deletion has
    // to change the modes of deep and locked before it can empty them.
    chmod((tree + "/locked/deep").c_str(), 0555);
    chmod((tree + "/locked").c_str(), 0555);
    fs::create_directory_symlink(sentinel_, tree + "/ZOL81_1/to-sentinel");
    fs::create_symlink(sentinel_ + "/keep.txt", tree + "/file-link");
    fs::create_symlink(base_.path() + "/nowhere", tree + "/dangling");

    EXPECT_TRUE(DeleteFolderTree(tree));
    // Looks at the path itself without following a link, so even a dangling link left there would
    // count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(root_ + "/Korvane_ZOL"));
    EXPECT_TRUE(SentinelIntact());
}

TEST_F(FolderDelete, TrailingSeparatorAndAFileListingFailure) {
    Put(root_ + "/Reports/r.txt");
    EXPECT_TRUE(DeleteFolderTree(root_ + "/Reports/"));
    EXPECT_FALSE(fs::exists(root_ + "/Reports"));
    EXPECT_FALSE(DeleteFolderTree(root_ + "/Reports")); // gone: cannot be listed
}

TEST_F(FolderDelete, RefusesEverythingOutsideTheDataRoot) {
    Put(root_ + "/inner/x");
    fs::create_directory_symlink(sentinel_, root_ + "/linked");
    // Besides drive names and the root itself, some paths start inside the root and leave it:
    // data/inner/../../sentinel ends at the sentinel. A check of the leading text alone would
    // accept them.
    const std::string refused[] = {"c:",        "d:",
                                   "g:",        root_,
                                   root_ + "/", root_ + "/..",
                                   sentinel_,   root_ + "/inner/../../sentinel",
                                   "/",         "",
                                   base_.path()};
    for (const std::string& path : refused)
        EXPECT_FALSE(DeleteFolderTree(path)) << path;
    EXPECT_TRUE(SentinelIntact());
    EXPECT_TRUE(fs::exists(root_ + "/inner/x"));
    // A link inside the root is removed as a link; what it points at stays.
    EXPECT_TRUE(DeleteFolderTree(root_ + "/linked"));
    // A plain exists would follow the link and report on the sentinel, not on the link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root_ + "/linked")));
    EXPECT_TRUE(SentinelIntact());
    // Through a link: the path resolves outside.
    fs::create_directory_symlink(sentinel_, root_ + "/linked");
    Put(root_ + "/inner/y");
    EXPECT_FALSE(DeleteFolderTree(root_ + "/linked/"
                                          "sub"));
    // The bare link may be removed, but "/." names the folder behind it, which lies outside the
    // root.
    EXPECT_FALSE(DeleteFolderTree(root_ + "/linked/."));
    EXPECT_TRUE(SentinelIntact());

    // With no data root set, even a folder that was inside it before is refused.
    G_DataRoot.clear();
    EXPECT_FALSE(DeleteFolderTree(root_ + "/inner"));
    EXPECT_TRUE(fs::exists(root_ + "/inner/y"));
}

TEST_F(FolderDelete, NeverTheHomeFolder) {
    const std::string home = root_ + "/home/op";
    Put(home + "/mine.txt");
    const char* saved = std::getenv("HOME");
    // Copied at once, since the pointer from getenv may no longer be valid after setenv.
    const std::string keep = saved ? saved : "";
    setenv("HOME", home.c_str(), 1);
    EXPECT_FALSE(DeleteFolderTree(home));
    // The parent is refused as well, because deleting it would take the home folder with it.
    EXPECT_FALSE(DeleteFolderTree(root_ + "/home"));
    EXPECT_TRUE(fs::exists(home + "/mine.txt"));
    if (saved)
        setenv("HOME", keep.c_str(), 1);
    else
        unsetenv("HOME");
}

// HOME set to a folder of the test for one scope.
class HomeAt {
  public:
    explicit HomeAt(const std::string& home) {
        if (const char* h = std::getenv("HOME")) saved_ = h;
        setenv("HOME", home.c_str(), 1);
    }
    ~HomeAt() {
        if (saved_)
            setenv("HOME", saved_->c_str(), 1);
        else
            unsetenv("HOME");
    }

  private:
    // Empty when HOME was not set, so the destructor removes the variable instead of leaving it as
    // an empty text.
    std::optional<std::string> saved_;
};

TEST_F(FolderDelete, DataRootRefusalNamesTheRootTheHomeFolderAndItsParents) {
    const std::string home = base_.path() + "/home/op";
    fs::create_directories(home + "/sub");
    fs::create_directory_symlink("/", base_.path() + "/to-root");
    fs::create_directory_symlink(home, base_.path() + "/to-home");
    const HomeAt at(home);
    // Links and trailing slashes are resolved before the comparison, so to-home counts as the home
    // folder. Folders below home are accepted, even ones that do not exist yet.
    const struct {
        std::string folder;
        const char* reason; // empty: the folder can be a data root
    } cases[] = {
        {"/", "is the root folder."},
        {base_.path() + "/to-root", "is the root folder."},
        {"//", "is the root folder."},
        {home, "is the home folder."},
        {home + "/", "is the home folder."},
        {base_.path() + "/to-home", "is the home folder."},
        {base_.path() + "/home", "holds the home folder"},
        {base_.path(), "holds the home folder"},
        {home + "/sub", ""},
        {home + "/not-yet/made", ""},
        {root_, ""},
        {"", "cannot be found."},
    };
    for (const auto& c : cases) {
        const std::string why = DataRootRefusal(c.folder);
        if (*c.reason == '\0') {
            EXPECT_EQ(why, "") << c.folder;
            continue;
        }
        // Searching backwards from position 0 can match only there, so this tests how the message
        // begins.
        EXPECT_EQ(why.rfind("The data folder \"", 0), 0u) << c.folder;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.folder << ": " << why;
        EXPECT_NE(why.find("does not start"), std::string::npos) << why;
    }
}

TEST_F(FolderDelete, NothingBelowARootThatIsSlashOrHoldsTheHomeFolder) {
    const std::string home = base_.path() + "/home/op";
    Put(home + "/mine.txt");
    Put(base_.path() + "/home/other/theirs.txt");
    const HomeAt at(home);
    // The sentinel lies below the first two roots and home/other below the first three, so there
    // the root itself is the reason for the refusal. With home as the root, both targets are
    // simply outside.
    for (const std::string& root : {std::string("/"), base_.path(), base_.path() + "/home", home}) {
        G_DataRoot = root;
        EXPECT_FALSE(DeleteFolderTree(sentinel_)) << root;
        EXPECT_FALSE(DeleteFolderTree(base_.path() + "/home/other")) << root;
        EXPECT_FALSE(ClearReadOnlyAttribute(sentinel_)) << root;
        EXPECT_FALSE(DeleteModuleFolders(base_.path() + "/home/other", 2)) << root;
    }
    EXPECT_TRUE(SentinelIntact());
    EXPECT_TRUE(fs::exists(base_.path() + "/home/other/theirs.txt"));
    EXPECT_TRUE(fs::exists(home + "/mine.txt"));
}

TEST_F(FolderDelete, ABackupFolderOutsideTheDataRootGuardsWhatLiesInsideIt) {
    const std::string backup = base_.path() + "/chosen";
    Put(backup + "/IP10.0.0.7/ZOL81_3/Latest");
    Put(backup + "/IP10.0.0.7/Module.sys");
    Put(backup + "/IP10.0.0.7/ZOL81_4/Latest");
    Put(backup + "/Old/x");
    EXPECT_FALSE(DeleteModuleFolders(backup + "/IP10.0.0.7", 2)) << "not chosen yet";
    G_BackupPath = backup + "/";
    // Module index 2 owns the folders ending in _3, the index plus one. The loose file Module.sys
    // goes as well, while ZOL81_4 of the next module stays.
    EXPECT_TRUE(DeleteModuleFolders(backup + "/IP10.0.0.7", 2));
    EXPECT_FALSE(fs::exists(backup + "/IP10.0.0.7/ZOL81_3"));
    EXPECT_FALSE(fs::exists(backup + "/IP10.0.0.7/Module.sys"));
    EXPECT_TRUE(fs::exists(backup + "/IP10.0.0.7/ZOL81_4/Latest"));
    EXPECT_TRUE(DeleteFolderTree(backup + "/Old"));
    EXPECT_FALSE(DeleteFolderTree(backup)) << "the chosen folder itself stays";
    EXPECT_FALSE(DeleteFolderTree(sentinel_));
    EXPECT_TRUE(fs::exists(backup + "/IP10.0.0.7/ZOL81_4/Latest"));
    // With the chosen path empty, only the default backup path can permit the next deletion.
    G_BackupPath.clear();
    G_DefaultBackupPath = backup;
    EXPECT_TRUE(DeleteFolderTree(backup + "/IP10.0.0.7/ZOL81_4"));
    // A backup folder of "/" guards nothing.
    G_DefaultBackupPath = "/";
    // Every absolute path lies below "/", so accepting it as a backup folder would open the whole
    // disk to deletion.
    EXPECT_FALSE(DeleteFolderTree(sentinel_));
    EXPECT_TRUE(SentinelIntact());
    G_DefaultBackupPath.clear();
}

TEST_F(FolderDelete, ClearReadOnlyAttribute) {
    Put(root_ + "/f.txt");
    chmod((root_ + "/f.txt").c_str(), 0444);
    EXPECT_TRUE(ClearReadOnlyAttribute(root_ + "/f.txt"));
    EXPECT_EQ(access((root_ + "/f.txt").c_str(), W_OK), 0);
    EXPECT_FALSE(ClearReadOnlyAttribute(root_ + "/missing"));
    fs::create_symlink(sentinel_, root_ + "/l");
    // A chmod on the link would change the sentinel's mode, so links are refused here, although
    // DeleteFolderTree may remove them.
    EXPECT_FALSE(ClearReadOnlyAttribute(root_ + "/l"));
    EXPECT_FALSE(ClearReadOnlyAttribute(sentinel_));
    EXPECT_TRUE(SentinelIntact());
}

TEST_F(FolderDelete, ModuleFoldersOfABackupLink) {
    const std::string link = root_ + "/Backup/COM_3";
    // The whole last number has to match: TEQJ1_4_3 ends in _3 and goes, while ZOL81_13 ends in
    // the digit 3 but belongs to another module.
    for (const char* folder : {"ZOL81_3", "TEQJ1_3", "TEQJ1_4_3", "ZOL81_13", "ZOL81_2", "ZOLH1_3"})
        Put(link + "/" + folder + "/Latest");
    Put(link + "/loose.txt");
    Put(link + "/also loose");
    chmod((link + "/loose.txt").c_str(), 0444);
    fs::create_directory_symlink(sentinel_, link + "/Link_3");
    // Nothing can be removed from the link folder until its own write permission is back, so the
    // call has to restore that first.
    chmod(link.c_str(), 0555);
    // The port number selects the row of G_Module in which the module's type is looked up.
    G_V.G_nCom = 3;
    G_Module[3][2].I_Style = 8;
    EXPECT_TRUE(DeleteModuleFolders(link, 2));
    for (const char* gone :
         {"ZOL81_3", "TEQJ1_3", "TEQJ1_4_3", "ZOLH1_3", "loose.txt", "also loose", "Link_3"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(link + "/" + gone))) << gone;
    EXPECT_TRUE(fs::exists(link + "/ZOL81_13/Latest"));
    EXPECT_TRUE(fs::exists(link + "/ZOL81_2/Latest"));
    EXPECT_TRUE(SentinelIntact());

    // Type 17: only the folders carrying the model key.
    for (const char* folder : {"BrennicRX1_3", "ZOLH1_3", "BrennicTX1_3"})
        Put(link + "/" + folder + "/Latest");
    G_Module[3][2].I_Style = 17;
    G_Module[3][2].B_SubType = 121;
    // Sub type 121 goes with the key BrennicTX1, so only that folder is deleted. The other two end
    // in _3 as well and must stay, although ZOLH1_3 was removed under type 8.
    EXPECT_TRUE(DeleteModuleFolders(link, 2));
    EXPECT_FALSE(fs::exists(link + "/BrennicTX1_3"));
    EXPECT_TRUE(fs::exists(link + "/BrennicRX1_3"));
    EXPECT_TRUE(fs::exists(link + "/ZOLH1_3"));

    // A folder outside the permitted area and one that does not exist both report failure.
    EXPECT_FALSE(DeleteModuleFolders(sentinel_, 2));
    EXPECT_FALSE(DeleteModuleFolders(root_ + "/Backup/none", 2));
    EXPECT_TRUE(SentinelIntact());
}

} // namespace

} // namespace folder_delete_tests
