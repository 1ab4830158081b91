// What a link object tells its client beyond its class: the tag its link events carry, and the
// identification the board gave at the last reconnect.
#pragma once

#include "ctrl_zol/win_types.h"

class CZOL_Net;

namespace ctrl_zol {

// The lParam of the link events (WM_USER+1) that `net` posts from now on; 0 (the default) as before.
void SetLinkEventTag(const CZOL_Net& net, LPARAM tag);
LPARAM LinkEventTag(const CZOL_Net& net);

// The module ID and style of the identification that the last successful ReConnect of `net` read;
// false when none did (a reconnect forgets the one before).
bool LastReconnectIdentity(const CZOL_Net& net, int* id, int* style);
void NoteReconnectIdentity(const CZOL_Net& net, int id, int style);

} // namespace ctrl_zol
