// Pieces that crop mode and the image swap share.
#pragma once

#include "controlwnd/group_walk.h"
#include "platform/geometry_types.h"

// A corner of a lies strictly inside b (on both axes).
bool CornerStrictlyInside(const RECT& a, const RECT& b);
// A corner of either rectangle lies strictly inside the other: rectangles that only share an edge
// do not count.
bool RectsOverlapByCorner(const RECT& a, const RECT& b);
// Behind the group's full screen: every image window of the group's members on `link` shown by its
// open state and the product mode (mode 1 keeps the third entry of the layer list hidden), and each
// member output's full-screen image raised in its layer order.
void ShowGroupMembersBehind(int group, int link);

struct troi;
// Sends image 0's keying block (its region of interest, block 38) to a Brennic module with RUV_ANY,
// whose result it returns.
int SendKeyingBlock(int link, int id, const troi& roi);
