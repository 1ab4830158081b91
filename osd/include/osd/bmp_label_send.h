// Bitmap labels to a module: the text rendered by the label renderer and uploaded for one label
// window, and for an image label its settings after it.
#pragma once

#include <string_view>

#include "platform/win_gui_types.h"

class CWnd;

// Renders text (UTF-16, no terminator) in font, mode 1 for module types 17 and 18, and uploads the
// bitmap for label window `window` (`RUV_BMPLabel`).
void UploadBmpLabel(CWnd* reference, int link, int id, int window, const LOGFONT& font,
                    std::u16string_view text, WORD sizeLimit);

// The label of image i of output o: its text (UTF-16LE in the record) uploaded for window o x 6 + i,
// then `RUV_SetLabel_8000` for that window with flags ((o x 6 + i + 1) << 1) | the label-shown bit.
void SendImageBmpLabel(CWnd* reference, int link, int id, int output, int image, const LOGFONT& font,
                       WORD sizeLimit);
