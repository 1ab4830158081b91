// The Position and Size Fine Adjustment dialogs over a module on an emulated board: the dialog run
// on output 0, its number boxes read, and images placed in output pixels.
#pragma once

#include <cstdlib>

#include "adjustment_fixture.h"
#include "moduledb/image_geometry.h"

namespace adjust_test {

template <class Dialog> class FineAdjustmentTest : public AdjustmentTest {
  protected:
    // Runs the dialog on output 0; `script` acts on it after its opening (frames of the opening cleared).
    INT_PTR RunFine(const std::function<void(Dialog&)>& script) {
        Dialog dialog(canvas.get(), kLink, kID, 0);
        return guikit::RunModal(dialog, [&](CDialog& d) {
            guikit::ProcessEvents(20);
            ClearFrames();
            script(static_cast<Dialog&>(d));
        });
    }
    static int Box(Dialog& d, UINT id) { return std::atoi(d.GetDlgItemText(int(id)).c_str()); }
    // Image `i` at r (output pixels).
    static void Put(int i, RECT r) {
        const tsize s = G_Module[kLink][kID].B_OutputSize[0];
        SetImageRates(kLink, kID, i, r.left, r.top, r.right, r.bottom, s.width, s.height, 0);
    }
};

} // namespace adjust_test
