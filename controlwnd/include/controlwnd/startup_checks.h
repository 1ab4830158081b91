// The start-up comparison of the groups' "System.agi" files with the PC backup, and what the exit
// sequence reads of it.
#pragma once

#include "ctrl_zol/win_types.h"

// 0 the configuration matches the backup; 1 members differ and the operator was asked; 2 the
// configuration changed otherwise (the exit sequence proposes to save System.agi and back up).
extern BYTE G_BackupDiffers;

// The message texts of the comparison.
inline constexpr const char* kBackupReadError = "Read Backup System.agi file error!!";
inline constexpr const char* kConfigurationChanged =
    "Configuration had been changed. Please manually update the configuration file(System.agi) to the "
    "module flash, and backup all information!!";
