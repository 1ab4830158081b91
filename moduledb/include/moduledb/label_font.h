// The program's label font: the [Label] LOGFONT keys of the program INI.
#pragma once

#include "moduledb/tables/module_table.h"
#include "platform/win_gui_types.h"

// Takes "lfFaceName" when the key is present and the seven number keys (each as atoi reads it, 0 when
// missing) into lf; the height and the fields without a key are left as they are.
void ReadLabelFont(LOGFONT* lf);

// Whether the image's label is a bitmap label by its kind: label kind bits on a family-15 module, or bit 1
// on a type-17 module of board 0x6730. The firmware dates that allow it are the caller's test.
bool IsBitmapLabel(const tmodule& m, const timage& im);
