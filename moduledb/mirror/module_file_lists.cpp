/*
 * Chooses the wildcard for a module's preset files from its type, the link's board class and, for
 * some types, a byte of its Module.sys, then copies the matching files of a folder into the global
 * name and path tables. ListModuleFiles gets the wildcard from PresetFilePattern and fills rows
 * per link, module and output; ListGroupFiles uses a fixed wildcard and fills rows per link. Both
 * return the number of rows filled. RemovePresetFileRow takes its row count from Imbeded_nFile, so
 * that count must match the listed rows before a row is removed.
 */
#include "moduledb/mirror/module_file_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "moduledb/mirror/file_list.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/model_preset_extension.h"
#include "moduledb/tables/default_module_sys.h"
#include "moduledb/tables/globals.h"

int Imbeded_nFile[kLinkSlots][kModuleIDs][kOutputs];
int G_ModuleFileCount[kLinkSlots][kModuleIDs][kOutputs];
int G_PresetFileState[kLinkSlots][kModuleIDs][kOutputs][kPresetFileRows];
BYTE G_FileListDirty[kLinkSlots][kModuleIDs][kOutputs];
int G_GroupFileCount[kLinkSlots];
int G_GroupFileNameListCount[kLinkSlots];
int G_GroupFileState[kLinkSlots][kGroupFileNameListRows];

namespace {

constexpr int kModuleSysReadMax = 10240;

// Guards the indexes of the three-dimensional tables; the group helpers below rely on their caller
// having made this check.
bool ValidSlot(int link, int id, int sid) {
    return link >= 0 && link < kLinkSlots && id >= 0 && id < kModuleIDs && sid >= 0 && sid < kOutputs;
}

// The first bytes of a Module.sys, at most 10240; false when it cannot be opened.
bool ReadModuleSys(const std::string& path, std::vector<BYTE>* out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    out->assign(kModuleSysReadMax, 0);
    const std::size_t n = std::fread(out->data(), 1, out->size(), file);
    std::fclose(file);
    // Shrinks the buffer to what was read, so an empty file gives an empty image and still counts
    // as success.
    out->resize(n);
    return true;
}

// Byte at of the first size bytes of image (0 beyond its end).
int ByteOf(const std::vector<BYTE>& image, int size, int at) {
    return at < size && at < static_cast<int>(image.size()) ? image[static_cast<std::size_t>(at)] : 0;
}

// Group number (1-based) of the output from the Module.sys in its own mirror folder.
int GroupFromOwnModuleSys(int link, int sid, int type, const tmodule& m, const std::string& folder) {
    std::vector<BYTE> image;
    // Without a readable Module.sys the link number serves as the group number.
    if (!ReadModuleSys(folder + "Module.sys", &image)) return link;
    switch (type) {
    case 17:
        if (G_ProductMode == 3) return 1;
        if (m.B_GroupPerOutput == 1) return m.B_GroupIndex[sid] + 1;
        // The second argument caps the readable length. An image of 10 bytes has no byte 18, so
        // ByteOf gives 0 and the group becomes 1.
        return ByteOf(image, 164, 18) + 1;
    case 18:
        return ByteOf(image, 331, 10) + 1;
    case 19:
        // This type keeps one group byte per output: output 0 reads byte 75, output 3 reads byte
        // 78.
        return ByteOf(image, 121, 75 + sid) + 1;
    case 20:
        return ByteOf(image, 147, 18) + 1;
    default: {
        // A short file keeps the factory block under its missing tail.
        BYTE block[kModuleSysSizeRUV] = {};
        SetDefaultModuleBlock_RUV8004(block);
        // The copy is bounded by both sizes, so a file longer than the block cannot overrun it.
        std::memcpy(block, image.data(), std::min<std::size_t>(image.size(), sizeof block));
        return block[60] + 1;
    }
    }
}

// Group number (1-based) of an older-family module from its block in the mirror: body byte 60.
int GroupFromOlderBlock(int link, int id, int type) {
    const tmodule& m = G_Module[link][id];
    unsigned long date = 0;
    G_ZOLNet[link].GetBIOSver(id, &date);
    const std::string path =
        G_DataRoot + G_TempFolder +
        ModuleTempFolderName(link, type, m.B_SubType, m.B_SubIdCount, static_cast<DWORD>(date), id, 0) +
        "Module.sys";
    std::vector<BYTE> image;
    if (!ReadModuleSys(path, &image)) return link;
    return ByteOf(image, kModuleSysReadMax, 90) + 1;
}

std::string GroupPattern(int group) {
    char text[32];
    std::snprintf(text, sizeof text, "*.GP%d", group);
    return text;
}

std::string Trim(const std::string& text) {
    const std::size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const std::size_t b = text.find_last_not_of(" \t");
    return text.substr(a, b - a + 1);
}

// The files of folder matching any piece of pattern (split at ';'), in ascending byte order of name.
void ScanPattern(const std::string& folder, const std::string& pattern, CFileItemArray* items) {
    std::size_t start = 0;
    // The test includes the end position, and start moves past it after the last piece. For
    // "*.A;*.B" the pieces end at 3 and 7, then start becomes 8 and the loop stops.
    while (start <= pattern.size()) {
        std::size_t end = pattern.find(';', start);
        if (end == std::string::npos) end = pattern.size();
        const std::string piece = Trim(pattern.substr(start, end - start));
        // Blank pieces, as from a doubled or trailing semicolon, are skipped instead of being
        // scanned.
        if (!piece.empty()) items->Scan(folder, piece, false, kSortNameUp, false, nullptr, nullptr);
        start = end + 1;
    }
}

} // namespace

