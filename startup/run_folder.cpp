/*
 * Names a run's folder after its IP address or COM port, appends it to G_TempFolder and later
 * deletes that tree; a G_TempFolder longer than the base path means a run folder was entered.
 */
#include "startup/run_folder.h"

#include <cstdio>
#include <string_view>

#include "moduledb/mirror/folder_delete.h"
#include "moduledb/tables/globals.h"

namespace {

constexpr std::string_view kTemporaryFolder = "/Korvane_ZOL/Temporary";

} // namespace

std::string RunFolderName(bool ip, int port, DWORD address) {
    char text[32];
    if (ip)
        std::snprintf(text, sizeof text, "IP%d.%d.%d.%d", static_cast<int>(address >> 24),
                      static_cast<int>((address >> 16) & 0xFF), static_cast<int>((address >> 8) & 0xFF),
                      static_cast<int>(address & 0xFF));
    else
        std::snprintf(text, sizeof text, "COM_%d", port);
    return text;
}

bool EnterRunFolder(const std::string& name) {
    // A second call is refused, so run folders do not nest.
    if (G_TempFolder.size() > kTemporaryFolder.size()) return false;
    G_TempFolder += "/" + name;
    return true;
}

void DeleteRunFolder() {
    // Without this test the base folder itself would be deleted.
    if (G_TempFolder.size() > kTemporaryFolder.size()) DeleteFolderTree(G_DataRoot + G_TempFolder);
}
