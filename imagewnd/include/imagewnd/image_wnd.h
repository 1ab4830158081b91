// The image window: a child of the control window's canvas that stands for one hardware video
// window of a module output.
#pragma once

#include "moduledb/tables/module_table.h"
#include "platform/wnd.h"

class W_ImageWnd : public CWnd {
  public:
    // A hidden child of `parent` at the image's window rates on the canvas.
    W_ImageWnd(CWnd* parent, int link, int id, int output, int image);

    // Sends the image's label text and position (pixels of the output) to the module.
    void SendLabel(RECT pixelRect);
    // Raises the window on the canvas and the image on the module.
    void BringToTop(int flag);

    int m_nLink, m_nID, m_nOutput, m_nImage;
    int m_nSignalType = 0;   // from the product-mode-2 parameter read at start-up
    int m_nSignalFormat = 0; // likewise
    int m_bBlink = 0;        // selection blink; cleared when hovering ends
};

// Image windows by link, module ID, output and image; null where there is none.
extern W_ImageWnd* G_pImageWnd[kLinkSlots][kModuleIDs][kOutputs][kImagesPerOutput];
