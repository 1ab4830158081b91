// The members of a group as the full-screen code walks them.
#pragma once

#include <vector>

#include "controlwnd/group_walk.h"

// The module IDs found on a link, in the order found (IDs outside the table left out).
std::vector<int> FoundModulesOf(int link);
// Rewrites the packed member list (G_GroupName, G_GroupNameLen) of every group whose member count
// changed, then packs the names: at most 15 entries, groups below 64 only.
void RefreshGroupMemberLists();
