// Switching off the label of an image of the older (PLOX) families.
#pragma once

#include "moduledb/tables/module_table.h"

// The OSD line of image `image` of module (link, id) cleared on the module when its label was shown,
// then the label flags and the placement mark of `im` cleared. The window is left to the caller.
void SwitchOffPLOXLabel(int link, int id, int image, timage& im);
