// Deleting folder trees of the program's own data: the mirror, report and export folders, and the
// per-module folders of a backup. Only paths strictly inside the data root (G_DataRoot, resolved) or a
// backup folder (G_BackupPath, G_DefaultBackupPath) are touched, never the root itself, and nothing at
// all below a root that is "/", the home folder or holds it (DataRootRefusal); links are removed, never
// followed.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

// Clears the read-only attribute (gives the owner write permission) of a file or folder inside the data
// root; 0 when the path does not exist, is a link, lies outside the root or cannot be changed.
BOOL ClearReadOnlyAttribute(const std::string& path);

// Deletes the folder path with everything below it; 1 only when every deletion succeeded. The exact
// texts "c:" to "g:" and paths outside the data root are refused with nothing deleted. A path that is
// itself a link is removed as a link.
BOOL DeleteFolderTree(const std::string& path);

// Inside a link's backup folder: deletes every file lying directly in it and the sub-folders of module
// id (names ending in "_" and id + 1; for type code 17 of the current link's module also carrying its
// model key). The link folder itself stays. 1 only when every deletion succeeded.
BOOL DeleteModuleFolders(const std::string& linkFolder, int id);
