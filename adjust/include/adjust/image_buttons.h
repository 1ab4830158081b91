// What the image adjustment dialogs share about their images: the colour bars of the eight image
// buttons, the pair stacking of the four-window families and the images of a window group.
#pragma once

#include <functional>

#include "w_3dbutton.h"

class W_ImageWnd;

// The colours of image buttons 0-7 of output `output` of module `id` on `link`.
void SetImageButtonColors(W_3DButton (&buttons)[8], int link, int id, int output);

// The image becomes the upper one of its pair and its pair the upper pair (images 4 and up take the
// place of image 4); `beforeSend` runs on the image's window before the module is told.
void RaiseImagePair(int link, int id, int output, int image,
                    const std::function<void(W_ImageWnd&)>& beforeSend);

// A window group shows, on each member, the open images (product mode 1: but the one its layer list
// keeps hidden) and raises the member's full-screen image in layer order.
void ShowWindowGroupImages(int link, int id, int output);
