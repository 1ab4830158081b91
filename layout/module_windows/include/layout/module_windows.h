// One module's windows on the canvas: the shared pieces of its default and centred layouts.
#pragma once

#include "ctrl_zol/win_types.h"

class CWnd;
class W_ImageWnd;
struct tmodule;

// The image window of (link, module, output, image); null when it does not exist.
W_ImageWnd* ModuleImageWnd(int link, int module, int output, int image);
// The main window's client rectangle on the screen, snapped to the aspect of output 0 of module.
RECT SnappedClientRect(CWnd* window, int link, int module);
// A type-18 module whose sub-type has bit 7 and whose image 4 is its fifth window (cascade input).
bool IsFifthWindow(const tmodule& m, int image);
// The label height a layout leaves above an image on the output: the label font table for families
// 13 and 14 and types 17 and 18, the table of the OSD firmware for a family-15 bitmap label.
int LayoutLabelHeight(int link, int module, int output, int image);

// After the resolution of an output changed: the output derived and the control window re-laid out
// around it, an audio module's meter windows rescaled from the output's previous mode, the windows of
// families 15 and 16 and types 17, 18 and 20 moved and redrawn without a command to the module, the
// family-15 clock repositioned and the module marked in the layout window.
void ApplyOutputResolutionChange(int link, int module, int output);
