// Bitmap labels to a module: the text rendered by the label renderer and uploaded for one label
// window, and for an image label its settings after it.
#pragma once

#include <string_view>

#include "platform/win_gui_types.h"

class CWnd;

// Renders text (UTF-16, no terminator) in font, mode 1 for module types 17 and 18, and uploads the
// bitmap for label window `window` (`RUV_BMPLabel`); true when the module acknowledged it.
bool UploadBmpLabel(CWnd* reference, int link, int id, int window, const LOGFONT& font,
                    std::u16string_view text, WORD sizeLimit);

// The glyph-table size limit of a module's image labels by the size class `kind` (bits 6-7 of the
// label flags): product mode 2 and the upper board's scaler date decide on a ZOL-8000.
WORD BmpLabelSizeLimit(int link, int id, int kind);

// How one caller renders and sends: the glyph table (else the whole-text bitmap), its size limit, and
// whether the settings carry the image's own label flags rather than its bitmap slot.
struct BmpLabelForm {
    bool glyphTable;
    WORD sizeLimit;
    bool ownFlags = false;
};
// The form of the OSD label settings and the Option panel: the glyph table for type 17 outside
// product mode 2 and for type 18, the size limit above.
BmpLabelForm ImageBmpLabelForm(int link, int id, int output, int image);

// The bitmap label of image i of output o. A ZOL-8000 (type 17) uploads for window i and, when that
// succeeded, sends its settings with its own label flags; nothing is sent for size class 2 or an empty
// rendering. Other modules upload for window o x 6 + i and send the settings whatever the upload gave,
// with flags ((o x 6 + i + 1) x 2) | the label-shown bit (the image's own flags with ownFlags). True when the
// upload was acknowledged.
bool SendBmpLabel(CWnd* reference, int link, int id, int output, int image, const LOGFONT& font,
                  const BmpLabelForm& form);

// The Label dialog's video members, every module alike: the bitmap uploaded for window o x 6 + i and
// the settings sent after it whatever the upload gave, with flags ((o x 6 + i + 1) x 2) | the label-shown
// bit.
void SendImageBmpLabel(CWnd* reference, int link, int id, int output, int image, const LOGFONT& font,
                       WORD sizeLimit);
