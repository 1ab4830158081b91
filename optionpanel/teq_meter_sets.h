// The meter window sets of a TEQ module's boards as the group moves change them.
#pragma once

#include <vector>

namespace teq_sets {

// Windows in the set held under a board: the first window's count, at most 64, up to the first gap.
int SetSize(int link, int id, int board);
// The meter items of each window of the set, at most 256 each.
std::vector<int> SetCounts(int link, int id, int board);
// Writes the window count and the per-window meter counts into every window of the set.
void WriteSetHeader(int link, int id, int board, const std::vector<int>& counts);
// The windows of board `source` join the set of board `target`: the first 64 windows are kept, the
// rest switched off on the module and destroyed.
void MergeMeterSets(int link, int id, int source, int target);

} // namespace teq_sets
