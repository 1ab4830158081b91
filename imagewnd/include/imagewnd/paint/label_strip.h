// The label strip of an image window: its height, colours and the wide label text.
#pragma once

#include <string>

#include "platform/win_gui_types.h"

struct timage;

// Height of the label strip by family, type, sub-type and OSD firmware.
int LabelStripHeight(int link, int id, int output, int image);
// The label's text and background colours; product mode 3 picks them from its palette by the
// image's colour byte (an index of 0, or one beyond the palette, keeps the stored colour).
void LabelStripColours(const timage& im, COLORREF* text, COLORREF* back);
// The label is kept as UTF-16 text (family 15 and the labelled type-17 boards).
bool IsWideLabel(int link, int id, int output, int image);
// The wide label text: at most the 64 UTF-16 units of the text field, up to the first NUL, a
// surrogate pair never split.
std::u16string WideLabelText(const timage& im);
// Left edge of a text of `extent` pixels centred in `width` pixels; never negative.
int CentredLeft(int width, int extent);
