#include "platform/scroll_position.h"

#include <algorithm>

namespace {
// The scroll codes of WM_HSCROLL / WM_VSCROLL.
enum : unsigned { kLineUp, kLineDown, kPageUp, kPageDown, kThumbPosition, kThumbTrack };
} // namespace

int ScrollPosition(unsigned code, int thumb, int current, int line, int page, int lower, int upper) {
    int p = current;
    switch (code) {
    case kLineUp:
        p = current - line;
        break;
    case kLineDown:
        p = current + line;
        break;
    case kPageUp:
        p = current - page;
        break;
    case kPageDown:
        p = current + page;
        break;
    case kThumbPosition:
    case kThumbTrack:
        p = thumb;
        break;
    default:
        break;
    }
    // std::clamp needs its bounds in order, and lower may be the greater.
    return std::clamp(p, std::min(lower, upper), std::max(lower, upper));
}
