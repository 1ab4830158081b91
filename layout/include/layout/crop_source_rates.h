// Two small record and rectangle operations of the layouts.
#pragma once

#include "ctrl_zol/win_types.h"

// Stores left / width, top / height, right / width, bottom / height as the crop source rates of image
// slot (output x 8 + image) of the module; a slot outside the module or a side of 0 stores nothing.
void SetCropSourceRates(int link, int module, int imageSlot, int left, int top, int right, int bottom,
                        int width, int height);
// Copies source into target; returns target.
RECT* RectAssign(RECT* target, const RECT* source);
