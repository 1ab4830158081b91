// A scroll bar message's new position for the engineering tools: a line is 1, a page 4, the thumb
// gives its own position; kept within [low, high].
#pragma once

#include <algorithm>

#include "platform/controls.h"

inline int ScrollStep(const CScrollBar& bar, UINT code, UINT pos, int low, int high) {
    int v = bar.GetScrollPos();
    switch (code) {
    case SB_LINELEFT:
        v -= 1;
        break;
    case SB_LINERIGHT:
        v += 1;
        break;
    case SB_PAGELEFT:
        v -= 4;
        break;
    case SB_PAGERIGHT:
        v += 4;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        v = int(pos);
        break;
    default:
        break;
    }
    return std::clamp(v, low, high);
}
