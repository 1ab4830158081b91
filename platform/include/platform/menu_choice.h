// A menu command as the user reaches it: each cascade on the way opened, then the item chosen only
// when the menu offers it.
#pragma once

#include <functional>

#include "platform/menu.h"

// Opens each cascade below `menu` on the way to command `id` (WM_INITMENUPOPUP and the enable
// queries to `owner`, as it opens); true when the command is there and enabled, under enabled
// cascades.
bool OpenMenuTo(CMenu& menu, CWnd* owner, UINT id);

// Told of each popup menu choice an answerer gave (tests): the command and whether the menu offered
// it. Empty: none.
void SetPopupChoiceObserver(std::function<void(UINT id, bool offered)> observer);
