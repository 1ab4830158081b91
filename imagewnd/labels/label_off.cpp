// Switching off the label of an image of the older (PLOX) families.
#include "imagewnd/labels/label_off.h"

#include "moduledb/tables/globals.h"

void SwitchOffPLOXLabel(int link, int id, int image, timage& im) {
    if (im.I_Flags & 1)
        G_ZOLNet[link].PLOX_Set_OSD1(id, image, 0, 0, im.I_LabelSize, im.I_LabelFontColor(),
                                     im.I_LabelBackColor(), nullptr, nullptr, nullptr, nullptr, 1);
    im.I_Flags = 0;
    im.I_LabelDirty = 0;
}
