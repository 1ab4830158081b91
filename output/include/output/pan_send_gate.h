// One pan command in flight per link. A command asked for while another waits for its answer (from a
// handler that runs during the wait) takes the place of any command already waiting, and goes when
// the wait ends: a burst of regions collapses to the latest and no send runs inside another.
#pragma once

#include <functional>

void SendOnePerLink(int link, std::function<void()> send);
