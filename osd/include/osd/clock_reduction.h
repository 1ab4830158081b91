// The 256-colour reduction of a clock face on a worker thread, waited for by the caller.
#pragma once

#include <functional>

#include "moduledb/bitmap/bitmap_image.h"

// Reduces image to 8 bits per pixel with error diffusion over the 256 colours of palette on a worker
// thread. Until the worker raises its finished flag the calling thread only reads the progress
// (0-99) and calls wait(progress) between reads; the worker is joined before this returns, so the
// image is the caller's again. False when the reduction failed.
bool ReduceOnWorker(CBmpImage& image, const RGBQUAD (&palette)[256], const std::function<void(int)>& wait);
