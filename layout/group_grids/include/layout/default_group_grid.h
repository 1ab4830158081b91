// The default group grid's choice, for the chooser and its tests.
#pragma once

// The minimum window height m of group `group` (module records of link `link`), Wc the width of the
// current output. Label size codes outside the height table count as size 0.
int DefaultGridMinimumHeight(int link, int group, int Wc);
// N of the N x N grid for m on an output Hc high: 3, 4, 5, 6, 7, 8 or 10.
int DefaultGridSize(int m, int Hc);
