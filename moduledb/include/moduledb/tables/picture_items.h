// The picture values of an image record as the modules take them.
#pragma once

// The slots in timage::I_Adjust of the five picture values a module takes as items 0-4: brightness,
// contrast, saturation, hue and the fifth value.
constexpr int kPictureItemSlot[5] = {0, 2, 1, 6, 7};
