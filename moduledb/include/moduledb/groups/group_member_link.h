// The link each member of the group table is reached on.
#pragma once

#include "moduledb/groups/group_table.h"

// The link of a member: the one its entry names; while exactly one link is online, that link when the
// named one holds no module of the member's ID (a table read from one board may name the links of the
// installation that wrote it).
int GroupMemberLink(const tgroupmember& e);
