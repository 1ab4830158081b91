// Directory entries and a sorted list of them filled by a folder scan.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"
#include "platform/file_attributes.h"

// What a directory search reports of one entry.
struct tfinddata {
    std::string name;
    DWORD attributes = 0xFFFFFFFF;
    std::uint64_t size = 0;
    std::time_t creation = 0;
    std::time_t lastAccess = 0;
    std::time_t lastWrite = 0;
};

// The search result of one entry of folder (ending in '/'); false when it cannot be read.
bool FindFileData(const std::string& folder, const std::string& name, tfinddata* out);

class CFileItem {
  public:
    CFileItem() = default;
    virtual ~CFileItem() = default;
    CFileItem(const CFileItem&) = default;
    CFileItem& operator=(const CFileItem&) = default;

    void Set(const tfinddata& find, const std::string& folder, int userValue);
    // The file name without its extension, and the extension with its dot.
    std::string GetTitle() const;
    std::string GetExtension() const;
    // The file name with its extension.
    std::string GetFileName() const;

    int m_nUser = 0;
    std::string m_szPath;
    DWORD m_dwAttributes = 0xFFFFFFFF;
    std::uint64_t m_nSize = 0;
    std::time_t m_tCreation = 0;
    std::time_t m_tLastAccess = 0;
    std::time_t m_tLastWrite = 0;
};

// Sort modes of CFileItemArray.
enum : int { kSortSizeUp = 2, kSortSizeDown = 3, kSortNameUp = 4, kSortNameDown = 5 };

class CFileItemArray {
  public:
    CFileItemArray();
    virtual ~CFileItemArray() = default;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    const CFileItem& operator[](int i) const { return m_items[static_cast<std::size_t>(i)]; }
    void RemoveAll() { m_items.clear(); }

    // Inserts a copy where the mode puts it (before equal entries) and returns its index; other modes append.
    virtual int InsertSorted(const CFileItem& item, int sortMode);
    // Adds the files of folder matching pattern (wildcards '*' and '?', case-insensitive), with
    // sub-folders when recurse is set and folder entries when includeFolders is set; stops when the stop
    // flag becomes non-zero; counts every entry added in counter. Returns the number of entries added.
    int Scan(const std::string& folder, const std::string& pattern, bool recurse, int sortMode,
             bool includeFolders, const std::atomic<int>* stop, std::atomic<long>* counter);

  private:
    std::vector<CFileItem> m_items;
    static constexpr std::size_t kGrowBy = 50;
};
