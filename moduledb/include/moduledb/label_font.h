// The program's label font: the [Label] LOGFONT keys of the program INI.
#pragma once

#include "platform/win_gui_types.h"

// Takes "lfFaceName" when the key is present and the seven number keys (each as atoi reads it, 0 when
// missing) into lf; the height and the fields without a key are left as they are.
void ReadLabelFont(LOGFONT* lf);
