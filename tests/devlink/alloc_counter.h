// Counts the allocations of the calling thread while counting is on.
#pragma once

namespace devlink_test {

void StartCountingAllocations();
int StopCountingAllocations(); // the count since the start

} // namespace devlink_test
