// Canvas size of an output and the bounded look-up of stored image slots.
#include "imagewnd/image_canvas.h"

#include <cstdio>
#include <cstring>

#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"

// Turns an output's stored canvas rectangle into a usable size, less the margins, and gives
// checked access to the window table.
SIZE CanvasSizeOf(int link, int id, int output) {
    const RECT& r = G_Module[link][id].B_CanvasRect[output];
    return SIZE{r.right - r.left - G_HorzMargin, r.bottom - r.top - G_VertMargin};
}

W_ImageWnd* StoredImageWnd(int link, int id, int output, int image, const char* what) {
    const tmodule& m = G_Module[link][id];
    // The number is tested against both the array size and the live image count; link, id and
    // output are not tested and must be valid.
    W_ImageWnd* w = image >= 0 && image < kImagesPerOutput && image < m.B_ImageCount[output]
                        ? G_pImageWnd[link][id][output][image]
                        : nullptr;
    if (!w) {
        char text[96];
        std::snprintf(text, sizeof text, "CWnd %s %d out of range", what, image);
        TraceDataEx(0, text, 0, nullptr, 0);
    }
    return w;
}
