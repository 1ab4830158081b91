// The state probe of an 8000-series module with its time-out in milliseconds.
#pragma once

#include "ctrl_zol/czol_net.h"

// The polls of 10 ms that CZOL_Net::NewCheckZOL8000Module reads for: its read and its one re-ask
// after a silent read take `timeoutMs` in all (at least one poll each).
int ProbePolls(int timeoutMs);

// NewCheckZOL8000Module (id, kind, 0, polls) with the polls of a time-out in milliseconds.
bool ProbeZOL8000Module(CZOL_Net& net, int id, unsigned char* kind, int timeoutMs);
