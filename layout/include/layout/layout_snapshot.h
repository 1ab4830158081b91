// The layout snapshot of an output's images and the steps the snapshot layouts share.
#pragma once

#include "moduledb/tables/module_table.h"

class W_ImageWnd;
class W_ControlWnd;

// The image window of image i of output s of module (link, id), or null.
W_ImageWnd* LayoutWindow(int link, int id, int s, int i);
// The whole input shown on the whole output.
void SetFullOutputRates(timage& im);
// Images of output s, bounded to the table.
int LayoutImageCount(const tmodule& m, int s);
// Open, crop, crop-window and move flags, the window and crop rates and the sources of image i into its
// snapshot, and all but the sources back; the sources back on their own.
void TakeSnapshot(int link, int id, int s, int i);
void RestoreSnapshot(int link, int id, int s, int i);
void RestoreSnapshotSources(int link, int id, int s, int i);
// The panels' "Restore" of image i of output 0: its snapshot and sources back, the window out of
// crop mode with its frame and normal pen, the source sent (the Marcato VGA source on an even image),
// the picture sent again.
void RestorePanelImage(int link, int id, int i);
// Some image of output 0 is to back while the output is in full screen (no restacking then).
bool ToBackInFullScreen(const tmodule& m);
// Before "Latest" is saved at exit: the record of a module in the full-screen, router or split layout
// back to what the layout found (packed sources, series, snapshots). The windows and the module stay.
void RestoreSpecialLayoutCopies(W_ControlWnd& wnd, int link, int id);
// Leaves crop mode of a window in it, then takes the snapshot (Layouts 4 and 8).
void TakeSnapshotLeavingCrop(int link, int id, int s, int i);
// The three series of the module into the window's series store, and back.
void StoreSeries(W_ControlWnd& wnd, int link, int id);
void RestoreSeries(W_ControlWnd& wnd, int link, int id);
// Restacks the pairs of families 8, 9 and 11 from the series (the front image of each), raises image
// 3's output images and refreshes the pair front images' labels and OSD texts.
void RestoreStackAndLabels(int link, int id, int s);
// The special layout panels' Restore on families 8, 9 and 11: each pair raised back image first, then
// front, the pairs in the order of the series, so the pair sent last ends on top.
void RestorePairStacking(int link, int id, int s);
// The label placement and OSD text of each open pair front image, unless a special layout is on.
void RestoreFrontLabels(int link, int id, int s);
// Every image of output s back from its snapshot and laid out again, windows shown by their open flag.
void LeaveSnapshotLayout(int link, int id, int s);
