// The label colour choice.
#include "osd/label_colour.h"

#include "platform/user_dialogs.h"

// `rgb` is both the starting colour and the result; on Cancel its three bytes stay as they were.
bool ChooseLabelColour(CWnd* owner, BYTE* rgb) {
    CColorDialog dialog(RGB(rgb[0], rgb[1], rgb[2]), CC_FULLOPEN, owner);
    if (dialog.DoModal() != IDOK) return false;
    const COLORREF c = dialog.GetColor();
    rgb[0] = GetRValue(c);
    rgb[1] = GetGValue(c);
    rgb[2] = GetBValue(c);
    return true;
}
