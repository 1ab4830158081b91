/*
 * Renames a file on a module or on the PC by copying it under the new name and then deleting the
 * old one.
 */
#include "moduledb/mirror/module_file_rename.h"

#include <cstdio>
#include <vector>

#include "transfer_support.h"

namespace {

// Limits both the load and the save, to 1048576 bytes.
constexpr std::size_t kPcFileMax = 1 << 20;

} // namespace

bool RenameModuleFile(int link, int id, const std::string& from, const std::string& to, int sid) {
    std::vector<BYTE> data;
    // An empty read counts as failure, before anything is written.
    if (!transfer::ReadModuleFile(link, id, from, sid, &data) || data.empty()) return false;
    if (!transfer::WriteModuleFile(link, id, to, data, sid)) return false;
    // Deleting comes last, so a failed write leaves the original in place.
    transfer::DeleteModuleFile(link, id, from, sid);
    return true;
}

bool RenamePcFile(const std::string& from, const std::string& to) {
    std::vector<BYTE> data;
    if (!transfer::LoadPcFile(from, kPcFileMax, &data)) return false;
    if (!transfer::SavePcFile(to, data, kPcFileMax)) return false;
    std::remove(from.c_str());
    return true;
}
