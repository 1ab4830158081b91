// Module record fields that no file carries (the option panel's, the layouts' and the preset text
// export's), kept beside G_Module by link and module ID and cleared with the module table.
#pragma once

#include <string>

#include "moduledb/tables/module_table.h"

struct tpanelfields {
    BYTE B_SwitchLock;                             // bit 0x40: family 15 keeps image switches off
    std::string B_VideoName[kImagesPerOutput / 2]; // family 11: names of the video inputs
    int I_ColorIndex[kOutputs][kImagesPerOutput];  // family 11: frame colour index 0..9 per image
    BYTE B_FullScreenSelector;                     // sub-types 64, 65: low two bits the full-screen image
    int I_ClickMarked;                             // an image window of output 0 carries the click mark
    int I_ClickMarkImage;                          // that image; 5 none
    BYTE B_OptionFlag;                             // family 15: 1 adds a line to the text export
    int I_LastPlacedImage = 5;                     // the last image a layout sent; 5 none
    int I_LayoutStateSaved = 0;                    // 1 once the restored layout saved the images' state
};

extern tpanelfields G_ModulePanelFields[kLinkSlots][kModuleIDs];
