// The window size limits of one image that the Position and Size Fine Adjustment dialogs hold a
// rectangle between, in output pixels, by family, signal type and label.
#pragma once

// The two dialogs differ in the maximum height of the HD processor: 768 and 764.
enum class FineDialog { Position, Size };

struct FineSizeLimits {
    int maxWidth = 816, maxHeight = 600;
    int minWidth = 0, minHeight = 0;
};

// The limits of image `image` of output `output` of module `id` on link `link`. Families 13, 15 and
// 18 without the HD processor read the module's signal types (all 0 while simulating) and note the
// image's signal kind in its geometry flags; a failed read leaves the defaults.
FineSizeLimits ComputeSizeLimits(int link, int id, int output, int image, FineDialog dialog);
