// The backup and restore of module files, reached by name until they land: each call is recorded
// (contract_calls.h) and answered by the hook set here; unset, a restore fails and a backup goes on
// as if made (the exit sequence must not be held open by the missing backup).
#pragma once

#include <functional>
#include <string>

// RestoreInformation(ID, sub-ID, folder, label) -> true on success.
using RestoreInformationHook =
    std::function<bool(int id, int sid, const std::string& folder, const std::string& label)>;
void SetRestoreInformationHook(RestoreInformationHook hook);
// BackupInformation(mode) -> 0 when the backup folder could not be made, else 1.
using BackupInformationHook = std::function<int(int mode)>;
void SetBackupInformationHook(BackupInformationHook hook);
