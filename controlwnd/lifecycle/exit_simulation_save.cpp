// The simulation save of the exit sequence (simulation mode 2): the chosen folder's link folder
// rebuilt from the simulated modules, the backup, and "Simulator.ini".
#include <cstdio>
#include <cstring>
#include <fstream>

#include "controlwnd/control_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/folder_delete.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "params/simulation_folders.h"
#include "startup/simulation.h"

// Asks for a target folder, then writes a System.agi image for each simulated module into the temp
// folders, runs the backup and stores the simulation records. The choice travels in
// G_DefaultBackupPath, which stays empty on cancel and ends the save with true. The temp files
// must be written before BackupInformation, whose failure is the one case that returns false.
bool W_ControlWnd::SaveSimulation() {
    G_DefaultBackupPath.clear();
    D_Simulation dlg(this, 0);
    if (dlg.DoModal() == IDOK && !dlg.m_szResultFolder.empty()) {
        G_DefaultBackupPath = dlg.m_szResultFolder;
        // Folder and file names are appended directly to this path, so it must end in a slash.
        if (G_DefaultBackupPath.back() != '/') G_DefaultBackupPath += '/';
    }
    if (G_DefaultBackupPath.empty()) return true;

    const DWORD ip = G_LinkIP[1];
    char linkFolder[32];
    std::snprintf(linkFolder, sizeof linkFolder, "IP%u.%u.%u.%u", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF,
                  (ip >> 8) & 0xFF, ip & 0xFF);
    DeleteFolderTree(G_DefaultBackupPath + linkFolder);

    const int link = G_V.G_nCom;
    for (const tsimmodule& row : G_SimModule) {
        // The ID indexes G_Module, so a row outside its range is skipped here and again when the
        // records are written.
        if (row.moduleID >= kModuleIDs) continue;
        const int id = row.moduleID;
        std::vector<BYTE> image;
        const int length = BuildSystemAgiImage(link, id, image);
        if (length <= 0) continue;
        const tmodule& m = G_Module[link][id];
        // Each output's folder gets the same image; the cap at kOutputs bounds a larger stored
        // count.
        for (int s = 0; s < m.B_SubIdCount && s < kOutputs; ++s) {
            std::string folder;
            GetModuleTempFolder(static_cast<BYTE>(m.I_Style), static_cast<BYTE>(id), static_cast<BYTE>(s),
                                &folder);
            std::ofstream out(folder + "System.agi", std::ios::binary | std::ios::trunc);
            if (out) out.write(reinterpret_cast<const char*>(image.data()), length);
        }
    }

    if (!BackupInformation(1)) return false;

    std::ofstream ini(G_DefaultBackupPath + "Simulator.ini", std::ios::binary | std::ios::trunc);
    if (!ini) return true;
    BYTE header[kSimHeaderFileMax];
    std::memcpy(header, G_SimHeader, kSimHeaderFileMax);
    // The length goes in low byte first, on a copy that leaves G_SimHeader unchanged.
    header[0] = kSimHeaderFileMax & 0xFF;
    header[1] = kSimHeaderFileMax >> 8;
    ini.write(reinterpret_cast<const char*>(header), kSimHeaderFileMax);
    for (const tsimmodule& row : G_SimModule) {
        if (row.moduleID >= kModuleIDs) continue;
        tsimmodule entry = row;
        entry.length[0] = sizeof(tsimmodule);
        // A zero high byte is right only while tsimmodule stays under 256 bytes.
        entry.length[1] = 0;
        // The record takes the current group of output 0 instead of the one held in the row.
        entry.groupIndex = G_Module[link][row.moduleID].B_GroupIndex[0];
        ini.write(reinterpret_cast<const char*>(&entry), sizeof entry);
    }
    return true;
}
