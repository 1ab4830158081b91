/*
 * Deletes files and folder trees on the PC, and lifts write protection, only inside the data root
 * or a backup folder. Each public call first resolves its path with Location, then asks
 * InsideDataRoot, and changes the disk only when both agree. The deleting works on names relative
 * to open folder descriptors and treats a link as an entry of its own, so the link goes while its
 * target stays. DeleteModuleFolders also reads the current link and the module table to choose the
 * subfolders that belong to a module.
 */
#include "moduledb/mirror/folder_delete.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "moduledb/tables/globals.h"
#include "platform/data_root.h"

namespace fs = std::filesystem;

namespace {

// Compares whole components, so "/data/mir" is not a prefix of "/data/mirror". Equal paths count
// as a prefix, which is why InsideRoot tests for the root itself separately.
bool IsPrefixOf(const fs::path& outer, const fs::path& inner) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o) return false;
    return true;
}

// The path with its folder resolved but its last component kept, so a link stays a link.
bool Location(const std::string& path, fs::path* out) {
    if (path.empty()) return false;
    std::string trimmed = path;
    // A trailing slash would leave the last component empty and get the path refused. A lone "/"
    // is kept and refused below.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    // Normalising removes ".." by text: "/data/a/../b" becomes "/data/b", and "/data/a/.." becomes
    // "/data/", whose empty last component is refused.
    const fs::path p = fs::absolute(fs::path(trimmed)).lexically_normal();
    if (p.filename().empty() || p.filename() == "." || p.filename() == "..") return false;
    std::error_code ec;
    // The parent folder must exist; the last component need not, so a missing file is noticed only
    // when it is to be deleted.
    const fs::path parent = fs::canonical(p.parent_path(), ec);
    if (ec) return false;
    *out = parent / p.filename();
    return true;
}

// True when location lies strictly inside root, root being a folder fit to delete in, and location
// does not hold the home folder.
bool InsideRoot(const std::string& rootText, const fs::path& location) {
    if (rootText.empty() || !DataRootRefusal(rootText).empty()) return false;
    std::error_code ec;
    const fs::path root = fs::canonical(fs::path(rootText), ec);
    if (ec || location == root || !IsPrefixOf(root, location)) return false;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        // A location equal to the home folder or above it is refused: deleting "/home" would take
        // "/home/u" along.
        const fs::path h = fs::weakly_canonical(fs::path(home), ec);
        if (!ec && IsPrefixOf(location, h)) return false;
    }
    return true;
}

// The data root and the backup folders the user chose: each guards what lies inside it.
bool InsideDataRoot(const fs::path& location) {
    for (const std::string* root : {&G_DataRoot, &G_BackupPath, &G_DefaultBackupPath})
        if (InsideRoot(*root, location)) return true;
    return false;
}

bool AddOwnerWrite(int dirFd, const char* name) {
    struct stat st {};
    // The fchmodat below would follow a link and change its target, so links are turned away here.
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) return false;
    if (st.st_mode & S_IWUSR) return true;
    // The mask keeps the permission bits and drops the file type: 0555 becomes 0755.
    return fchmodat(dirFd, name, (st.st_mode & 07777) | S_IWUSR, 0) == 0;
}

// Deletes what lies inside the open folder dirFd; true when every entry went.
bool DeleteContents(int dirFd) {
    // closedir closes the descriptor given to fdopendir, so a duplicate is handed over and dirFd
    // stays usable for the calls below. Both share one read position, so dirFd must come freshly
    // opened.
    const int listFd = dup(dirFd);
    if (listFd < 0) return false;
    DIR* dir = fdopendir(listFd);
    if (dir == nullptr) {
        close(listFd);
        return false;
    }
    // The names are collected before anything is deleted, as removing entries while readdir runs
    // may change what it returns.
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);

    bool ok = true;
    for (const std::string& name : names) {
        struct stat st {};
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            AddOwnerWrite(dirFd, name.c_str());
            // O_NOFOLLOW makes the open fail if the name has become a link since fstatat.
            const int child = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                ok = false;
                continue;
            }
            if (!DeleteContents(child)) ok = false;
            close(child);
            if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
        } else {
            if (!S_ISLNK(st.st_mode)) AddOwnerWrite(dirFd, name.c_str());
            if (unlinkat(dirFd, name.c_str(), 0) != 0) ok = false;
        }
    }
    return ok;
}

