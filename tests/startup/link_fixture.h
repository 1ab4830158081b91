// The link objects, reached from a file of their own (the module database and the window layer
// each declare RECT).
#pragma once

// Waits for an acknowledgement on a link that is not connected: traces the wait and "Offline".
int WaitOnOfflineLink(int link, int id);
