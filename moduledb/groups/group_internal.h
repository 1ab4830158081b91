// Shared between the group table and its System.agi conversion.
#pragma once

#include "moduledb/groups/group_table.h"

// Kind code of a member by the module's type byte; the image count is that of output sid of (link, id).
BYTE GroupKindCode(BYTE type, int link, int id, int sid);

// Member count of a group, bounded to 0..60.
int GroupMemberCount(const tgroupheader& header, int group);
