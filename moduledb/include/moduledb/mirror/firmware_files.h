// The file handling around the firmware, font and logo uploads of the firmware update: reading the file,
// the upload block, and the names under which a module keeps these files in its flash.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

constexpr unsigned kEPC1FontBlockSize = 5242880;
constexpr std::size_t kBIOSFileReadMax = 102400;
constexpr std::size_t kFlashNameMax = 51; // names travel as texts of at most 51 characters

// The module-side name of a firmware file named name, by the flash name table; slot receives the flash
// slot of the matching row (0 when none sets one). A name no row matches comes back as it is.
std::string FlashFileName(const std::string& name, int* slot);

// Reads at most 102400 bytes of the file at path and sends it with PLOX_UploadBIOS on G_ZOLNet[link].
// 0 when the file cannot be opened (message "Unable to open file!!") or the name is too long.
BOOL UploadBIOSFile(int link, int moduleId, const std::string& path, const std::string& name);

// Sends n bytes, behind their 32-bit little-endian count, with PLOX_Upload_EPC1_Font (byte argument 0,
// packets of 65536). 0 when the block would not fit its 5 MiB buffer, the name is too long or the upload
// fails ("PLOX_Upload_EPC1_Font Error").
BOOL UploadEPC1Font(int link, int moduleId, const std::string& name, const BYTE* data, unsigned n,
                    HWND progress);

// Reads the file at path (a Brennic C-A FPGA file without its 20-byte header), renames it by the flash
// name table and uploads it: kind 2 to the slave board's flash slot, any other kind with
// PLOX_Upload_EPC1_Font. 0 when the file cannot be opened or the upload fails.
BOOL UpdataEPC1File(int link, int moduleId, const std::string& path, const std::string& name, HWND progress,
                    BYTE kind);