// Deletes location (checked by the caller): a link or file is unlinked, a folder emptied and removed.
bool DeleteAt(const fs::path& location) {
    const std::string parentText = location.parent_path().string();
    const std::string name = location.filename().string();
    const int parent = open(parentText.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return false;
    struct stat st {};
    bool ok = false;
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            ok = unlinkat(parent, name.c_str(), 0) == 0;
        } else {
            AddOwnerWrite(parent, name.c_str());
            const int dirFd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (dirFd >= 0) {
                ok = DeleteContents(dirFd);
                close(dirFd);
                if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
            }
        }
    }
    close(parent);
    return ok;
}

// Fits just the two-character lower-case texts "c:" to "g:"; longer text goes on to the location
// checks.
bool IsRefusedDriveText(const std::string& path) {
    return path.size() == 2 && path[1] == ':' && path[0] >= 'c' && path[0] <= 'g';
}

// The decimal text after the first '_' of the last three characters, or the whole name without one.
std::string IdSuffix(const std::string& name) {
    // "Room_12" gives "12" and "Room_5" gives "5"; "Room12" has no '_' there and comes back whole.
    const std::size_t from = name.size() > 3 ? name.size() - 3 : 0;
    const std::size_t bar = name.find('_', from);
    return bar == std::string::npos ? name : name.substr(bar + 1);
}

} // namespace

BOOL ClearReadOnlyAttribute(const std::string& path) {
    fs::path location;
    if (!Location(path, &location) || !InsideDataRoot(location)) return 0;
    const int parent = open(location.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return 0;
    const bool ok = AddOwnerWrite(parent, location.filename().c_str());
    close(parent);
    return ok ? 1 : 0;
}

BOOL DeleteFolderTree(const std::string& path) {
    if (IsRefusedDriveText(path)) return 0;
    fs::path location;
    if (!Location(path, &location) || !InsideDataRoot(location)) return 0;
    return DeleteAt(location) ? 1 : 0;
}

// The folder itself stays. Files and links in it are deleted whatever the id, while subfolders go
// only when their suffix equals id + 1, and for type 17 only when the name also holds the key.
// With id 4, "ZOLH_5" can go and "ZOLH_15" stays.
BOOL DeleteModuleFolders(const std::string& linkFolder, int id) {
    fs::path location;
    if (id < 0 || id >= kModuleIDs || !Location(linkFolder, &location) || !InsideDataRoot(location)) return 0;
    const int link = G_V.G_nCom;
    // A link number out of range must not index G_Module, so kEmptyStyle takes the place of the
    // type.
    const int type = (link >= 0 && link < kLinkSlots) ? G_Module[link][id].I_Style : kEmptyStyle;
    std::string key;
    if (type == 17) {
        const int subType = G_Module[link][id].B_SubType;
        key = subType == 120 ? "BrennicRX" : (subType == 121 || subType == 122) ? "BrennicTX" : "ZOLH";
    }
    // A read-only folder must not keep its entries: clear its attribute as for every entry.
    ClearReadOnlyAttribute(location.string());
    const int dirFd = open(location.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return 0;
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return 0;
    }
    std::vector<std::pair<std::string, bool>> entries; // name, is a folder
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        entries.emplace_back(name, S_ISDIR(st.st_mode));
    }
    // This closes dirFd as well; DeleteAt opens the folder anew for each entry.
    closedir(dir);

    const std::string number = std::to_string(id + 1);
    bool ok = true;
    for (const auto& [name, folder] : entries) {
        const fs::path entry = location / name;
        if (!folder) {
            if (!DeleteAt(entry)) ok = false;
            continue;
        }
        if (IdSuffix(name) != number) continue;
        if (type == 17 && name.find(key) == std::string::npos) continue;
        if (!DeleteAt(entry)) ok = false;
    }
    return ok ? 1 : 0;
}
