// The placement of one image sent to its module: PLOX_Set_PosCrop for the four-window families,
// RUV_Insidevari and Tessel_Set_VideoPos for the others, from the image's record.
#pragma once

#include "ctrl_zol/win_types.h"

// What the callers of the send choose; the rest comes from the module's record.
struct PlacementSend {
    RECT window{};        // the image's window in output pixels
    RECT sourceOffsets{}; // four-window families: the source offsets sent with the crop
    int labelReserve = 0; // others: taken off the window's bottom
    bool videoPos = true; // others: Tessel_Set_VideoPos after RUV_Insidevari
    char raise = 1;       // four-window families
    unsigned char aspectPass = 0;
};

// Sends the placement of image `image` of output `output`, with the image's aspects; the module's
// answer.
int SendImagePlacement(int link, int id, int output, int image, const PlacementSend& send);
