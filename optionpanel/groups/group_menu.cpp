// The "Set to" popup and the group combo, kept in step with the group count.
#include <string>

#include "moduledb/groups/group_table.h"
#include "optionpanel/option_panel.h"

namespace {

// Command IDs follow the positions: item 0 has 32972, item 3 has 32975. Inserting and removing at
// the end keeps this relation.
constexpr UINT kSetToFirst = 32972;

// With a count of 2 the texts are "Group1", "Group2" and "New Group".
std::string ItemText(int position, int count) {
    return position == count ? std::string("New Group") : "Group" + std::to_string(position + 1);
}

} // namespace

// Null when either menu level is missing; adding, removing and clearing groups then still update
// the count and the combo.
CMenu* D_Option::SetToMenu() {
    CMenu* holder = m_Menu.GetSubMenu(1);
    return holder ? holder->GetSubMenu(0) : nullptr;
}

// The texts count from one, so the combo index equals the group index: entry 0 reads "1".
void D_Option::FillGroupCombo() {
    m_GroupCombo.ResetContent();
    for (int g = 1; g <= G_GroupHeader.groupCount; ++g)
        m_GroupCombo.AddString(std::to_string(g));
}

// Items 1.. go first, so that a second rebuild gives the same popup.
void D_Option::RebuildGroupMenu() {
    CMenu* setTo = SetToMenu();
    if (!setTo) return;
    // Item 0 is kept and renamed. Removal stays at position 1 because later items move up.
    while (setTo->GetMenuItemCount() > 1)
        setTo->RemoveMenu(1, MF_BYPOSITION);
    const int count = G_GroupHeader.groupCount;
    setTo->ModifyMenu(0, MF_BYPOSITION | MF_STRING, kSetToFirst, ItemText(0, count).c_str());
    for (int p = 1; p <= count; ++p)
        setTo->InsertMenu(UINT(p), MF_BYPOSITION | MF_STRING, kSetToFirst + UINT(p),
                          ItemText(p, count).c_str());
}

void D_Option::AddGroup() {
    const int count = G_GroupHeader.groupCount;
    // Refuses once the new count would reach kMaxGroups, so this path leaves at most kMaxGroups -
    // 1 groups.
    if (count + 1 >= kMaxGroups) return;
    if (CMenu* setTo = SetToMenu()) {
        // Passing count + 1 makes ItemText give a number instead of "New Group". With two groups,
        // item 2 becomes "Group3" and the new last item goes to position 3.
        setTo->ModifyMenu(UINT(count), MF_BYPOSITION | MF_STRING, kSetToFirst + UINT(count),
                          ItemText(count, count + 1).c_str());
        setTo->InsertMenu(UINT(count + 1), MF_BYPOSITION | MF_STRING, kSetToFirst + 1 + UINT(count),
                          "New Group");
    }
    // Stored before the combo is filled, since FillGroupCombo reads the count.
    G_GroupHeader.groupCount = static_cast<BYTE>(count + 1);
    FillGroupCombo();
}

void D_Option::RemoveLastGroup() {
    const int count = G_GroupHeader.groupCount;
    if (count <= 0) return;
    if (CMenu* setTo = SetToMenu()) {
        // With three groups, item 2 changes from "Group3" to "New Group" and the old last item, 3,
        // is removed.
        setTo->ModifyMenu(UINT(count - 1), MF_BYPOSITION | MF_STRING, kSetToFirst - 1 + UINT(count),
                          "New Group");
        setTo->RemoveMenu(UINT(count), MF_BYPOSITION);
    }
    G_GroupHeader.groupCount = static_cast<BYTE>(count - 1);
    FillGroupCombo();
}

void D_Option::ClearGroups() {
    if (CMenu* setTo = SetToMenu()) {
        // Removes from the end so that the remaining positions stay valid; it needs the old count,
        // which is zeroed last.
        for (int p = G_GroupHeader.groupCount; p >= 1; --p)
            setTo->RemoveMenu(UINT(p), MF_BYPOSITION);
        setTo->ModifyMenu(0, MF_BYPOSITION | MF_STRING, kSetToFirst, "New Group");
    }
    m_GroupCombo.ResetContent();
    G_GroupHeader.groupCount = 0;
}
