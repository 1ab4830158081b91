// Bitmaps the control window loads when it is created and keeps for the whole run: the ten colour
// swatches of the image buttons and the two layout pictures.
#pragma once

#include <memory>

#include "platform/dc.h"

extern std::unique_ptr<CBitmap> G_ImageButtonBitmaps[10]; // resources 229 to 238
extern std::unique_ptr<CBitmap> G_LayoutBitmapA;          // resource 227
extern std::unique_ptr<CBitmap> G_LayoutBitmapB;          // resource 228

// Deletes the twelve; a control window created later loads them again.
void DeleteSharedBitmaps();