std::string CFileItem::GetFileName() const {
    return GetTitle() + GetExtension();
}

// Returns 0 for a link or master number out of range, which PresetFilePattern treats as not
// grouped.
int LinkBoardClass(int link) {
    if (link < 0 || link >= kLinkSlots) return 0;
    const int master = G_MasterID[link];
    if (master < 0 || master >= 16) return 0;
    return G_ZOLNet[link].m_BoardClass[master];
}

// The flags select a digit i from 0 to 7 and k[7] selects how it is written. With k[0], k[1] and
// k[5] at 1 and the rest 0, i is 2 and the result is "*.N2D"; with k[7] at 1 it is "*.NCD".
std::string OptionFlagPattern(const BYTE k[8]) {
    int i = -1;
    // The order of the tests matters because several can hold at once: when k[1], k[4] and k[5]
    // are all 1, the k[5] test comes first and gives 2, not 3.
    if (k[0] != 1)
        i = 0;
    else if (k[1] != 0 && k[5] == 1)
        i = 2;
    else if (k[1] != 0 && k[4] == 1)
        i = 3;
    else if (k[1] != 0 && k[6] == 0)
        i = 1;
    else if (k[5] == 1 && k[6] == 0)
        i = 4;
    else if (k[4] == 1 && k[6] == 0)
        i = 5;
    else if (k[6] == 1 && k[4] == 0)
        i = 6;
    else if (k[6] == 1 && k[4] == 1)
        i = 7;
    // A combination that no test matches yields an empty pattern, even when k[7] holds another
    // value than 0 or 1.
    if (i < 0) return {};
    if (k[7] == 0) return std::string("*.N") + static_cast<char>('0' + i) + "D";
    if (k[7] == 1) return std::string("*.N") + static_cast<char>('A' + i) + "D";
    return "*.N04";
}

