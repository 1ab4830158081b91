// The geometry rules the Position and Size Fine Adjustment dialogs apply to one image of their
// output: x rates aligned to the module's grid, the placement sent by family, and the limited apply.
#pragma once

#include "adjust/fine_size_limits.h"
#include "ctrl_zol/win_types.h"

// The image a fine adjustment dialog works on, and which dialog it is.
struct FineTarget {
    int link = 1, id = 0, output = 0, image = 0;
    FineDialog dialog = FineDialog::Position;
};

// The output width the alignment takes: 1360 for families 13 and 18 in output modes 9 and 31.
int FineBasisWidth(const FineTarget& t);

// Aligns the image's window (rates on a `basis` x H output) to the hardware grid and stores its x rates.
void AlignImageXRates(const FineTarget& t, int basis);

// Sends the image's window (four-window families with their crop) to the module; `withOSD` moves the
// OSD with a four-window image. The Size dialog sends no video position.
void SendImagePosition(const FineTarget& t, int basis, bool withOSD);

// The Size dialog's own apply differs from the limited apply: no 600-pixel exception to the type-18
// label allowance, the family-15 label allowance of newer OSD firmware, the label minimum held before
// the box moves up inside the output, and the full placement sent.
enum class FineApply { Limits, SizeDialog };

// Holds r (output pixels) between the image's limits, stores, aligns, fits, moves the canvas window
// and sends; the window rectangle after, in output pixels. `sizeLimits` are the dialog's limits (the
// Size dialog holds the height to their maximum).
RECT ApplyRectWithLimits(const FineTarget& t, RECT r, const FineSizeLimits& sizeLimits,
                         FineApply apply = FineApply::Limits);
