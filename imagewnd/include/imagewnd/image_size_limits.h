// Size limits of an image from the snapped canvas and the signal type of its input.
#pragma once

#include "moduledb/tables/module_table.h"

// The limits of image [output][image] of a video-type module over a snapped canvas of sw x sh
// screen pixels, for signal type t (the cascade window of type 18 needs none).
// The geometry hub's widths, or those of a frame drag (which add 2048 and leave the standard bits of
// the signal classes as they are).
enum class SizeLimitList { Hub, FrameDrag };
void ComputeImageSizeLimits(tmodule& m, int output, int image, int sw, int sh, int t,
                            SizeLimitList list = SizeLimitList::Hub);