std::string PresetFilePattern(int link, int id, int sid, int type, const std::string& folder) {
    if (!ValidSlot(link, id, sid)) return {};
    const tmodule& m = G_Module[link][id];
    const bool grouped = LinkBoardClass(link) == 2 || LinkBoardClass(link) == 3;
    // Dropping bit 0x80 lets both variants of a family share a case, so 0x88 is handled as 8.
    const int family = type & 0x7F;
    switch (family) {
    case 8:
        return grouped ? GroupPattern(GroupFromOlderBlock(link, id, type)) : "*.N08";
    case 9:
        return grouped ? GroupPattern(GroupFromOlderBlock(link, id, type)) : "*.N09";
    case 11:
        return grouped ? GroupPattern(GroupFromOlderBlock(link, id, type)) : "*.N0B";
    default:
        break;
    }
    // Families 13 and 15 qualify only with bit 0x80 set, while 17 to 20 are compared with the full
    // type value.
    const bool ownModuleSys =
        ((family == 13 || family == 15) && (type & 0x80) != 0) || (type >= 17 && type <= 20);
    // On a link that is not grouped the link number takes the place of the group, so link 3 gives
    // "*.GP3".
    if (ownModuleSys) return GroupPattern(grouped ? GroupFromOwnModuleSys(link, sid, type, m, folder) : link);
    const std::string ext = ModelPresetExtension(type, m.B_BoardOption);
    return ext.empty() ? std::string() : "*." + ext;
}

// Rows beyond the returned count keep their earlier contents, so readers must stop at that count.
int ListModuleFiles(int link, int id, int sid, int type, const std::string& folder) {
    if (!ValidSlot(link, id, sid)) return 0;
    const std::string pattern = PresetFilePattern(link, id, sid, type, folder);
    if (pattern.empty()) return 0;
    CFileItemArray items;
    ScanPattern(folder, pattern, &items);
    int rows = 0;
    for (int i = 0; i < items.GetSize() && rows < kPresetFileRows; ++i) {
        const std::string title = items[i].GetTitle();
        // These titles are left out and use up no row, so the listed rows stay contiguous.
        if (title == "Latest" || title == "Module" || title == "System" || title == "Software") continue;
        G_PresetFileNames[link][id][sid][rows] = items[i].GetFileName();
        G_ModuleFileNames[link][id][sid][rows] = items[i].GetFileName();
        G_PresetFilePaths[link][id][sid][rows] = items[i].m_szPath;
        ++rows;
    }
    return rows;
}

int ListGroupFiles(int link, int /*id*/, const std::string& folder) {
    if (link < 0 || link >= kLinkSlots) return 0;
    CFileItemArray items;
    ScanPattern(folder, "*.N1G", &items);
    int rows = 0;
    for (int i = 0; i < items.GetSize() && rows < kPresetFileRows; ++i) {
        if (items[i].GetTitle() == "Latest") continue;
        G_GroupFileNames[link][rows] = items[i].GetFileName();
        G_GroupFileNameList[link][rows] = items[i].GetFileName();
        G_GroupFilePaths[link][rows] = items[i].m_szPath;
        ++rows;
    }
    return rows;
}

// Closes the gap by moving later rows up one place. With three rows, removing row 0 moves rows 1
// and 2 to 0 and 1, clears row 2 and sets the count to 2.
void RemovePresetFileRow(int link, int id, int sid, int row) {
    if (!ValidSlot(link, id, sid)) return;
    int& count = Imbeded_nFile[link][id][sid];
    // Limits the count to the table size, so the loop stays within the row arrays even if the
    // stored count is larger.
    const int n = std::min(count, kPresetFileRows);
    if (row < 0 || row >= n) return;
    std::string* names = G_PresetFileNames[link][id][sid];
    std::string* paths = G_PresetFilePaths[link][id][sid];
    int* states = G_PresetFileState[link][id][sid];
    for (int k = row; k + 1 < n; ++k) {
        names[k] = names[k + 1];
        paths[k] = paths[k + 1];
        states[k] = states[k + 1];
    }
    names[n - 1].clear();
    paths[n - 1].clear();
    states[n - 1] = 0;
    count = n - 1;
}
