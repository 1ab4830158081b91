// The crop source of an image as rates of the area it was measured in.
#pragma once

// Stores (left, top, right, bottom), pixels of a W x H area, as the crop source rates of image slot
// imageIndex (output x 8 + image) of module ID on the link; nothing for an empty area or slot.
void SetCropSourceRates(int link, int ID, int imageIndex, int left, int top, int right, int bottom, int W,
                        int H);
