// PC folder helpers: checksum vote, folder path checks and creation, folder tree copies, the backup
// tree's folder names and the stored checksums of module system files.
#pragma once

#include <functional>
#include <string>

#include "ctrl_zol/win_types.h"

// Files copied so far by a counting folder copy; callers set it to 0 (and the progress range) first.
extern int G_CopiedFileCount;

// The checksum that most of the 60 values share (zeros do not count; the first seen wins a tie); 0 when
// every value is 0. Returns 1.
int MostFrequentValue(const WORD values[60], WORD* out);

// 1 when the text may be one component of a folder path.
int IsValidFolderName(const char* name);

// Folder paths are absolute local paths ("/" is the root, '/' the separator) of at most 259 characters.
// Returns 0 valid (in create mode every component exists afterwards), 1 invalid, 2 cannot be created
// (or, for the bare root in create mode, does not exist).
int MakeFolderPath(const char* path, int checkOnly);

// Folders that copies may write into: the data root (G_DataRoot) and the folders the user chose or
// confirmed (the folder prompts and the folder browser approve them).
void ApproveUserFolder(const std::string& folder);
bool IsApprovedDestination(const std::string& folder);
void ClearApprovedFolders();

// Receives the new copy count after each counted file (the console drives its progress bar with it).
void SetFolderCopyProgress(std::function<void(int count)> progress);

// Copies the tree below source (no trailing '/') into destination (ending in '/'). Mode 0 plain copy,
// 1 copy and count, 2 as 1 and skip entries named "Backup" in any case. Empty and unreadable files are
// skipped. Returns 1 when everything was copied, 0 otherwise (including a destination outside the data
// root and the approved folders).
int CopyFolderTree(std::string source, std::string destination, std::string name, BYTE mode);

// The backup tree's link folder of the current link: "IP%d.%d.%d.%d" of its own address in the
// network modes, "COM_%d" in the serial modes. Inside it the backup
// keeps the mirror's model folders (ModuleTempFolderName, link number included), as it copies the
// mirror.
std::string BackupLinkFolderName();

// Stored checksum of a system file in the mirror folder of module id (sub-ID sid) on the current link,
// and the link bytes of its first group member (6 bytes) when member is given.
bool ReadSystemAgiTag(int id, int sid, const std::string& fileName, WORD* checksum, BYTE* member);
// Stored checksum of a system file below root (+ the link folder) + the module's model folder in the
// mirror layout.
bool ReadBackupFileCrc(int id, int sid, const std::string& root, const std::string& fileName, WORD* checksum,
                       bool addLinkFolder);
