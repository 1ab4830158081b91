// Steps the image window switches and the raise buttons share: the windows of the current module,
// the pair raise and layer lists of the older families, the window-group raise, and the label and
// full-screen operations of the image windows.
#pragma once

#include "moduledb/tables/module_table.h"

class W_ImageWnd;

namespace image_switch {

// The window of image `image` of output `output` of the module; null when there is none.
W_ImageWnd* Window(int link, int id, int output, int image);
// An image of the output below its count that lies behind the others while the output is in full
// screen.
bool ToBackInFullScreen(const tmodule& m, int output);
// Any of the split-screen, VGA-router and full-screen layouts holds the module's images.
bool AnyLayoutActive(const tmodule& m);
// Older families: the other image of the pair (1-2, 3-4) to the top and redrawn, then image `image`
// to the top and updated, and the module told (ZOL_BringToTop with the mode code of `modeOutput`).
void RaisePair(int link, int id, int output, int image, int modeOutput);
// With the output's group a window group and the output in full screen: the top layer raised on
// the module (ZOL_BringToTop with the mode code of output 0).
void WindowGroupRaise(int link, int id, int output);
// The module highlighted in the module layout window, outside product modes 2 and 3.
void SelectInLayoutWindow(int link, int id);

// Operations of the image windows' label and full-screen code.
void RefreshLabelPlacement(W_ImageWnd* w);
void SendLabelSettings(W_ImageWnd* w);
// The window's stored full-screen state applied with the raise, the main window's reset flag raised
// around it.
void ApplyFullScreenState(W_ImageWnd* w);

} // namespace image_switch
