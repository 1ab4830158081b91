// The ZOL-8000 members of the current group that hold manual video modes, and what the custom
// resolution dialogs do to them: the mode file written, the output mode set, the windows laid out.
#pragma once

#include <vector>

#include "controlwnd/group_walk.h"
#include "moduledb/preset/preset_work_areas.h"

// Output-mode list indexes of the manual modes: 51 + entry.
constexpr int kFirstCustomMode = 51;
inline bool IsCustomMode(int index) {
    return index >= kFirstCustomMode && index < kFirstCustomMode + kManualVModeEntries;
}

// The current group's members that hold manual modes: ZOL-8000 modules on the current link with
// firmware after 2010-01-21.
std::vector<GroupMemberRef> ManualModeMembers();

// "KV-ZOL8000-MANUAL-VMODE.inf" (324 bytes) written to a module; false when refused.
bool WriteManualVModeImage(int link, int id, BYTE* image);

// A member's output mode at its sub-ID set to list index `mode`.
void SetMemberOutputMode(const GroupMemberRef& m, int mode);

// The group's windows laid out again for the first member's new output size; with `panel` the
// option panel is disabled around it and refreshed after.
void RelayoutManualModeMembers(const std::vector<GroupMemberRef>& members, bool panel);
