// The restore of module files, reached by name until it lands: each call is recorded
// (contract_calls.h) and answered by the hook set here; unset, a restore fails.
#pragma once

#include <functional>
#include <string>

// RestoreInformation(ID, sub-ID, folder, label) -> true on success.
using RestoreInformationHook =
    std::function<bool(int id, int sid, const std::string& folder, const std::string& label)>;
void SetRestoreInformationHook(RestoreInformationHook hook);
