// What the menu state rules read of a module, and the product-mode-0 rule set.
#pragma once

#include "controlwnd/menu_ops.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/module_table.h"

struct MenuFacts {
    int link = 0, id = 0, sid = 0;
    const tmodule* module = nullptr;  // the record of (link, ID)
    const tmodule* current = nullptr; // the record of the current selection
    int type = 255, family = 255 & 0x7F;
    unsigned long fw = 0, fw2 = 0, fw3 = 0;
    int layoutValue = -1; // the module layout window's layout value for the link; -1 without the window
};

MenuFacts MenuFactsOf(int link, int id, int subID);

// The second video option byte of B_ExtOutput (byte 4): bit 4 Display Closed Caption (line 21); its
// bit 1 and the first byte's HDCP Detection have named accessors in the record.
constexpr int kVideoOptionByte2 = 4;

// A per-group flag; a group index outside the table reads as 0.
inline bool GroupFlag(const BYTE* flags, int group) {
    return group >= 0 && group < kMaxGroups && flags[group] == 1;
}
// An image slot of output 0 that indexes the record, -1 when the value is none or out of range.
inline int ImageSlotOf(const tmodule& m, int slot) {
    return slot >= 0 && slot < kImagesPerOutput && slot < m.B_ImageCount[0] ? slot : -1;
}

// Product mode 0 (menu 131); returns the new all-RUV flag (unchanged when the rules end early).
int ProductModeZeroRules(MenuOps& m, const MenuFacts& f, int allRUV);
