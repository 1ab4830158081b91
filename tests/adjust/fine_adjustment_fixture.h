// The Position and Size Fine Adjustment dialogs over a module on an emulated board: the dialog run
// on output 0, its number boxes read, and images placed in output pixels.
#pragma once

#include <cstdlib>
#include <optional>
#include <vector>

#include "adjustment_fixture.h"
#include "moduledb/image_geometry.h"
#include "zolemu/status_answers.h"

namespace adjust_test {

template <class Dialog> class FineAdjustmentTest : public AdjustmentTest {
  protected:
    // Runs the dialog on output 0; `script` acts on it after its opening (frames of the opening cleared).
    INT_PTR RunFine(const std::function<void(Dialog&)>& script, int output = 0) {
        Dialog dialog(canvas.get(), kLink, kID, output);
        return guikit::RunModal(dialog, [&](CDialog& d) {
            guikit::ProcessEvents(20);
            ClearFrames();
            script(static_cast<Dialog&>(d));
        });
    }
    // The module's signal query answered with these types (the model's other answers as before).
    void AnswerSignalTypes(int style, std::vector<uint8_t> types) {
        zolemu::StatusModule s;
        s.style = static_cast<uint8_t>(style);
        s.signal = std::move(types);
        status.SetModule(kID, s);
        emu.SetHandler([this](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
            if (auto r = status.Answer(f)) return r;
            return model->Answer(f);
        });
    }
    static int Box(Dialog& d, UINT id) { return std::atoi(d.GetDlgItemText(int(id)).c_str()); }
    // Image `i` at r (output pixels).
    static void Put(int i, RECT r) {
        const tsize s = G_Module[kLink][kID].B_OutputSize[0];
        SetImageRates(kLink, kID, i, r.left, r.top, r.right, r.bottom, s.width, s.height, 0);
    }

    zolemu::StatusAnswers status;
};

} // namespace adjust_test
