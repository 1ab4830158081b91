/*
 * Lists the files of a folder tree into an array of items kept in a chosen order. Scan reads the
 * names of one folder, looks up each entry's data, turns it into an item and inserts it at its
 * sorted place, calling itself for subfolders. Another thread can end a scan through the stop flag
 * and follow it through the counter, both optional.
 */
#include "moduledb/mirror/file_list.h"

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Entry names of a folder in name order; none when it cannot be read.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // readdir gives no fixed order; sorting makes scans repeatable when the sort mode just
    // appends.
    std::sort(names.begin(), names.end());
    return names;
}

// "*.*" also takes names without a dot, which fnmatch would reject. Other patterns ignore case and
// match a leading dot only when they spell it out, so "*.txt" takes A.TXT but not .a.txt.
bool Matches(const std::string& pattern, const std::string& name) {
    if (pattern == "*" || pattern == "*.*") return true;
    return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0;
}

} // namespace

// A link is described by its target's data under the link's own name. A link whose target cannot
// be reached returns false, and out is written only on success.
bool FindFileData(const std::string& folder, const std::string& name, tfinddata* out) {
    struct stat st {};
    const std::string path = WithSlash(folder) + name;
    if (lstat(path.c_str(), &st) != 0) return false;
    const bool link = S_ISLNK(st.st_mode);
    if (link && stat(path.c_str(), &st) != 0) return false;
    tfinddata d;
    d.name = name;
    d.attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (access(path.c_str(), W_OK) != 0) d.attributes |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name[0] == '.') d.attributes |= FILE_ATTRIBUTE_HIDDEN;
    d.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    d.creation = st.st_ctime;
    d.lastAccess = st.st_atime;
    d.lastWrite = st.st_mtime;
    *out = d;
    return true;
}

// The folder must already end in '/', since the name is simply appended.
void CFileItem::Set(const tfinddata& find, const std::string& folder, int userValue) {
    m_nUser = userValue;
    m_szPath = folder + find.name;
    m_dwAttributes = find.attributes;
    m_nSize = find.size;
    m_tCreation = find.creation;
    m_tLastAccess = find.lastAccess;
    m_tLastWrite = find.lastWrite;
}

// Only the last dot cuts: "/a/b.tar.gz" gives "b.tar", and "/a/.profile" gives an empty title.
std::string CFileItem::GetTitle() const {
    const std::size_t slash = m_szPath.find_last_of('/');
    const std::string name = slash == std::string::npos ? m_szPath : m_szPath.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The result keeps its dot. A dot before the last slash belongs to a folder, so "/a.d/file" has no
// extension.
std::string CFileItem::GetExtension() const {
    const std::size_t slash = m_szPath.find_last_of('/');
    const std::size_t dot = m_szPath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return m_szPath.substr(dot);
}

CFileItemArray::CFileItemArray() {
    m_items.reserve(kGrowBy);
}

// Returns the index used. The items must already be in the same sort mode, because the search
// stops at the first entry that need not precede the new one. An equal item therefore goes in
// front: adding size 20 to 10, 20, 30 by rising size gives index 1. Name modes compare whole
// paths, case included; any other mode appends.
int CFileItemArray::InsertSorted(const CFileItem& item, int sortMode) {
    std::size_t at = m_items.size();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const CFileItem& e = m_items[i];
        bool here = false;
        switch (sortMode) {
        case kSortSizeUp:
            here = !(e.m_nSize < item.m_nSize);
            break;
        case kSortSizeDown:
            here = !(e.m_nSize > item.m_nSize);
            break;
        case kSortNameUp:
            here = !(e.m_szPath < item.m_szPath);
            break;
        case kSortNameDown:
            here = !(e.m_szPath > item.m_szPath);
            break;
        default:
            break;
        }
        if (here) {
            at = i;
            break;
        }
    }
    if (m_items.size() == m_items.capacity()) m_items.reserve(m_items.size() + kGrowBy);
    m_items.insert(m_items.begin() + static_cast<long>(at), item);
    return static_cast<int>(at);
}

// Adds to what the array already holds and returns the number of items added, subfolders included.
// Folders are handled before files, and the pattern filters files only.
int CFileItemArray::Scan(const std::string& folderIn, const std::string& pattern, bool recurse, int sortMode,
                         bool includeFolders, const std::atomic<int>* stop, std::atomic<long>* counter) {
    const std::string folder = WithSlash(folderIn);
    auto stopped = [stop] { return stop && stop->load(std::memory_order_acquire) != 0; };
    auto add = [&](const tfinddata& d) {
        CFileItem item;
        item.Set(d, folder, 0);
        InsertSorted(item, sortMode);
        if (counter) counter->fetch_add(1, std::memory_order_acq_rel);
    };
    int added = 0;
    const std::vector<std::string> names = Names(folder);
    for (const std::string& name : names) {
        tfinddata d;
        struct stat st {};
        // Linked folders are listed but not entered: a link may lead back up the tree.
        if (FindFileData(folder, name, &d) && (d.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (includeFolders) {
                add(d);
                ++added;
            }
            // lstat is needed again because FindFileData reports a linked folder just like a real
            // one.
            if (recurse && lstat((folder + name).c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
                added += Scan(folder + name + "/", pattern, recurse, sortMode, includeFolders, stop, counter);
        }
        // A stop skips the file pass too; items already added stay in the array and in the count.
        if (stopped()) return added;
    }
    for (const std::string& name : names) {
        if (stopped()) break;
        tfinddata d;
        if (!Matches(pattern, name) || !FindFileData(folder, name, &d) ||
            (d.attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        add(d);
        ++added;
    }
    return added;
}
