// The satellite windows around a restore from the backup: those of the members outside the current
// group are hidden, those of its members shown as the first display shows them.
#pragma once

// Hides the meter, image and clock windows of every member output whose group is not `group`.
void HideWindowsOutsideGroup(int group);
// Shows the windows of the members of `group` and switches their family-15 clocks on.
void ShowRestoredGroupWindows(int group);
