/*
 * Brings the preset files of one module into its mirror folder on the PC. GetModulePresetInfo
 * leads: it creates the folder, has ListModule collect the names and SortNames choose what to
 * download and what to delete on the module, then has DownloadFile fetch, check and save each
 * chosen file. The link's group files follow when the module is the master. A tdownload carries
 * the numbers, folder and extension through these steps, while file names and counts go into
 * global tables. Folder and extension must be ready before the names are sorted, since sorting can
 * delete files on the module.
 */
#include "moduledb/mirror/mirror_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>
#include <vector>

#include "ctrl_zol/port/clock.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/module_file_rename.h"
#include "moduledb/mirror/module_listing.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "transfer_support.h"

using transfer::Format;

namespace {

constexpr int kListMax = 130;
constexpr std::size_t kPresetSaveMax = 40000;
constexpr std::size_t kGroupSaveMax = 2048;
constexpr int kGroupFileSize = 500;
constexpr int kTEQBlockMax = 10000;
// Type 19 firmware above this value has a group ending per output; the value itself still counts
// as old, as the tests are > and <=.
constexpr DWORD kTEQPerOutputDate = 0x20080101;

// Runs on over all modules and calls, and only numbers the trace line in SortNames.
int g_latestNotFound = 0;

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

bool EndsWith(const std::string& name, const std::string& suffix, bool anyCase) {
    // Keeps tail inside the name. An empty suffix fits every name, so d.E must be set before names
    // are sorted.
    if (name.size() < suffix.size()) return false;
    const char* tail = name.c_str() + name.size() - suffix.size();
    return anyCase ? strcasecmp(tail, suffix.c_str()) == 0 : suffix == tail;
}

// The maker's files a module keeps for itself ("KV-" names: its information record, pictures and
// program images) are never a preset of another group.
bool IsModulesOwnFile(const std::string& name) {
    return name.rfind("KV-", 0) == 0;
}

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// High byte first: 0x12, 0x34 gives 0x1234. The caller must make sure that at + 1 lies inside d.
int BE16(const std::vector<BYTE>& d, std::size_t at) {
    return (d[at] << 8) | d[at + 1];
}

// CRC-16/ARC of bytes 4.. against the field at bytes 2-3 (high byte first
// unless low first).
bool HeaderCrcGood(const std::vector<BYTE>& d, bool lowFirst) {
    // Shorter data has no CRC field and counts as bad. Bytes 0 and 1 are not part of the sum.
    if (d.size() < 4) return false;
    const int crc = CRC16(d.data() + 4, static_cast<int>(d.size()) - 4) & 0xFFFF;
    const int field = lowFirst ? (d[2] | (d[3] << 8)) : BE16(d, 2);
    return crc == field;
}

// CRC-16/ARC of bytes 0..L-6 against the last two bytes, high byte first.
bool TrailerCrcGood(const std::vector<BYTE>& d) {
    if (d.size() < 5) return false;
    // For 500 bytes the sum covers 0 to 494 and the field is at 498 and 499; bytes 495 to 497 are
    // where HasTrailerMark looks for the mark.
    const std::size_t n = d.size();
    const int crc = CRC16(d.data(), static_cast<int>(n) - 5) & 0xFFFF;
    return crc == BE16(d, n - 2);
}

// An offset at or past the end gives false, which DownloadFile relies on for data under five
// bytes.
bool HasTrailerMark(const std::vector<BYTE>& d, std::size_t at) {
    return d.size() >= at + 3 && d[at] == 0x5A && d[at + 1] == 0xA5 && d[at + 2] == 1;
}

// Both creators fill it by position, so the order of the fields must match them; fw starts as 0
// there and is set on the next line. m() reads the live module table, not a copy.
struct tdownload {
    int link, id, sid, type;
    DWORD fw;
    int linkClass; // board class of the link's master
    int ownClass;  // board class of this module
    std::string folder;
    std::string E;
    transfer::Progress progress{G_pStartupProgress};
    const tmodule& m() const { return G_Module[link][id]; }
};

// Group indexes count from 0 and the endings from 1: a grouped type 13 module with B_GroupIndex[0]
// = 2 uses ".GP3". On other links the link number goes in as it is, so link 2 gives ".GP2".
std::string PresetExtension(const tdownload& d) {
    const tmodule& m = d.m();
    const bool grouped = d.linkClass == 2 || d.linkClass == 3;
    // Drops bit 7, so 0x88 counts as family 8; types 17 to 20 are compared whole.
    const int family = d.type & 0x7F;
    auto gp = [](int g) { return Format(".GP%d", g); };
    if (family == 8 || family == 9 || family == 11) {
        if (grouped) return gp(m.B_GroupIndex[0] + 1);
        return family == 8 ? ".N08" : family == 9 ? ".N09" : ".N0B";
    }
    if (family == 13 || family == 15 || d.type == 17 || d.type == 18)
        return grouped ? gp(m.B_GroupIndex[0] + 1) : gp(d.link);
    if (d.type == 20) return grouped ? gp(m.B_GroupIndex[d.sid] + 1) : gp(d.link);
    if (d.type == 19)
        return d.fw > kTEQPerOutputDate ? gp(m.B_GroupIndex[d.sid] + 1) : gp(m.B_GroupIndex[0] + 1);
    return ".N04";
}

std::string IdText(const tdownload& d) {
    return Format(" / ID:%d ", d.id + 1);
}

// What the PC makes of a listed name: a file it can store, a name it refuses, or no answer because the
// PC itself failed (missing or read-only folder, full disk, ...).
enum class PcName { Stored, Refused, Failed };

// Creates, writes and removes a file of that name in the temporary root.
PcName ProbeName(int rootFd, const std::string& name, int* error) {
    // O_EXCL leaves an existing file untouched: the open then fails with EEXIST, which shows that
    // the name can be used.
    const int fd = openat(rootFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // One byte written as well: a full disk or a file-size limit takes an empty file all the same.
        const char byte = 0;
        const bool written = write(fd, &byte, 1) == 1;
        *error = errno;
        // errno had to be taken before this, as close and unlinkat may change it.
        close(fd);
        unlinkat(rootFd, name.c_str(), 0);
        return written ? PcName::Stored : PcName::Failed;
    }
    *error = errno;
    if (errno == EEXIST) return PcName::Stored;
    // Only errors about the name itself count as a refusal, because ListModule then deletes the
    // file on the module; trouble with the PC must end as Failed.
    if (errno == EINVAL || errno == ENAMETOOLONG || errno == EILSEQ) return PcName::Refused;
    return PcName::Failed;
}

// The names the module lists, with the names the PC refuses deleted on the module. Empty names list
// nothing; a failed step, or a PC that cannot answer for a name, gives false.
bool ListModule(tdownload& d, std::vector<std::string>* names) {
    const std::string tempRoot = G_DataRoot + G_TempFolder;
    int rootFd = -1;
    bool rootFailed = false;
    // The callback asks the walk to end once the list exceeds the limit, at 127 or 31 names, which
    // is still below the bounds of 130 and 50 in GetModulePresetInfo.
    const std::size_t limit = d.type == 19 ? 126 : 30;
    const ListingEnd end = WalkModuleListing(d.link, d.id, d.sid, [&](const std::string& name) {
        // Opened at the first name only, so a module that lists nothing does not need the
        // temporary folder.
        if (rootFd < 0) {
            rootFd = open(tempRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (rootFd < 0) {
                Trace("Mirror folder " + tempRoot + " cannot be opened: " + std::strerror(errno));
                rootFailed = true;
                return false;
            }
        }
        bool listed = false;
        int error = 0;
        if (name.empty()) {
            // Nothing to list.
        } else if (IsRefusedPcFileName(name)) {
            // No PC file can have this name: the module loses it, as the PC cannot mirror it.
            transfer::DeleteModuleFile(d.link, d.id, name, d.sid);
        } else if (!IsSafeModuleFileName(name)) {
            // Such a name is only skipped: it stays on the module and must not reach ProbeName,
            // which would use it as a path.
            Trace("Module file name refused: " + name);
        } else if (const PcName pc = ProbeName(rootFd, name, &error); pc == PcName::Stored) {
            listed = true;
        } else if (pc == PcName::Refused) {
            transfer::DeleteModuleFile(d.link, d.id, name, d.sid);
        } else {
            Trace("Download stopped, the mirror cannot store " + name + ": " + std::strerror(error));
            return false;
        }
        if (listed) names->push_back(name);
        d.progress.Repaint();
        return !(listed && names->size() > limit);
    });
    if (rootFd >= 0) close(rootFd);
    return end == ListingEnd::Empty || (end == ListingEnd::Complete && !rootFailed);
}

// Type 17 keeping a group per output: a layout file of the default group goes
// to the current group.
void MoveLayoutFile(tdownload& d, const std::string& name, std::vector<std::string>* downloads) {
    const std::string old = Format(".GP%d", d.m().B_DefaultGroupIndex[d.sid] + 1);
    // With default group index 0 and E ".GP3", "layout1.GP1" loses its last four characters and is
    // renamed to "layout1.GP3"; "menu.GP1" gives no layout name and is deleted on the module.
    const std::string base = name.size() > old.size() ? name.substr(0, name.size() - old.size()) : "";
    if (strcasecmp(base.c_str(), "layout1") != 0 && strcasecmp(base.c_str(), "layout2") != 0 &&
        strcasecmp(base.c_str(), "layout3") != 0) {
        transfer::DeleteModuleFile(d.link, d.id, name, 0);
        return;
    }
    const std::string renamed = base + d.E;
    if (!RenameModuleFile(d.link, d.id, name, renamed, 0)) {
        Trace("Layout file not moved: " + name);
        return;
    }
    if (downloads->size() < static_cast<std::size_t>(kListMax)) downloads->push_back(renamed);
}

// Sorts the listed names into the download and group lists and tidies the
// module.
void SortNames(tdownload& d, const std::vector<std::string>& names, std::vector<std::string>* downloads,
               std::vector<std::string>* groups) {
    const tmodule& m = d.m();
    const int family = d.type & 0x7F;
    // The three rows exclude each other and differ in which endings count as the module's own.
    // Fitting names are downloaded. Others are deleted on the module only for link class 2, in
    // rows B and C also for class 3, and the listed system files and "KV-" names are spared. Types
    // outside the rows delete nothing.
    const bool rowA = family == 8 || family == 9 || family == 11;
    const bool rowB = !rowA && (family == 13 || family == 15 || d.type == 17 || d.type == 18 ||
                                d.type == 20 || (d.type == 19 && d.fw > kTEQPerOutputDate));
    const bool rowC = d.type == 19 && d.fw <= kTEQPerOutputDate;
    const bool grouped = d.linkClass == 2 || d.linkClass == 3;
    bool latest = false;
    // Names beyond kListMax are left out silently and stay on the module.
    auto download = [&](const std::string& name) {
        if (downloads->size() < static_cast<std::size_t>(kListMax)) downloads->push_back(name);
    };
    for (const std::string& name : names) {
        if (rowA) {
            const char* own = family == 8 ? "Latest.N08" : family == 9 ? "Latest.N09" : "Latest.N0B";
            if (EndsWith(name, d.E, false) || name == own)
                download(name);
            else if (!IsOneOf(name, {"cs_group_set.w", "System.agi", "Module.sys"}) &&
                     !IsModulesOwnFile(name) && d.linkClass == 2)
                transfer::DeleteModuleFile(d.link, d.id, name, 0);
        } else if (rowB) {
            if (EndsWith(name, d.E, true) || name == "Latest") {
                download(name);
                if (name == "Latest") latest = true;
            } else if (!IsOneOf(name, {"cs_group_set.w", "System.agi", "Module.sys", "Software.inf"}) &&
                       !IsModulesOwnFile(name) && grouped) {
                if (d.type == 17 && m.B_GroupPerOutput == 1)
                    MoveLayoutFile(d, name, downloads);
                else
                    transfer::DeleteModuleFile(d.link, d.id, name, d.sid);
            }
        } else if (rowC) {
            bool ours = name == "Latest";
            // One pass serves all outputs of the older type 19, so the ending of any output's
            // group makes the file the module's own.
            for (int k = 0; k < m.B_SubIdCount && k < kOutputs && !ours; ++k)
                ours = EndsWith(name, Format(".GP%d", m.B_GroupIndex[k] + 1), false);
            if (ours)
                download(name);
            else if (!IsOneOf(name, {"cs_group_set.w", "System.agi", "Module.sys", "Software.inf"}) &&
                     !IsModulesOwnFile(name) && grouped)
                transfer::DeleteModuleFile(d.link, d.id, name, 0);
        } else if (EndsWith(name, d.E, false)) {
            download(name);
        }
        // Group files are gathered whatever the row did. The list is used only for link classes
        // below 2, where the rows delete nothing, so these files are still on the module when
        // DownloadGroupFiles asks for them.
        if (EndsWith(name, ".N1G", false) && groups->size() < static_cast<std::size_t>(kListMax))
            groups->push_back(name);
    }
    if (!latest)
        Trace(Format("-------------------------------------------------------ID %d "
                     "Latest not found  count %d",
                     d.id + 1, g_latestNotFound++));
}

// Reads a file with one re-read when check fails; false when the second copy
// fails as well.
bool ReadChecked(tdownload& d, const std::string& name, int sid, std::vector<BYTE>* data,
                 bool (*check)(const std::vector<BYTE>&)) {
    // The first copy comes from the caller. A failed second read leaves it in place; a successful
    // one replaces it, even if the new copy is bad too.
    if (check(*data)) return true;
    std::vector<BYTE> again;
    if (transfer::ReadModuleFile(d.link, d.id, name, sid, &again)) *data = again;
    return check(*data);
}

// ReadChecked takes a plain function with one argument, so this wrapper and the next each fix one
// byte order.
bool HeaderCrcHigh(const std::vector<BYTE>& b) {
    return HeaderCrcGood(b, false);
}
bool HeaderCrcLow(const std::vector<BYTE>& b) {
    return HeaderCrcGood(b, true);
}
bool GroupCrc(const std::vector<BYTE>& b) {
    // Needs all 500 bytes; the sum covers 0 to 494 and anything beyond 499 is ignored.
    return b.size() >= static_cast<std::size_t>(kGroupFileSize) && CRC16(b.data(), 495) == BE16(b, 498);
}

std::string PleaseSave(const std::string& name, const std::string& again) {
    return name + " preset file data -- CRC 16 failure\n Please Save " + again;
}

// Saves a file of the module into the mirror folder; the joined path must stay directly inside it.
bool SaveOrFail(tdownload& d, const std::string& name, const std::vector<BYTE>& data, std::size_t max) {
    std::string path;
    if (MirrorFilePath(d.folder, name, &path) && transfer::SavePcFile(path, data, max)) return true;
    d.progress.Error(d.folder + name + "\nUnable to save file.", false);
    return false;
}

// Splits a TEQ-8000 "Latest" into its per-output files; false when one cannot
// be saved.
bool SplitTEQLatest(tdownload& d, const std::vector<BYTE>& data) {
    // Each block starts with its own length, high byte first and counting the whole block, then
    // its CRC, then the contents from byte 4. A length of 0x01F4 puts the next block 500 bytes on,
    // so a length that does not fit ends the walk, as no later start can be known.
    const tmodule& m = d.m();
    std::size_t offset = 0;
    for (int k = 0; k < m.B_SubIdCount && offset < data.size(); ++k) {
        if (d.fw <= kTEQPerOutputDate && (m.B_SubIdMask & (1 << k)) == 0) break;
        if (offset + 4 > data.size()) break;
        const std::size_t length = static_cast<std::size_t>(BE16(data, offset));
        if (length < 4 || length > kTEQBlockMax || offset + length > data.size()) {
            Trace(Format("Latest block %d length %d does not fit", k, static_cast<int>(length)));
            break;
        }
        const std::vector<BYTE> block(data.begin() + static_cast<long>(offset),
                                      data.begin() + static_cast<long>(offset + length));
        // Advanced before the block is judged, so that each continue below moves on to the next
        // one.
        offset += length;
        std::memcpy(G_PresetTEQ8000.header, block.data() + 4,
                    std::min<std::size_t>(length - 4, kTEQHeaderSize));
        std::string name = "Latest";
        if (d.fw <= kTEQPerOutputDate) {
            const int count = std::min<int>(m.B_SubIdCount, kOutputs);
            // On older firmware header byte 141, which is block byte 145, tells which output the
            // block is for: j = 2 with B_GroupIndex[2] = 4 saves it as "Latest.GP5".
            const int j = LowestSetBit(static_cast<BYTE>(count), G_PresetTEQ8000.header[141]);
            if (j >= count) {
                Trace(Format("Latest block %d names no output", k));
                continue;
            }
            name = Format("Latest.GP%d", 1 + m.B_GroupIndex[j]);
        }
        if (!HeaderCrcHigh(block)) {
            d.progress.Error(name + " file data -- CRC 16 failure!!", true);
            continue; // the mirror keeps its last good copy
        }
        if (!SaveOrFail(d, name, block, block.size())) return false;
    }
    return true;
}

// Next also covers a file that was skipped as bad; Stop makes GetModulePresetInfo return 0 at
// once.
enum class FileResult { Next, Stop };

// Downloads file i of the list into the mirror.
FileResult DownloadFile(tdownload& d, int i, const std::string& name, int* count) {
    const std::string path = d.folder + name;
    // The tables are filled before the transfer, so they can name a file that is then not saved.
    // Files past kPresetFileRows are downloaded without an entry.
    if (i < kPresetFileRows) {
        G_PresetFileNames[d.link][d.id][d.sid][i] = name;
        G_PresetFilePaths[d.link][d.id][d.sid][i] = path;
    }
    d.progress.File(name);
    std::vector<BYTE> data;
    if (!transfer::ReadModuleFile(d.link, d.id, name, d.sid, &data)) return FileResult::Stop;

    bool good = true;
    if (d.type != 19) {
        // The board class picks the check: on class 2 and 3 the CRC is in the header, low byte
        // first for types 18 and 20. Otherwise it is at the end, and is checked when the mark is
        // there or the link is class 1; the remaining files have no CRC check.
        if (d.ownClass == 2 || d.ownClass == 3) {
            const bool low = d.type == 18 || d.type == 20;
            if (!ReadChecked(d, name, d.sid, &data, low ? HeaderCrcLow : HeaderCrcHigh)) {
                // Only a dot within the last six characters ends the name shown: "Show.v2.GP12"
                // becomes "Show.v2.GPx" in the message.
                const std::size_t from = name.size() > 6 ? name.size() - 6 : 0;
                d.progress.Error(PleaseSave(name, name.substr(0, name.find('.', from)) + ".GPx again !!"),
                                 true);
                good = false;
            }
        } else if (HasTrailerMark(data, data.size() >= 5 ? data.size() - 5 : data.size()) ||
                   d.linkClass == 1) {
            if (!ReadChecked(d, name, d.sid, &data, TrailerCrcGood)) {
                // Cuts six characters, or seven from id 10 on: with id 4, "SHOW_5.N04" becomes
                // "SHOW.N1G" in the message.
                const std::size_t cut = d.id >= 10 ? 7 : 6;
                const std::string stem = name.size() > cut ? name.substr(0, name.size() - cut) : "";
                d.progress.Error(PleaseSave(name, stem + ".N1G again !!"), true);
                good = false;
            }
        }
        if (d.linkClass < 2 && good) {
            // The older files carry their own name: byte 0 its length, then the name.
            const std::size_t n = data.empty() ? 0 : data[0];
            // A file called "A.N04" must start with the byte 5 and those five characters. Empty
            // data fails, as at least the length byte is needed. A file that does not fit is
            // passed over without a message.
            good = n + 1 <= data.size() &&
                   std::string(data.begin() + 1, data.begin() + 1 + static_cast<long>(n)) == name;
        }
    } else if (d.fw < 0x20061030 && name == "Latest.GP1") {
        if (!ReadChecked(d, name, 0, &data, HeaderCrcHigh)) {
            const std::size_t from = name.size() > 6 ? name.size() - 6 : 0;
            d.progress.Error(PleaseSave(name, name.substr(0, name.find('.', from)) + ".GPx again !!"), true);
            good = false;
        }
    } else if (name == "Latest") {
        // The exact name must be tested before the prefix below, which deletes the file on the
        // module.
        if (!SplitTEQLatest(d, data)) {
            *count = 0;
            return FileResult::Stop;
        }
        good = false; // the container itself is not kept
    } else if (name.compare(0, 6, "Latest") == 0) {
        transfer::DeleteModuleFile(d.link, d.id, name, 0);
        good = false;
    }
    // Empty data is not saved, so a copy already in the mirror stays.
    if (good && !data.empty()) {
        if (!SaveOrFail(d, name, data, kPresetSaveMax)) {
            *count = 0;
            return FileResult::Stop;
        }
        Trace(Format("filename %s filelen %d", path.c_str(), static_cast<int>(data.size())));
    }
    return FileResult::Next;
}

// The counts come from listing the mirror folder afterwards, not from the number of files
// downloaded.
void RefreshCounts(tdownload& d, int* count) {
    const tmodule& m = d.m();
    if (d.type == 19 && d.fw <= kTEQPerOutputDate) {
        int before = -1;
        for (int k = 0; k < m.B_SubIdCount && k < kOutputs && (m.B_SubIdMask & (1 << k)); ++k) {
            // Neighbouring outputs of one group are listed once: with groups 0, 0, 1 only outputs
            // 0 and 2 are counted, and *count ends as the last listing.
            if (m.B_GroupIndex[k] == before) continue;
            before = m.B_GroupIndex[k];
            *count = ListModuleFiles(d.link, d.id, k, d.type, d.folder);
            Imbeded_nFile[d.link][d.id][k] = G_ModuleFileCount[d.link][d.id][k] = *count;
        }
        return;
    }
    *count = ListModuleFiles(d.link, d.id, d.sid, d.type, d.folder);
    if (d.type == 19 || d.type == 20)
        Imbeded_nFile[d.link][d.id][d.sid] = G_ModuleFileCount[d.link][d.id][d.sid] = *count;
}

// The link's group files from its master module; false when one cannot be
// saved.
bool DownloadGroupFiles(tdownload& d, const std::vector<std::string>& groups, int* count) {
    const int g = static_cast<int>(groups.size());
    d.progress.Range(g);
    d.progress.Pos(0);
    d.progress.Status(transfer::NetworkMode()
                          ? "Download Module IP: " + G_LinkAddressText[d.link] + IdText(d) + " Group Files!!"
                          : Format("Download Module COM:%d ID:%d Group Files!!", d.link, d.id + 1));
    for (int k = 0; k < g; ++k) {
        const std::string& name = groups[static_cast<std::size_t>(k)];
        const std::string path = d.folder + name;
        if (k < kPresetFileRows) {
            G_GroupFileNames[d.link][k] = name;
            G_GroupFilePaths[d.link][k] = path;
        }
        d.progress.File(name);
        std::vector<BYTE> data;
        // Empty data is passed over below, so a group file that yields nothing does not stop the
        // others.
        transfer::ReadModuleFile(d.link, d.id, name, 0, &data);
        bool good = true;
        if (!data.empty() && (HasTrailerMark(data, 495) || d.ownClass != 0) &&
            !ReadChecked(d, name, 0, &data, GroupCrc)) {
            d.progress.Error(PleaseSave(name, name + " again !!"), true);
            good = false;
        }
        if (good && !data.empty() && !SaveOrFail(d, name, data, kGroupSaveMax)) {
            *count = 0;
            return false;
        }
        d.progress.Pos(k + 1);
        d.progress.Repaint();
        ctrl_zol::port::SleepMs(100);
    }
    G_GroupFileCount[d.link] = G_GroupFileNameListCount[d.link] = ListGroupFiles(d.link, d.id, d.folder);
    return true;
}

} // namespace

// Returns 1 also when there was nothing to download, and 0 for numbers out of range, a folder that
// cannot be made, a failed listing, an unreadable preset file or a failed save. Links count from
// 1, modules and outputs from 0. count may be null.
int GetModulePresetInfo(int link, int id, int sid, int type, void* /*unused*/, int* count) {
    int ignored = 0;
    if (count == nullptr) count = &ignored;
    *count = 0;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return 0;
    tdownload d{link, id, sid, type, 0, LinkBoardClass(link), G_ZOLNet[link].m_BoardClass[id], {}, {}};
    d.fw = G_ZOLNet[link].m_BIOSver[id];

    G_GroupFileCount[link] = 0;
    G_GroupFileNameListCount[link] = 0;
    d.folder = transfer::ModuleFolder(link, type, id, sid);
    std::error_code ec;
    std::filesystem::create_directories(d.folder, ec);
    if (ec) {
        // Without its mirror folder the PC can judge no name: nothing is listed, nothing deleted.
        Trace("Mirror folder " + d.folder + " cannot be created: " + ec.message());
        return 0;
    }
    d.E = PresetExtension(d);

    d.progress.Pos(0);
    const std::string ids = type == 20 ? Format(" / ID:%d Sid:%d ", id + 1, sid + 1) : IdText(d);
    d.progress.Status(
        transfer::NetworkMode()
            ? "Getting Module IP: " + G_LinkAddressText[link] + ids + " Preset Files Information!!"
        : type == 20
            ? Format("Getting Module COM:%d ID:%d Sid:%d Preset Files Information!!", link, id + 1, sid + 1)
            : Format("Getting Module COM:%d ID:%d Preset Files Information!!", link, id + 1));
    d.progress.File("Waiting...");

    std::vector<std::string> names, downloads, groups;
    // A list that failed must not reach SortNames, which deletes on the module by it.
    if (!ListModule(d, &names)) {
        *count = 0;
        return 0;
    }
    SortNames(d, names, &downloads, &groups);

    const int n = static_cast<int>(downloads.size());
    // With no names, or with the bound or more, nothing is downloaded and the count is 0.
    const int bound = type == 19 ? 130 : 50;
    if (n > 0 && n < bound) {
        *count = n - 1;
        d.progress.Range(n);
        d.progress.Status(transfer::NetworkMode()
                              ? "Download Module IP: " + G_LinkAddressText[link] + IdText(d) +
                                    " Preset Files!!"
                              : Format("Download Module COM:%d ID:%d Preset Files!!", link, id + 1));
        for (int i = 0; i < n; ++i) {
            if (DownloadFile(d, i, downloads[static_cast<std::size_t>(i)], count) == FileResult::Stop)
                return 0;
            d.progress.Pos(i + 1);
            d.progress.Repaint();
            ctrl_zol::port::SleepMs(100);
        }
        RefreshCounts(d, count);
    } else {
        *count = 0;
    }

    const int g = static_cast<int>(groups.size());
    // Group files come from the link's master alone, and only when there are 1 to 49 of them.
    if (id == G_MasterID[link] && d.linkClass < 2 && g > 0 && g < 50 && !DownloadGroupFiles(d, groups, count))
        return 0;
    return 1;
}

// Does the "Latest" split for data the caller already holds, without reading the module. E stays
// empty because SplitTEQLatest does not use it.
bool SplitTEQLatestFile(int link, int id, int sid, const std::vector<BYTE>& data) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs)
        return false;
    tdownload d{link, id, sid, 19, 0, LinkBoardClass(link), G_ZOLNet[link].m_BoardClass[id], {}, {}};
    d.fw = G_ZOLNet[link].m_BIOSver[id];
    d.folder = transfer::ModuleFolder(link, 19, id, sid);
    std::error_code ec;
    std::filesystem::create_directories(d.folder, ec);
    return !ec && SplitTEQLatest(d, data);
}
